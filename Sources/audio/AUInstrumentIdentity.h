#pragma once

#include "platform/InstrumentComponent.h"

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <optional>

// Names one instrument by its component codes and display name.
struct AUInstrumentIdentity {
    std::uint32_t componentType = 0;
    std::uint32_t componentSubType = 0;
    std::uint32_t componentManufacturer = 0;
    QString name;

    bool operator==(const AUInstrumentIdentity &) const = default;

    static AUInstrumentIdentity of(const InstrumentComponent &component);

    // The four-key form kept in the settings and project files: "type",
    // "subtype" and "manufacturer" as unsigned 32-bit numbers, "name" as text.
    QVariantMap dictionary() const;
    // Absent unless the three codes are present and numbers; a missing or
    // non-text name reads as "Audio Unit Instrument".
    static std::optional<AUInstrumentIdentity> fromDictionary(const QVariantMap &dictionary);

    // "%08X-%08X-%08X" of type, subtype and manufacturer.
    QString componentKey() const;
    static QString componentKey(const InstrumentComponent &component);
};
