#pragma once

#include "model/BeatMapState.h"
#include "model/ImportedMIDIMap.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"
#include "model/ScoreloomError.h"
#include "training/TrainingTargets.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

// What a training item records of the workspace, taken at one moment so that
// the audio and the annotation always belong together.
struct TrainingItemState {
    QString audioPath; // the file whose bytes become the item's audio
    QList<MIDINotePreview> notes;
    QList<PedalEvent> pedalEvents;
    BeatMapState beatMap; // its meter is the document's
    QList<ImportedMIDITempoEvent> tempoEvents;
    QList<ImportedMIDIMeterEvent> meterEvents;
    QString importedMIDIPath;     // empty: no MIDI file was imported
    QString importedTempoMapPath; // empty: no tempo map was imported
    // Whether the notes or pedal events changed after the MIDI import put them
    // in place; only meaningful with an imported MIDI file.
    bool notesEditedSinceImport = false;
    QString sourceProjectPath; // empty: no project is open
    QString sourceProfile;     // the converter model's raw value

    bool operator==(const TrainingItemState &) const = default;
};

// What the user chose for the item.
struct TrainingItemChoices {
    TrainingTarget target;
    QStringList trainingAspects; // aspect ids, in the order given
    QString trainingSet;
    QString itemTitle;
    QString split; // "train", "validation" or "test"
    bool rightsCleared = false;
    bool trainNow = false;
};

// "imported_midi" while the notes are those of an imported MIDI file as it
// put them in place, else "scoreloom_editor".
QString groundTruthSource(const TrainingItemState &state);

// The content of "annotations.json".
QJsonObject trainingAnnotation(const TrainingItemState &state, const QStringList &trainingAspects);

struct WrittenTrainingItem {
    QString id;           // lower-case UUID, the folder's name
    QString folder;       // <root>/<instrument>/<model>/<id>
    QString metadataPath; // the item record, written last
};

// Writes one new item under `libraryRoot`: the copies of the audio and of
// the imported MIDI files, "annotations.json", then "metadata.json". A
// failure stops at the step that failed and leaves what was already written.
std::variant<WrittenTrainingItem, ScoreloomError> writeTrainingItem(const QString &libraryRoot,
                                                                    const TrainingItemState &state,
                                                                    const TrainingItemChoices &choices);

// The current time as items record it: UTC, whole seconds, as in
// 2026-01-31T18:04:05Z.
QString trainingTimestamp();
