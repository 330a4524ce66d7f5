#pragma once

#include <QByteArray>
#include <QVariantMap>
#include <optional>

// The instrument's full state as the file "AudioUnitState.plist" holds it: a
// binary property list (bplist00) whose root is a dictionary. Values may be
// strings, Booleans, integers (to 64 bits), finite or not finite reals, byte
// arrays, lists and maps of these, nested.
namespace ProjectInstrumentState {

// The binary property list of `state`; none when the state is empty or holds
// a value of any other type.
std::optional<QByteArray> encode(const QVariantMap &state);

// The state a file's bytes hold; none unless they are a property list (binary
// or XML form) whose root is a dictionary.
std::optional<QVariantMap> decode(const QByteArray &bytes);

// Reads and decodes the file at `path`; none when it is missing, unreadable or
// does not decode.
std::optional<QVariantMap> readFile(const QString &path);

} // namespace ProjectInstrumentState
