/*
 * Writes a new training item to its own folder: copies of the source files, the annotation built
 * from the workspace state, and the record that names them all. writeTrainingItem() runs the steps
 * in a fixed order and returns at the first error, while trainingAnnotation() and rhythm() only
 * build JSON and touch no file. The functions share no state; what they need comes in through the
 * state and choices passed to them.
 */
#include "training/TrainingItem.h"

#include "documents/ProjectSaveFile.h"
#include "training/TrainingLibraryLocation.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <algorithm>

namespace {

// The code tells which step failed: 2 for creating the folder, 3 for copying a file, 4 for writing
// JSON.
ScoreloomError failure(int code, const QString &message)
{
    return {QString::fromLatin1(trainingErrorDomain), code, message};
}

// Only the part after the last dot counts: "take.1.WAV" gives "wav", while "take" has no suffix
// and gives the fallback.
QString lowerSuffix(const QString &path, const char *fallback)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix.isEmpty() ? QString::fromLatin1(fallback) : suffix;
}

bool existsAsFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Makes two spellings of one path comparable: "/a/b/../x.mid" and "/a/x.mid" come out the same.
// Symbolic links are not resolved, so a link and its target still differ. An empty path stays
// empty.
QString standardised(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::optional<ScoreloomError> copyInto(const QString &from, const QString &folder, const QString &name)
{
    if (const std::optional<FileCopyFailure> failed = copyFileAtomically(from, folder + QLatin1Char('/') + name))
        return failure(3, QStringLiteral("“%1” could not be copied: %2").arg(QFileInfo(from).fileName(), failed->reason));
    return std::nullopt;
}

std::optional<ScoreloomError> writeJSON(const QString &folder, const QString &name, const QJsonObject &object)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (const std::optional<QString> reason = writeFileAtomically(folder + QLatin1Char('/') + name, bytes))
        return failure(4, QStringLiteral("“%1” could not be written: %2").arg(name, *reason));
    return std::nullopt;
}

// A file or project that is absent is recorded as null, so the key is present in every record.
QJsonValue nameOrNull(const QString &name)
{
    return name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(name);
}

// Tempo and meter lists without events are written as empty arrays rather than left out, so the
// set of keys is the same for every item.
QJsonObject rhythm(const TrainingItemState &state)
{
    const BeatMapState &map = state.beatMap;
    QJsonArray beatTimes;
    for (double beat : map.beats)
        beatTimes.append(beat);
    // Sorting a copy leaves the state untouched and makes the written order ascending however the
    // container iterates: 8, 0, 4 is written as 0, 4, 8.
    QList<int> barStarts(map.barStarts.begin(), map.barStarts.end());
    std::sort(barStarts.begin(), barStarts.end());
    QJsonArray downbeats;
    for (int index : barStarts)
        downbeats.append(index);
    QJsonArray tempoChanges;
    for (const ImportedMIDITempoEvent &event : state.tempoEvents)
        tempoChanges.append(QJsonObject{{QStringLiteral("beat"), event.beat},
                                        {QStringLiteral("time"), event.time},
                                        {QStringLiteral("bpm"), event.bpm}});
    QJsonArray meterChanges;
    for (const ImportedMIDIMeterEvent &event : state.meterEvents)
        meterChanges.append(QJsonObject{{QStringLiteral("beat"), event.beat},
                                        {QStringLiteral("time"), event.time},
                                        {QStringLiteral("numerator"), event.numerator},
                                        {QStringLiteral("denominator"), event.denominator}});
    return {
        {QStringLiteral("beat_times"), beatTimes},
        {QStringLiteral("downbeat_indices"), downbeats},
        {QStringLiteral("meter_numerator"), map.meterNumerator},
        {QStringLiteral("meter_denominator"), map.meterDenominator},
        {QStringLiteral("trim_start"), map.trimStart},
        {QStringLiteral("trim_end"), map.trimEnd},
        {QStringLiteral("tempo_changes"), tempoChanges},
        {QStringLiteral("meter_changes"), meterChanges},
    };
}

} // namespace

QString groundTruthSource(const TrainingItemState &state)
{
    // The edit flag matters only when there is an import path; without one the answer is the
    // editor whatever the flag says.
    if (!state.importedMIDIPath.isEmpty() && !state.notesEditedSinceImport)
        return QStringLiteral("imported_midi");
    return QStringLiteral("scoreloom_editor");
}

QJsonObject trainingAnnotation(const TrainingItemState &state, const QStringList &trainingAspects)
{
    QJsonArray notes;
    for (const MIDINotePreview &note : state.notes)
        notes.append(note.mapping());
    QJsonArray pedalEvents;
    for (const PedalEvent &event : state.pedalEvents)
        pedalEvents.append(QJsonObject{{QStringLiteral("id"), event.id},
                                       {QStringLiteral("time"), event.time},
                                       {QStringLiteral("value"), event.value}});
    return {
        {QStringLiteral("format"), QStringLiteral("Scoreloom Training Annotation")},
        {QStringLiteral("version"), 2},
        {QStringLiteral("ground_truth_source"), groundTruthSource(state)},
        {QStringLiteral("training_aspects"), QJsonArray::fromStringList(trainingAspects)},
        {QStringLiteral("notes"), notes},
        {QStringLiteral("pedal_events"), pedalEvents},
        {QStringLiteral("rhythm"), rhythm(state)},
    };
}

