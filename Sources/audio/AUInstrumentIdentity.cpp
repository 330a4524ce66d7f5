/*
 * Converts an instrument's identity to and from the stored dictionary and builds a text key from
 * its three codes. Reading accepts several numeric types, because a stored number may come back as
 * a different type than the one written.
 */
#include "audio/AUInstrumentIdentity.h"

#include <cmath>

namespace {

// Each code is padded to eight hexadecimal digits, so 26 becomes 0000001A and keys have a fixed
// length.
QString key(std::uint32_t type, std::uint32_t subtype, std::uint32_t manufacturer)
{
    return QStringLiteral("%1-%2-%3")
        .arg(type, 8, 16, QLatin1Char('0'))
        .arg(subtype, 8, 16, QLatin1Char('0'))
        .arg(manufacturer, 8, 16, QLatin1Char('0'))
        .toUpper();
}

// The unsigned 32-bit value of a number object; none for anything else.
std::optional<std::uint32_t> code(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        // Keeps the low 32 bits, so -1 reads as 4294967295 instead of being refused.
        return static_cast<std::uint32_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return static_cast<std::uint32_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The limit lies just below the largest 64-bit signed value, about 9.22e18; converting a
        // larger double would be undefined. Fractions are cut off, so 3.7 reads as 3.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(number));
    }
    default:
        // Text is refused even when it spells a number, and so is a missing key, whose variant has
        // no type.
        return std::nullopt;
    }
}

} // namespace

AUInstrumentIdentity AUInstrumentIdentity::of(const InstrumentComponent &component)
{
    return {component.type, component.subtype, component.manufacturer, component.name};
}

QVariantMap AUInstrumentIdentity::dictionary() const
{
    return {{QStringLiteral("type"), QVariant::fromValue(componentType)},
            {QStringLiteral("subtype"), QVariant::fromValue(componentSubType)},
            {QStringLiteral("manufacturer"), QVariant::fromValue(componentManufacturer)},
            {QStringLiteral("name"), name}};
}

std::optional<AUInstrumentIdentity> AUInstrumentIdentity::fromDictionary(const QVariantMap &dictionary)
{
    const std::optional<std::uint32_t> type = code(dictionary.value(QStringLiteral("type")));
    const std::optional<std::uint32_t> subtype = code(dictionary.value(QStringLiteral("subtype")));
    const std::optional<std::uint32_t> manufacturer = code(dictionary.value(QStringLiteral("manufacturer")));
    // Zero is a valid code; only an absent or non-numeric one rejects the whole identity.
    if (!type || !subtype || !manufacturer)
        return std::nullopt;
    const QVariant name = dictionary.value(QStringLiteral("name"));
    return AUInstrumentIdentity{*type, *subtype, *manufacturer,
                                name.typeId() == QMetaType::QString ? name.toString()
                                                                    : QStringLiteral("Audio Unit Instrument")};
}

// The name is left out, so two identities that differ only in name share a key although they
// compare as unequal.
QString AUInstrumentIdentity::componentKey() const
{
    return key(componentType, componentSubType, componentManufacturer);
}

QString AUInstrumentIdentity::componentKey(const InstrumentComponent &component)
{
    return key(component.type, component.subtype, component.manufacturer);
}
