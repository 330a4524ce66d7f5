#pragma once

#include "audio/AUInstrumentIdentity.h"
#include "platform/InstrumentComponent.h"

#include <QList>
#include <optional>

namespace InstrumentCatalogue {

// The installed instruments, grouped by manufacturer name and ordered by name
// within a manufacturer, both without regard to letter case.
QList<InstrumentComponent> availableComponents();

// Orders a list as availableComponents() does (a stable sort).
void sort(QList<InstrumentComponent> &components);

// The first component whose codes match the identity's; the name is ignored.
std::optional<InstrumentComponent> componentMatching(const QList<InstrumentComponent> &components,
                                                     const AUInstrumentIdentity &identity);

} // namespace InstrumentCatalogue