QString trainingTimestamp()
{
    // Qt::ISODate leaves out milliseconds, and a UTC time is written with a closing "Z", so
    // timestamps of this form also sort by time when compared as text.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

std::variant<WrittenTrainingItem, ScoreloomError> writeTrainingItem(const QString &libraryRoot,
                                                                    const TrainingItemState &state,
                                                                    const TrainingItemChoices &choices)
{
    WrittenTrainingItem item;
    // A fresh UUID gives each item a folder of its own, so the fixed file names used below cannot
    // clash with those of another item.
    item.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    item.folder = libraryRoot + QLatin1Char('/') + choices.target.instrument + QLatin1Char('/')
                  + choices.target.model + QLatin1Char('/') + item.id;
    // mkpath() also creates the instrument and model folders when this is the first item below
    // them.
    if (!QDir().mkpath(item.folder))
        return failure(2, QStringLiteral("The folder “%1” could not be created.").arg(item.folder));

    // "Take 3.FLAC" becomes "audio.flac". The audio is required: it is copied without first
    // checking that it exists, so a failed copy ends the item, whereas a MIDI file that is gone is
    // left out.
    const QString audioName = QStringLiteral("audio.") + lowerSuffix(state.audioPath, "wav");
    if (const auto error = copyInto(state.audioPath, item.folder, audioName))
        return *error;

    // Two empty paths also compare equal here; that has no effect, because existsAsFile() turns an
    // empty path down before the result is used.
    const bool tempoMapIsSourceMIDI = standardised(state.importedMIDIPath) == standardised(state.importedTempoMapPath);
    QString sourceMIDIName;
    if (existsAsFile(state.importedMIDIPath)) {
        sourceMIDIName = QStringLiteral("source.") + lowerSuffix(state.importedMIDIPath, "mid");
        if (const auto error = copyInto(state.importedMIDIPath, item.folder, sourceMIDIName))
            return *error;
    }
    QString tempoMapName;
    if (existsAsFile(state.importedTempoMapPath)) {
        // When one MIDI file served as both notes and tempo map, it is copied once and both keys
        // name that copy, for example "source.mid". The test of the name covers a source that was
        // not copied; the tempo map then gets a copy of its own.
        if (tempoMapIsSourceMIDI && !sourceMIDIName.isEmpty()) {
            tempoMapName = sourceMIDIName;
        } else {
            tempoMapName = QStringLiteral("tempo-map.") + lowerSuffix(state.importedTempoMapPath, "mid");
            if (const auto error = copyInto(state.importedTempoMapPath, item.folder, tempoMapName))
                return *error;
        }
    }

    const QJsonArray aspects = QJsonArray::fromStringList(choices.trainingAspects);
    const QString annotationsName = QStringLiteral("annotations.json");
    // QJsonObject keeps its keys sorted, so the order of this list does not show in the file.
    const QJsonObject record{
        {QStringLiteral("format"), QStringLiteral("Scoreloom Training Item")},
        {QStringLiteral("version"), 3},
        {QStringLiteral("id"), item.id},
        {QStringLiteral("created_at"), trainingTimestamp()},
        {QStringLiteral("title"), choices.itemTitle},
        {QStringLiteral("training_set"), choices.trainingSet},
        {QStringLiteral("split"), choices.split},
        {QStringLiteral("rights_cleared"), choices.rightsCleared},
        {QStringLiteral("instrument"), choices.target.instrument},
        {QStringLiteral("model"), choices.target.model},
        {QStringLiteral("training_aspects"), aspects},
        {QStringLiteral("audio"), audioName},
        {QStringLiteral("annotations"), annotationsName},
        {QStringLiteral("source_midi"), nameOrNull(sourceMIDIName)},
        {QStringLiteral("tempo_map_midi"), nameOrNull(tempoMapName)},
        {QStringLiteral("source_project"), nameOrNull(state.sourceProjectPath)},
        {QStringLiteral("source_profile"), state.sourceProfile},
        // Ready even when trained at once: the worker's launcher marks it
        // queued only once a worker really starts for it.
        {QStringLiteral("status"), QStringLiteral("ready")},
    };

    // The annotation gets the same aspects as the record, so the two files agree on what the item
    // may train.
    if (const auto error = writeJSON(item.folder, annotationsName, trainingAnnotation(state, choices.trainingAspects)))
        return *error;
    // The record comes last: a folder without it is never listed as an item.
    item.metadataPath = item.folder + QStringLiteral("/metadata.json");
    if (const auto error = writeJSON(item.folder, QStringLiteral("metadata.json"), record))
        return *error;
    return item;
}
