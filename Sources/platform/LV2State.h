#pragma once

#include "platform/PlatformError.h"

#include <QByteArray>
#include <optional>

class LV2Instrument;

// The full state of an instance as LV2 state: its input control values and
// whatever its state interface saves, as Turtle text for the project file.
namespace LV2State {

// Any thread; may run while the instance renders (LV2 allows save() then).
QByteArray save(LV2Instrument &instrument);

// Only while the instance does not render (restore() is an instantiation
// call). Fails on text that is not a state of this plug-in.
std::optional<PlatformError> restore(LV2Instrument &instrument, const QByteArray &state);

} // namespace LV2State
