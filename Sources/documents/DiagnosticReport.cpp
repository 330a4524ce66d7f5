/*
 * Compares the converter's notes with the user's current ones and renders the result, with the
 * ratings, as a JSON object and as plain text. The caller runs corrections first and hands its
 * result to both technicalReport and reviewText, so that the counts in the two agree. Nothing here
 * touches the disk or keeps state between calls; the functions work from their arguments alone.
 */
#include "documents/DiagnosticReport.h"

#include <QHash>
#include <QJsonArray>
#include <QTimeZone>
#include <cmath>

namespace DiagnosticReport {
namespace {

// Absorbs rounding in times that were stored or recomputed: 2.0 and 2.0000005 count as equal,
// 2.00001 does not.
constexpr double timeTolerance = 1e-6; // seconds

// The map points into the list it was given, so that list must outlive the map and stay unchanged
// while it is used. The contains test matters because insert would overwrite the entry, and a
// repeated id would then match its last note instead of its first.
QHash<QString, const MIDINotePreview *> firstByID(const QList<MIDINotePreview> &notes)
{
    QHash<QString, const MIDINotePreview *> byID;
    for (const MIDINotePreview &note : notes) {
        if (!byID.contains(note.id))
            byID.insert(note.id, &note);
    }
    return byID;
}

QJsonArray notesJSON(const QList<MIDINotePreview> &notes)
{
    QJsonArray array;
    for (const MIDINotePreview &note : notes)
        array.append(noteJSON(note));
    return array;
}

// Keeps the key in the report with a null value, so a reader can tell "not known" from an empty
// text.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Start and end are checked separately, so a note moved without changing its length still differs.
// The id is not compared; callers pair the notes first.
bool sameNote(const MIDINotePreview &a, const MIDINotePreview &b)
{
    if (std::abs(a.start - b.start) > timeTolerance || std::abs(a.end - b.end) > timeTolerance)
        return false;
    return a.pitch == b.pitch && a.velocity == b.velocity && a.pitchBends == b.pitchBends;
}

// Two passes are needed: the current notes yield the added and modified ones, the generated notes
// the deleted ones. With generated a and b, and current a (moved by 0.1 s) and c, the result is a
// modified, c added and b deleted. Each list keeps the order of the list it was taken from.
Corrections corrections(const QList<MIDINotePreview> &generated, const QList<MIDINotePreview> &current)
{
    const QHash<QString, const MIDINotePreview *> generatedByID = firstByID(generated);
    const QHash<QString, const MIDINotePreview *> currentByID = firstByID(current);
    Corrections changes;
    for (const MIDINotePreview &note : current) {
        // value gives a null pointer for an id that is not in the map, which marks the note as
        // added. When two current notes share a generated id, both are compared with that one
        // original, so a changed duplicate counts as modified and not as added.
        const MIDINotePreview *original = generatedByID.value(note.id);
        if (!original)
            changes.added.append(note);
        else if (!sameNote(note, *original))
            changes.modified.append(note);
    }
    for (const MIDINotePreview &note : generated) {
        if (!currentByID.contains(note.id))
            changes.deleted.append(note);
    }
    return changes;
}

QJsonObject noteJSON(const MIDINotePreview &note)
{
    QJsonArray bends;
    for (const PitchBendPoint &point : note.pitchBends)
        bends.append(QJsonObject{{QStringLiteral("position"), point.position}, {QStringLiteral("semitones"), point.semitones}});
    return {
        {QStringLiteral("id"), note.id},         {QStringLiteral("start"), note.start},
        {QStringLiteral("end"), note.end},       {QStringLiteral("pitch"), note.pitch},
        {QStringLiteral("velocity"), note.velocity}, {QStringLiteral("pitch_bends"), bends},
    };
}

// The conversion to UTC must come before formatting, because the pattern writes no offset and the
// Z claims UTC. 12:30:45.900 at +02:00 becomes 10:30:45Z, the fraction being cut off, not rounded.
QString internetDateTime(const QDateTime &time)
{
    return time.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

// The counts under "midi" are the sizes of the full note lists, while "corrections" comes from the
// changes passed in. These must therefore have been computed from the same two lists, or the
// sections contradict each other. The two "included" flags repeat the user's answers; whoever
// assembles the package has to include or leave out the files to match.
QJsonObject technicalReport(const Input &input, const Corrections &changes)
{
    const DiagnosticReviewAnswers &answers = input.answers;
    const QJsonObject review{
        {QStringLiteral("overall"), answers.overall},
        {QStringLiteral("missing_notes"), answers.missingNotes},
        {QStringLiteral("repeated_notes"), answers.repeatedNotes},
        {QStringLiteral("false_or_ghost_notes"), answers.falseOrGhostNotes},
        {QStringLiteral("rhythm_tempo_downbeats"), answers.rhythmTempoDownbeats},
        {QStringLiteral("missed_note_contexts"), QJsonArray::fromStringList(answers.missedNoteContexts)},
        {QStringLiteral("likely_ghost_sources"), QJsonArray::fromStringList(answers.likelyGhostSources)},
        {QStringLiteral("comments"), answers.comments},
    };
    const QJsonObject corrections{
        {QStringLiteral("added_count"), changes.added.size()},
        {QStringLiteral("deleted_count"), changes.deleted.size()},
        {QStringLiteral("modified_count"), changes.modified.size()},
        {QStringLiteral("added"), notesJSON(changes.added)},
        {QStringLiteral("deleted"), notesJSON(changes.deleted)},
        {QStringLiteral("modified"), notesJSON(changes.modified)},
    };
    return {
        {QStringLiteral("format"), QStringLiteral("Scoreloom Diagnostic Report")},
        {QStringLiteral("format_version"), 1},
        {QStringLiteral("report_id"), input.reportID},
        {QStringLiteral("created_at"), internetDateTime(input.createdAt)},
        {QStringLiteral("conversion_created_at"),
         input.conversionCreatedAt ? QJsonValue(internetDateTime(*input.conversionCreatedAt))
                                   : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("application"),
         QJsonObject{{QStringLiteral("version"), input.applicationVersion.value_or(QStringLiteral("unknown"))},
                     {QStringLiteral("build"), input.applicationBuild.value_or(QStringLiteral("unknown"))}}},
        {QStringLiteral("system"),
         QJsonObject{{QStringLiteral("macos"), input.systemVersion},
                     {QStringLiteral("architecture"), input.architecture}}},
        {QStringLiteral("model"),
         QJsonObject{{QStringLiteral("display_name"), input.profileTitle},
                     {QStringLiteral("profile"), input.profileRawValue},
                     {QStringLiteral("identifier"), textOrNull(input.modelIdentifier)}}},
        {QStringLiteral("audio"),
         QJsonObject{{QStringLiteral("duration_seconds"), input.duration},
                     {QStringLiteral("trim_start"), input.rangeStart},
                     {QStringLiteral("trim_end"), input.rangeEnd},
                     {QStringLiteral("source_included"), answers.includesSourceAudio}}},
        {QStringLiteral("rhythm"),
         QJsonObject{{QStringLiteral("bpm"), input.bpm},
                     {QStringLiteral("meter_numerator"), input.meterNumerator},
                     {QStringLiteral("meter_denominator"), input.meterDenominator},
                     {QStringLiteral("beat_count"), input.beatCount},
                     {QStringLiteral("bar_count"), input.barCount}}},
        {QStringLiteral("midi"),
         QJsonObject{{QStringLiteral("original_note_count"), input.generatedNotes.size()},
                     {QStringLiteral("corrected_note_count"), input.currentNotes.size()},
                     {QStringLiteral("corrected_midi_included"), answers.includesCorrectedMIDI}}},
        {QStringLiteral("review"), review},
        {QStringLiteral("corrections"), corrections},
    };
}

// The ticked contexts and ghost sources are left out here and appear just in the technical report.
// The comment is appended after the join and never passes through arg, so text such as "%1" in it
// stays as typed. An empty comment leaves the text ending in a line break after "Comments:".
QString reviewText(const Input &input, const Corrections &changes)
{
    const DiagnosticReviewAnswers &answers = input.answers;
    const QStringList lines{
        QStringLiteral("Scoreloom Diagnostic Report"),
        QStringLiteral("Model: ") + input.profileTitle,
        QStringLiteral("Overall transcription: ") + answers.overall,
        QStringLiteral("Missing notes: ") + answers.missingNotes,
        QStringLiteral("Repeated notes: ") + answers.repeatedNotes,
        QStringLiteral("False / ghost notes: ") + answers.falseOrGhostNotes,
        QStringLiteral("Rhythm, tempo and downbeats: ") + answers.rhythmTempoDownbeats,
        QStringLiteral("Corrections: %1 added, %2 deleted, %3 modified")
            .arg(changes.added.size())
            .arg(changes.deleted.size())
            .arg(changes.modified.size()),
        QString(),
        QStringLiteral("Comments:"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + answers.comments;
}

} // namespace DiagnosticReport
