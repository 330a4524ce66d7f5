#pragma once

#include "platform/InstrumentComponent.h"

#include <QList>
#include <QString>

// The instrument menu's groups: one per manufacturer name, "Other" for the
// instruments without one (and for a manufacturer named "Other").
struct InstrumentMenuGroup {
    QString title;
    QList<InstrumentComponent> components; // in catalogue order

    bool operator==(const InstrumentMenuGroup &) const = default;
};

namespace InstrumentMenuGroups {

// Groups ordered by title without regard to letter case; titles that differ
// only in case keep the order in which they first appear.
QList<InstrumentMenuGroup> group(const QList<InstrumentComponent> &components);

} // namespace InstrumentMenuGroups
