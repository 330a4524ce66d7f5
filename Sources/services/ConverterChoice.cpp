/*
 * Decides which converters are offered and how a choice among them is treated. The offer comes
 * from the built-in list or from a catalog filtered record by record; whether a profile is offline
 * rests on its cloud model identifier alone.
 */
#include "services/ConverterChoice.h"

#include <QTextBoundaryFinder>

namespace {

using Kind = SourceProfile::Kind;

constexpr int maximumNameLength = 80;
constexpr int maximumVersionLength = 32;

// The name must not be empty, but the version may be.
bool isAcceptableRecord(const DesktopModel &model)
{
    const int nameLength = graphemeCount(model.name);
    return nameLength > 0 && nameLength <= maximumNameLength && graphemeCount(model.version) <= maximumVersionLength;
}

} // namespace

ConverterOffer builtInConverterOffer()
{
    return {{Kind::piano, Kind::pianoAI, Kind::drums, Kind::guitarPicked, Kind::guitarStrummed, Kind::vocalSolo,
             Kind::vocalHarmony},
            {}};
}

ConverterOffer converterOfferFromCatalog(const DesktopModelCatalog &catalog)
{
    ConverterOffer offer{{Kind::piano}, {}};
    for (const DesktopModel &model : catalog.models) {
        // Accepted ids alone are recorded, so a refused record does not block a later acceptable
        // one with the same id.
        if (offer.models.contains(model.id))
            continue;
        const std::optional<SourceProfile> profile = SourceProfile::fromRawValue(model.id);
        // The offline test also keeps a catalog entry for `piano` from repeating the profile that
        // already heads the list.
        if (!profile || isOfflineConverter(*profile) || !isAcceptableRecord(model))
            continue;
        offer.profiles.append(*profile);
        offer.models.insert(model.id, model);
    }
    return offer;
}

int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder returns -1 past the end: "ab" gives 1, 2, -1 and counts 2, empty text counts 0. A
    // letter with a combining accent counts once.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool isOfflineConverter(const SourceProfile &profile)
{
    return !profile.cloudModelIdentifier();
}

SourceProfile preselectedConverter(const SourceProfile &current)
{
    if (current.kind() == Kind::pianoAI132)
        return Kind::pianoAI;
    if (current.kind() == Kind::vocalHarmonyRefined)
        return Kind::vocalHarmony;
    return current;
}

bool switchesOnBeatDetection(const SourceProfile &profile)
{
    return profile.kind() == Kind::pianoAI || profile.kind() == Kind::pianoAI132;
}

QString converterChangedStatus(const SourceProfile &profile)
{
    if (isOfflineConverter(profile))
        return profile.title() + QStringLiteral(" selected");
    return profile.title() + QStringLiteral(" selected · choose Analyze / Convert Source");
}
