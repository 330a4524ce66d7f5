/*
 * Converts a clip's JSON into the notes and beat map that are edited, and back again. Reading is
 * lenient: unusable notes are skipped and missing optional fields get defaults. Writing starts
 * from the previous JSON and overlays the edited values, so fields the editor does not know
 * survive. Notes are matched with their earlier objects by id, so identified has to give ids to
 * the stored annotations before notes reads them.
 */
#include "documents/AnnotationClip.h"

#include "documents/ProjectRhythmRepair.h"

#include "model/JSONReading.h"
#include "model/NumericConversion.h"
#include "model/UUIDText.h"

#include <QHash>
#include <algorithm>

namespace AnnotationClip {

namespace {

const QString idKey = QStringLiteral("id");

int integer(const QJsonValue &value, int fallback)
{
    return value.isDouble() ? numeric::saturatingTruncateInt(value.toDouble()) : fallback;
}

std::optional<MIDINotePreview> note(const QJsonObject &object)
{
    const QJsonValue start = object.value(QLatin1String("start"));
    const QJsonValue end = object.value(QLatin1String("end"));
    const QJsonValue pitch = object.value(QLatin1String("pitch"));
    // These three fields are required; the others fall back to defaults.
    if (!start.isDouble() || !end.isDouble() || !pitch.isDouble())
        return std::nullopt;
    MIDINotePreview note;
    const QJsonValue id = object.value(idKey);
    // A generated id differs at each reading and exists only in the note, so it matches nothing in
    // the stored annotations later.
    note.id = id.isString() ? id.toString() : newUUIDString();
    note.start = start.toDouble();
    note.end = end.toDouble();
    note.pitch = integer(pitch, 0);
    note.velocity = integer(object.value(QLatin1String("velocity")), 96);
    const QJsonValue status = object.value(QLatin1String("status"));
    note.annotationStatus = status.isString() ? status.toString() : QStringLiteral("prediction");
    note.pitchBends = PitchBendPoint::decode(object.value(QLatin1String("pitch_bends")));
    return note;
}

bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    // A single element that is not an object makes the whole list read as empty.
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &element) { return element.isObject(); });
}

} // namespace

QList<MIDINotePreview> notes(const QJsonValue &annotations)
{
    QList<MIDINotePreview> notes;
    if (!isArrayOfObjects(annotations))
        return notes;
    for (const QJsonValue &element : annotations.toArray()) {
        if (const auto read = note(element.toObject()))
            notes.append(*read);
    }
    return notes;
}

QJsonValue identified(const QJsonValue &annotations)
{
    if (!annotations.isArray())
        return annotations;
    QJsonArray array = annotations.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            continue;
        QJsonObject object = array.at(i).toObject();
        if (object.value(idKey).isString())
            continue;
        object.insert(idKey, newUUIDString());
        // The object is a copy, so the change has to be put back into the array.
        array.replace(i, object);
    }
    return array;
}

QJsonArray annotations(const QList<MIDINotePreview> &notes, const QJsonValue &previous)
{
    QHash<QString, QJsonObject> previousByID;
    for (const QJsonValue &element : previous.toArray()) {
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(idKey);
        // When ids repeat, the first object is the one that is kept.
        if (id.isString() && !previousByID.contains(id.toString()))
            previousByID.insert(id.toString(), object);
    }
    QJsonArray written;
    for (const MIDINotePreview &note : notes) {
        // The note's mapping replaces the fields it names and leaves the rest of the old object.
        // An unknown id starts from an empty object, and an old object without a note is not
        // written, so deleted notes disappear.
        QJsonObject object = previousByID.value(note.id);
        const QJsonObject mapping = note.mapping();
        for (auto key = mapping.begin(); key != mapping.end(); ++key)
            object.insert(key.key(), key.value());
        written.append(object);
    }
    return written;
}

std::optional<BeatMapState> rhythm(const QJsonObject &clip)
{
    const QJsonValue annotation = clip.value(QLatin1String("rhythm_annotation"));
    if (!annotation.isObject())
        return std::nullopt;
    const QJsonObject object = annotation.toObject();
    const std::optional<QList<double>> beats = json::numberArray(object.value(QLatin1String("beat_times")));
    // Without a numeric beat list there is no map at all, whereas a missing meter falls back to
    // 4/4.
    if (!beats)
        return std::nullopt;

    // Repaired as a project's stored beat map is: sorted, distinct beats,
    // bar starts that name beats, a meter the MIDI writer can write.
    QList<int> barStarts;
    for (const QJsonValue &index : object.value(QLatin1String("downbeat_indices")).toArray()) {
        if (index.isDouble())
            barStarts.append(integer(index, 0));
    }
    ProjectRhythm stored;
    stored.meterNumerator = integer(object.value(QLatin1String("meter_numerator")), 4);
    stored.meterDenominator = integer(object.value(QLatin1String("meter_denominator")), 4);
    // The bar starts index the beats as stored, so both lists go into the repair together and both
    // are taken from its result.
    const ProjectRhythm rhythm = ProjectRhythmRepair::repaired(std::move(stored), *beats, barStarts);
    BeatMapState map;
    map.beats = rhythm.beats;
    map.barStarts = QSet<int>(rhythm.barStarts.begin(), rhythm.barStarts.end());
    map.meterNumerator = rhythm.meterNumerator;
    map.meterDenominator = rhythm.meterDenominator;
    const double start = json::number(clip.value(QLatin1String("start"))).value_or(0);
    // Trim times count from the clip's own start: a clip from 30 to 42 gets 0 to 12. Without an
    // end the clip lasts 20 s, and an end before the start gives length 0.
    const double end = json::number(clip.value(QLatin1String("end"))).value_or(start + 20);
    map.trimStart = 0;
    map.trimEnd = std::max(end - start, 0.0);
    return map;
}

QJsonObject rhythmAnnotation(const BeatMapState &map, const QJsonValue &previous)
{
    QList<int> barStarts(map.barStarts.begin(), map.barStarts.end());
    // A QSet has no fixed order, so sorting keeps the written indexes ascending and the output
    // repeatable.
    std::sort(barStarts.begin(), barStarts.end());
    QJsonArray beats, indices, times;
    for (const double beat : map.beats)
        beats.append(beat);
    for (const int index : barStarts) {
        indices.append(index);
        // Beats 0.5, 1.0 and 1.5 with bar starts 0 and 2 give the times 0.5 and 1.5. The test
        // keeps at() inside the list.
        if (index >= 0 && index < map.beats.size())
            times.append(map.beats.at(index));
    }
    // Other keys of the previous annotation are kept. If it was not an object, this is empty and
    // the result holds just the five keys below.
    QJsonObject object = previous.toObject();
    object.insert(QStringLiteral("beat_times"), beats);
    object.insert(QStringLiteral("downbeat_indices"), indices);
    object.insert(QStringLiteral("downbeat_times"), times);
    object.insert(QStringLiteral("meter_numerator"), map.meterNumerator);
    object.insert(QStringLiteral("meter_denominator"), map.meterDenominator);
    return object;
}

} // namespace AnnotationClip
