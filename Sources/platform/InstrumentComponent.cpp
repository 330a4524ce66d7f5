/*
 * Builds an InstrumentComponent from a plug-in URI by hashing its UTF-8 bytes into two codes.
 */
#include "platform/InstrumentComponent.h"

namespace {

std::uint32_t fnv1a(const QByteArray &bytes)
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : bytes) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits.
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

InstrumentComponent InstrumentComponent::fromURI(const QString &uri, const QString &name,
                                                 const QString &manufacturerName)
{
    const QByteArray bytes = uri.toUtf8();
    const qsizetype cut = std::max(bytes.lastIndexOf('/'), bytes.lastIndexOf('#'));
    InstrumentComponent component;
    component.uri = uri;
    component.name = name;
    component.manufacturerName = manufacturerName;
    component.subtype = fnv1a(bytes);
    // A URI ending in "synths#pad" is hashed up to and including '#'; without a separator both
    // codes are equal.
    component.manufacturer = fnv1a(cut > 0 ? bytes.left(cut + 1) : bytes);
    return component;
}
