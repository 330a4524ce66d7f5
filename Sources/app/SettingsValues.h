#pragma once

#include <QList>
#include <QVariant>
#include <optional>

class QSettings;

// Typed reads of stored settings. The settings file keeps only text, so after a
// restart a stored false comes back as "false", a number as "12" and a list of
// numbers as a list of strings. Each read converts by the type it expects instead
// of testing the stored type.
namespace SettingsValues {

// A Boolean: a bool; a number (non-zero is true); the text "true" or "yes" in any
// case, or a non-zero number as text. Anything else is false.
bool toBool(const QVariant &value);

// An integer: a number (saturated into the 64-bit range, fractions cut), or text
// holding a number. Anything else is 0.
qint64 toInteger(const QVariant &value);

// An integer when the value is a whole number or text holding one; else empty.
std::optional<qint64> strictInteger(const QVariant &value);

// A list whose every element is a whole number (or text holding one); empty when
// the value is no list, holds another element, or is an empty list.
std::optional<QList<qint64>> integerList(const QVariant &value);

// The stored value of `key` read as the caller expects, or `absent` when no value
// is stored under that key.
bool readBool(const QSettings &settings, const QString &key, bool absent);
qint64 readInteger(const QSettings &settings, const QString &key, qint64 absent);

} // namespace SettingsValues
