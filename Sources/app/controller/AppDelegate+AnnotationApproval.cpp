// Approving a review clip: its corrected beats and MIDI written beside its
// audio, and the clip marked approved in the manifest.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "documents/AnnotationBeatsFile.h"
#include "documents/AnnotationManifest.h"
#include "documents/AnnotationPaths.h"
#include "model/AnalysisSnapshot.h"
#include "model/EditDocument.h"
#include "model/EditedMIDIWriter.h"
#include "services/EngineClient.h"

#include <QMainWindow>
#include <QUndoStack>

namespace {

// Copies the five fields the MIDI writer takes, in the same order as the source list. Review-only
// data such as annotationStatus is left behind here.
QList<MIDIExportNote> exportNotes(const QList<MIDINotePreview> &notes)
{
    QList<MIDIExportNote> exported;
    exported.reserve(notes.size());
    for (const MIDINotePreview &note : notes)
        exported.append({note.start, note.end, note.pitch, note.velocity, note.pitchBends});
    return exported;
}

} // namespace

// Works in a fixed order: editors into the clip, beats file, MIDI file, then the manifest that
// names both. Each failure reports itself in the status line and returns before the review is
// marked as saved.
void SCORELOOMAppDelegate::approveAnnotationClip()
{
    // The index is tested before it is dereferenced, and the clip must have been presented,
    // because until then the editors still hold other notes.
    const bool reviewing = annotationClipIndex && annotationClipPresented_ && *annotationClipIndex >= 0
                           && *annotationClipIndex < annotationClips.size() && !annotationManifestURL.isEmpty();
    const std::optional<QString> audio =
        reviewing ? AnnotationPaths::audio(annotationClips.at(*annotationClipIndex)) : std::nullopt;
    if (!audio || engine->isBusy()) {
        status->setStringValue(QStringLiteral("Open an annotation review before approving a clip"));
        return;
    }
    const int index = *annotationClipIndex;
    // Has to run before rhythm_annotation is read below, so that the beats file gets the beat map
    // as edited and not as it was loaded.
    persistCurrentAnnotationInMemory();
    QJsonObject &clip = annotationClips[index];
    const AnnotationPaths::Outputs outputs = AnnotationPaths::outputs(*audio);
    const QString folder = annotationManifestFolder();

    const QJsonValue rhythm = clip.value(QLatin1String("rhythm_annotation"));
    // A clip whose rhythm is not an object gets no beats file, and its beat_fixture key is left as
    // it was.
    if (rhythm.isObject()) {
        if (const auto error =
                AnnotationBeatsFile::write(AnnotationPaths::resolved(outputs.beats, folder), rhythm.toObject())) {
            status->setStringValue(QStringLiteral("Could not save corrected beat annotation · ") + error->message);
            return;
        }
        // The clip stores the path as outputs gives it, while the file itself is written to that
        // path resolved against the manifest's folder.
        clip.insert(QStringLiteral("beat_fixture"), outputs.beats);
    }
    status->setStringValue(QStringLiteral("Saving corrected annotation…"));

    const std::optional<AnalysisSnapshot> &analysis = waveform->snapshot();
    // A missing analysis or a tempo of zero or less falls back to 120 BPM, so the writer is never
    // handed a non-positive tempo from here.
    const double bpm = analysis && analysis->bpm > 0 ? analysis->bpm : 120;
    const BeatMapState &beatMap = document().beatMap();
    const QString midiPath = AnnotationPaths::resolved(outputs.midi, folder);
    std::optional<ScoreloomError> error =
        EditedMIDIWriter::write(midiPath, exportNotes(document().notes()), document().pedalEvents(), bpm, {},
                                beatMap.meterNumerator, beatMap.meterDenominator, false, std::nullopt, 0);
    // The manifest is written only once the MIDI file exists, so a failed MIDI export leaves the
    // manifest on disk as it was.
    if (!error) {
        clip.insert(QStringLiteral("approved"), true);
        clip.insert(QStringLiteral("midi"), outputs.midi);
        error = AnnotationManifest::write(annotationManifestURL.toLocalFile(), annotationClips);
    }
    if (error) {
        status->setStringValue(QStringLiteral("Could not save corrected annotation · ") + error->message);
        return;
    }
    exportedMIDIURL = QUrl::fromLocalFile(midiPath);
    // The flag and the undo stack both count as unsaved work in hasUnsavedAnnotationReview, so
    // both are reset.
    annotationReviewUnsaved_ = false;
    if (QUndoStack *stack = undoManager())
        stack->setClean();
    // The index counts from zero and the message from one: index 0 reads "Annotation 1 approved".
    status->setStringValue(QStringLiteral("Annotation %1 approved · %2 corrected note events saved")
                               .arg(index + 1)
                               .arg(document().notes().size()));
}
