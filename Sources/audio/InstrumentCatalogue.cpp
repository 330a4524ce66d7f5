/*
 * Lists the instruments LV2World knows in a stable, case-insensitive order, and finds one again
 * from an identity. Sorting changes the caller's list in place; the lookup is a linear search that
 * works on a list in whatever order.
 */
#include "audio/InstrumentCatalogue.h"

#include "platform/LV2World.h"

#include <algorithm>

namespace InstrumentCatalogue {

QList<InstrumentComponent> availableComponents()
{
    QList<InstrumentComponent> components = LV2World::shared().instruments();
    sort(components);
    return components;
}

void sort(QList<InstrumentComponent> &components)
{
    // Case-insensitive on the manufacturer, then on the name: one consistent
    // order (mixing exact and case-insensitive tests would not be one).
    std::stable_sort(components.begin(), components.end(),
                     [](const InstrumentComponent &a, const InstrumentComponent &b) {
                         const int maker = QString::localeAwareCompare(a.manufacturerName.toCaseFolded(),
                                                                       b.manufacturerName.toCaseFolded());
                         // The name decides only between equal makers: "acme" and "ACME" fold to
                         // the same text, compare as 0 and so have their instruments ordered
                         // together by name.
                         if (maker != 0)
                             return maker < 0;
                         return QString::localeAwareCompare(a.name.toCaseFolded(), b.name.toCaseFolded()) < 0;
                     });
}

std::optional<InstrumentComponent> componentMatching(const QList<InstrumentComponent> &components,
                                                     const AUInstrumentIdentity &identity)
{
    // Both sides go through componentKey(), so the two forms must stay in step or nothing would
    // match.
    const QString key = identity.componentKey();
    for (const InstrumentComponent &component : components) {
        if (AUInstrumentIdentity::componentKey(component) == key)
            return component;
    }
    return std::nullopt;
}

} // namespace InstrumentCatalogue
