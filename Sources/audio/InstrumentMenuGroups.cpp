/*
 * Collects instruments under their manufacturer's title in one pass, then sorts the groups but not
 * their contents, which stay in the order of the input.
 */
#include "audio/InstrumentMenuGroups.h"

#include <algorithm>

QList<InstrumentMenuGroup> InstrumentMenuGroups::group(const QList<InstrumentComponent> &components)
{
    QList<InstrumentMenuGroup> groups;
    for (const InstrumentComponent &component : components) {
        const QString title = component.manufacturerName.isEmpty() ? QStringLiteral("Other") : component.manufacturerName;
        // The match is exact: "Acme" and "ACME" become two groups, which the case-folded sort
        // below then treats as equal.
        const auto existing = std::find_if(groups.begin(), groups.end(),
                                           [&](const InstrumentMenuGroup &group) { return group.title == title; });
        if (existing != groups.end())
            existing->components.append(component);
        else
            groups.append({title, {component}});
    }
    std::stable_sort(groups.begin(), groups.end(), [](const InstrumentMenuGroup &a, const InstrumentMenuGroup &b) {
        return QString::localeAwareCompare(a.title.toCaseFolded(), b.title.toCaseFolded()) < 0;
    });
    return groups;
}
