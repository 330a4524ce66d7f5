/*
 * Translates a model choice between its kind, its raw value and its display title by way of one
 * constant table. A profile whose kind has no row there is a catalog model and answers from its
 * stored identifier instead. Parsing tries the table first and the identifier pattern second, so a
 * fixed raw value never turns into a catalog model.
 */
#include "services/SourceProfile.h"

#include <array>

namespace {

struct FixedProfile {
    SourceProfile::Kind kind;
    const char *rawValue;
    const char *title; // UTF-8
    bool runsOnCloud;
    bool usesTrainedAI;
};

using Kind = SourceProfile::Kind;

// The row order is the order in which fixedProfiles() lists them. Renaming a raw value would not
// make old texts fail: a former "bass" would pass the identifier check and come back as a catalog
// model.
constexpr std::array<FixedProfile, 13> fixedTable{{
    {Kind::automatic, "automatic", "Automatic", false, false},
    {Kind::piano, "piano", "Basic Pitch · Offline", false, false},
    {Kind::pianoAI, "piano_ai", "Piano - Model 1.3.3", true, true},
    {Kind::pianoAI132, "piano_ai_132", "Piano - Model 1.3.2", false, true},
    {Kind::guitar, "guitar", "Guitar", false, false},
    {Kind::guitarPicked, "guitar_picked", "Acoustic Guitar - Model 0.1.0 (Picked)", true, true},
    {Kind::guitarStrummed, "guitar_strummed", "Acoustic Guitar - Model 0.1.0 (Strummed)", true, true},
    {Kind::bass, "bass", "Bass", false, false},
    {Kind::voice, "voice", "Voice", false, false},
    {Kind::drums, "drums", "Drum Set - Model 1.1", true, true},
    {Kind::vocalSolo, "vocal_solo", "Vocals — Solo (Experimental)", true, true},
    {Kind::vocalHarmony, "vocal_harmony", "Vocals — Harmony Model 0.1 (Experimental)", true, true},
    {Kind::vocalHarmonyRefined, "vocal_harmony_segmented_research", "Vocals — Harmony Refined Notes (Experimental)",
     false, true},
}};

// Null means that the kind has no row, which is the case for `cloud`; the callers take it as the
// sign of a catalog model.
const FixedProfile *fixedEntry(Kind kind)
{
    for (const FixedProfile &entry : fixedTable) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

bool isCatalogIdentifier(const QString &text)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    // Plain range comparisons keep this to ASCII; QChar::isLower() would also accept letters such
    // as "é".
    const auto lowerLetter = [](QChar c) { return c >= u'a' && c <= u'z'; };
    if (!lowerLetter(text.front()))
        return false;
    for (QChar c : text) {
        if (!lowerLetter(c) && !(c >= u'0' && c <= u'9') && c != u'_')
            return false;
    }
    return true;
}

// Every blank-separated word with its first character in upper case and the
// rest in lower case; runs of blanks stay as they are.
QString capitalized(const QString &text)
{
    QString result = text.toLower();
    bool atWordStart = true;
    for (QChar &c : result) {
        if (c == u' ') {
            atWordStart = true;
        } else if (atWordStart) {
            c = c.toUpper();
            atWordStart = false;
        }
    }
    return result;
}

} // namespace

SourceProfile::SourceProfile(Kind kind) : kind_(kind) {}

SourceProfile SourceProfile::cloud(const QString &identifier)
{
    return {Kind::cloud, identifier};
}

std::optional<SourceProfile> SourceProfile::fromRawValue(const QString &rawValue)
{
    for (const FixedProfile &entry : fixedTable) {
        if (rawValue == QLatin1String(entry.rawValue))
            return SourceProfile(entry.kind);
    }
    if (isCatalogIdentifier(rawValue))
        return cloud(rawValue);
    return std::nullopt;
}

QList<SourceProfile> SourceProfile::fixedProfiles()
{
    QList<SourceProfile> profiles;
    for (const FixedProfile &entry : fixedTable)
        profiles.append(entry.kind);
    return profiles;
}

QString SourceProfile::rawValue() const
{
    if (const FixedProfile *entry = fixedEntry(kind_))
        return QString::fromLatin1(entry->rawValue);
    return identifier_;
}

QString SourceProfile::title() const
{
    // Titles contain characters such as "·" and "—" and need UTF-8 decoding; the raw values are
    // plain ASCII, so Latin-1 is enough for them.
    if (const FixedProfile *entry = fixedEntry(kind_))
        return QString::fromUtf8(entry->title);
    // The replacement works on a copy because it changes the string in place. An identifier
    // "vocal_duet_v2" becomes "vocal duet v2" and then "Vocal Duet V2".
    return capitalized(QString(identifier_).replace(u'_', u' '));
}

bool SourceProfile::usesTrainedAI() const
{
    const FixedProfile *entry = fixedEntry(kind_);
    return entry ? entry->usesTrainedAI : true;
}

std::optional<QString> SourceProfile::cloudModelIdentifier() const
{
    const FixedProfile *entry = fixedEntry(kind_);
    // A catalog model has no row, so it passes this test and gives its identifier. `pianoAI132`
    // has a row that does not run on the cloud and gives none, which together with its trained
    // model makes isLegacy() true.
    if (entry && !entry->runsOnCloud)
        return std::nullopt;
    return rawValue();
}

QString converterMenuToolTip(const SourceProfile &selected)
{
    return QStringLiteral("Current model: ") + selected.title();
}
