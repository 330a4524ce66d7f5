/*
 * Converts stored variants to the type the caller wants, after sorting them by stored type into
 * Boolean, number or text. Text must match a pattern before it is parsed. toBool() and toInteger()
 * give a result for any input, while strictInteger() and integerList() return nothing on a
 * mismatch. readBool() and readInteger() add a default to the first pair for keys with no stored
 * value.
 */
#include "app/SettingsValues.h"

#include "model/NumericConversion.h"

#include <QRegularExpression>
#include <QSettings>
#include <cmath>
#include <limits>

namespace SettingsValues {

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// Whole numbers as text keep every digit; other decimal text goes through double.
std::optional<qint64> wholeNumberInText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The pattern has already proved the digits, so a failure here means the number is out of
    // range, and the sign picks the limit: "99999999999999999999" becomes the largest qint64.
    const qint64 integer = text.trimmed().toLongLong(&ok);
    if (ok)
        return integer;
    return text.trimmed().startsWith(u'-') ? std::numeric_limits<qint64>::min()
                                           : std::numeric_limits<qint64>::max();
}

std::optional<double> decimalNumberInText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toDouble();
}

} // namespace

bool toBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    if (!isText(value))
        return false;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes"))
        return true;
    // "false", "no" and empty text are no numbers and end up false, as does "0.0"; "0.5" is true.
    const std::optional<double> number = decimalNumberInText(text);
    return number && *number != 0;
}

qint64 toInteger(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    // These types fit in qint64 and skip the detour through double, which is exact only up to
    // 2^53.
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::UInt)
        return value.toLongLong();
    if (isNumber(value))
        return numeric::saturatingTruncate(value.toDouble());
    if (!isText(value))
        return 0;
    const QString text = value.toString();
    // Must come before the decimal read: through double, "9007199254740993" would end in 2. "12.9"
    // fails here and is cut to 12 below.
    if (const std::optional<qint64> whole = wholeNumberInText(text))
        return *whole;
    const std::optional<double> number = decimalNumberInText(text);
    return number ? numeric::saturatingTruncate(*number) : 0;
}

std::optional<qint64> strictInteger(const QVariant &value)
{
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::UInt)
        return value.toLongLong();
    if (isNumber(value)) {
        const double number = value.toDouble();
        // Infinity equals its own truncation, so it needs the separate finite test. 3.0 passes and
        // 3.5 does not.
        if (!std::isfinite(number) || std::trunc(number) != number)
            return std::nullopt;
        return numeric::saturatingTruncate(number);
    }
    if (isText(value))
        return wholeNumberInText(value.toString());
    return std::nullopt;
}

std::optional<QList<qint64>> integerList(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    const QVariantList elements = value.toList();
    if (elements.isEmpty())
        return std::nullopt;
    QList<qint64> integers;
    for (const QVariant &element : elements) {
        const std::optional<qint64> integer = strictInteger(element);
        // One bad element voids the list, so the caller never gets a shortened one with shifted
        // positions.
        if (!integer)
            return std::nullopt;
        integers.append(*integer);
    }
    return integers;
}

bool readBool(const QSettings &settings, const QString &key, bool absent)
{
    const QVariant value = settings.value(key);
    // The default stands in for a missing key only. Stored text that cannot be read, such as
    // "abc", gives false here and 0 in readInteger().
    return value.isValid() ? toBool(value) : absent;
}

qint64 readInteger(const QSettings &settings, const QString &key, qint64 absent)
{
    const QVariant value = settings.value(key);
    return value.isValid() ? toInteger(value) : absent;
}

} // namespace SettingsValues
