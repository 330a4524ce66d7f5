/*
 * Supplies the fixed title and tag lists behind pop-ups and tagged menu items, in display order,
 * building a new list on each call.
 */
#include "app/MainMenuTable.h"

namespace MainMenuTables {

QList<TaggedTitle> quantization()
{
    return {{QStringLiteral("Preserve Original Timing"), 0}, {QStringLiteral("Automatic Subdivision"), -1},
            {QStringLiteral("1/4 Notes"), 1},               {QStringLiteral("1/8 Notes"), 2},
            {QStringLiteral("1/8 Triplets"), 3},            {QStringLiteral("1/16 Notes"), 4},
            {QStringLiteral("1/32 Notes"), 8}};
}

// Title and tag come from the same number, so 75 gives "75%" with the tag 75.
QList<TaggedTitle> quantizationStrength()
{
    QList<TaggedTitle> entries;
    for (int percent : {25, 50, 75, 100})
        entries.append({QString::number(percent) + QLatin1Char('%'), percent});
    return entries;
}

// "Off" has the tag 1 here, while in quantization() the tag 1 means 1/4 notes and 0 leaves the
// timing alone, so tags must not be carried from one list to the other.
QList<TaggedTitle> gridSubdivision()
{
    return {{QStringLiteral("Off"), 1},
            {QStringLiteral("1/8 Notes"), 2},
            {QStringLiteral("1/8 Triplets"), 3},
            {QStringLiteral("1/16 Notes"), 4}};
}

QList<TaggedTitle> controllerLane()
{
    return {{QStringLiteral("Velocity"), 0}, {QStringLiteral("Sustain Pedal (CC64)"), 64}};
}

QList<TaggedTitle> previewSource()
{
    return {{QStringLiteral("Original Audio"), 0},
            {QStringLiteral("Audio Unit Instrument"), 1},
            {QStringLiteral("Original Audio + Instrument"), 2}};
}

} // namespace MainMenuTables
