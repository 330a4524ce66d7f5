// Imports from outside: a new source, a MIDI file laid over the analysed
// audio, or only the tempo map of one.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/EditorDividerHandle.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/controller/ControllerWidgets.h"
#include "documents/ProjectRestore.h"
#include "documents/TempoMapImport.h"
#include "model/EditDocument.h"
#include "pianoroll/NoteEditLoading.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"

#include <QComboBox>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>

namespace {

ProjectPrompts::OpenRequest midiFileRequest(const QString &title, const QString &message, const QString &prompt)
{
    return {title, message, prompt, {QStringLiteral("MIDI files (*.mid *.midi *.MID *.MIDI)")}, false};
}

} // namespace

// Only picks the file. The questions about unsaved work come in importSourceFile, so cancelling
// this dialog leaves the project as it was.
void SCORELOOMAppDelegate::importSource()
{
    ProjectPrompts::OpenRequest request;
    request.title = QStringLiteral("Import Audio or Video");
    request.nameFilters = {QStringLiteral("Audio and video (*.wav *.aif *.aiff *.flac *.mp3 *.m4a *.aac *.ogg *.opus "
                                          "*.caf *.mp4 *.mov *.m4v *.mkv *.webm *.avi)"),
                           QStringLiteral("All files (*)")};
    if (const auto chosen = projectPrompts.chooseFileToOpen(request))
        importSourceFile(QUrl::fromLocalFile(*chosen));
}

void SCORELOOMAppDelegate::importSourceFile(const QUrl &file)
{
    // Both questions come before anything is torn down. The || stops at the first refusal: if the
    // annotation question is cancelled, the one about edits is not asked and the current source
    // stays loaded.
    if (!resolveUnsavedAnnotationReview(QStringLiteral("Save annotation progress before importing new audio?"))
        || !resolveUnsavedEdits(QStringLiteral("Save changes before importing new audio?")))
        return;
    leaveAnnotationMode();
    prepareSourceForImport(file);
}

void SCORELOOMAppDelegate::importMIDI()
{
    const auto chosen = projectPrompts.chooseFileToOpen(midiFileRequest(
        QStringLiteral("Import Pro Tools MIDI"),
        QStringLiteral("Select a Standard MIDI file exported from Pro Tools. Notes, velocity, sustain pedal, tempo, "
                       "and meter will replace generated MIDI."),
        QStringLiteral("Import MIDI")));
    if (chosen)
        importMIDIFile(QUrl::fromLocalFile(*chosen));
}

void SCORELOOMAppDelegate::importTempoMap()
{
    const auto chosen = projectPrompts.chooseFileToOpen(midiFileRequest(
        QStringLiteral("Import Tempo Map from MIDI"),
        QStringLiteral("Only tempo, meter, beats, and downbeats will be imported. Existing notes, velocities, and "
                       "sustain-pedal events will not change."),
        QStringLiteral("Import Tempo Map")));
    if (chosen)
        importTempoMapFile(QUrl::fromLocalFile(*chosen));
}

// The common first half of both MIDI imports. An empty return means the status line already says
// why, so callers simply return. A filled one also means a snapshot was present, which callers
// rely on when they read its duration.
std::optional<MIDIFileReader::Result> SCORELOOMAppDelegate::readMIDIForImport(const QUrl &file,
                                                                              const QString &withoutAudioText,
                                                                              const QString &failurePrefix)
{
    // The grid is fitted to the audio and its length checked against it.
    if (!waveform->snapshot() || sourceURL.isEmpty()) {
        status->setStringValue(withoutAudioText);
        return std::nullopt;
    }
    MIDIFileReader::Outcome outcome = MIDIFileReader::read(file.toLocalFile());
    // A failed read is reported twice: with the caller's prefix in the status line, and as the
    // bare message in an error dialog.
    if (const auto *error = std::get_if<ScoreloomError>(&outcome)) {
        status->setStringValue(failurePrefix + error->message);
        projectPrompts.showError(error->message, QString());
        return std::nullopt;
    }
    return std::get<MIDIFileReader::Result>(std::move(outcome));
}

// Replaces notes, pedal and grid together. Reading, the test for notes and the question all come
// first, so a bad file or a refusal leaves the document untouched and at most changes the status
// text.
void SCORELOOMAppDelegate::importMIDIFile(const QUrl &file)
{
    const auto read = readMIDIForImport(
        file, QStringLiteral("Import or record the matching audio first, then import its Pro Tools MIDI"),
        QStringLiteral("Could not import MIDI · "));
    if (!read)
        return;
    const MIDIFileReader::Result &result = *read;
    // Notes are required here. A file with a tempo track alone is turned away, though
    // importTempoMapFile can still take it if it yields beats.
    if (result.notes.isEmpty()) {
        status->setStringValue(QStringLiteral("The MIDI file contains no piano notes"));
        return;
    }
    // Existing notes or pedal events are what raise the question. Because of the &&, a project
    // with neither goes straight on without a dialog.
    if ((!document().notes().isEmpty() || !document().pedalEvents().isEmpty())
        && !projectPrompts.confirm({QStringLiteral("Replace the Current MIDI?"),
                                    QStringLiteral("The imported Pro Tools MIDI will replace the current notes, "
                                                   "velocity, pedal events, beats, and meter. The audio will not be "
                                                   "changed."),
                                    QStringLiteral("Replace MIDI")}))
        return;

    const double duration = waveform->snapshot()->duration;
    const int beatsKept = applyImportedTempoMap(result, duration);
    // One file supplied both the notes and the grid, so both URLs point to it. importTempoMapFile
    // later moves only the second, and the notes keep their own source.
    importedMIDIURL = file;
    importedTempoMapURL = file;
    // The selected IDs belong to the notes about to be replaced, so they are dropped before the
    // new notes go in.
    pianoRoll->selectedAnnotationIDs.clear();
    pianoRoll->setNotes(loadedAnnotationNotes(result.notes));
    document().setPedalEvents(ProjectRestore::sortedPedalEvents(result.pedalEvents), EditDocument::Change::loaded);
    pedalLane->update();
    enableProjectAnnotationEditing();

    // These flags are set directly and not through setVelocityLaneVisible, so the import opens the
    // lanes without writing the saved "showsVelocityLane" setting. They must be set before the two
    // visibility calls below, which read them.
    showsMIDIRoll = true;
    showsVelocityLane = true;
    setPlacedViewVisible(pianoRoll, true);
    setPlacedViewVisible(editorDivider, true);
    // CC 64 is the sustain pedal. A file with pedal events brings its lane forward and stores that
    // choice; a file without them leaves the chosen controller alone.
    if (!result.pedalEvents.isEmpty()) {
        selectedControllerLaneCC = 64;
        QSettings().setValue(QStringLiteral("controllerLaneCC"), 64);
        // findData gives -1 when the picker has no such entry, and passing that on would clear the
        // picker's selection.
        if (const int item = controllerLanePicker->findData(64); item >= 0)
            controllerLanePicker->setCurrentIndex(item);
    }
    updateControllerLaneVisibility();
    applyMIDIKeyboardLegendVisibility();
    redrawNoteEditors();
    waveform->update();
    // The notes and beats of the undo steps belong to the grid just replaced.
    clearUndoHistory();
    // The two marks differ on purpose: freshly imported notes count as not yet edited, while the
    // window shows unsaved changes because the project now holds new content.
    notesEditedSinceMIDIImport = false;
    if (window)
        window->setWindowModified(true);
    status->setStringValue(
        TempoMapImport::midiImportSummary(result, beatsKept, QFileInfo(file.toLocalFile()).fileName(), duration));
}

// Follows the same order as importMIDIFile, but touches neither the notes, the pedal nor
// importedMIDIURL. The gate is therefore beats and not notes: a file without any note is accepted
// if it has beats.
void SCORELOOMAppDelegate::importTempoMapFile(const QUrl &file)
{
    const auto read = readMIDIForImport(
        file, QStringLiteral("Import or record the matching audio before importing its tempo map"),
        QStringLiteral("Could not import tempo map · "));
    if (!read)
        return;
    const MIDIFileReader::Result &result = *read;
    if (result.beats.isEmpty()) {
        status->setStringValue(QStringLiteral("The MIDI file contains no usable tempo or meter timeline"));
        return;
    }
    // An empty beat map has nothing to lose, so the first import of a tempo map asks nothing.
    if (!document().beatMap().beats.isEmpty()
        && !projectPrompts.confirm({QStringLiteral("Replace the Current Tempo Map?"),
                                    QStringLiteral("Beat and downbeat markers, tempo, and meter will be replaced. "
                                                   "Piano-roll notes, velocity, and sustain pedal will remain exactly "
                                                   "as they are."),
                                    QStringLiteral("Replace Tempo Map")}))
        return;

    const double duration = waveform->snapshot()->duration;
    const int beatsKept = applyImportedTempoMap(result, duration);
    importedTempoMapURL = file;
    // The notes stay, but earlier undo steps may hold beats of the map just replaced, and undoing
    // one would bring that grid back.
    clearUndoHistory();
    if (window)
        window->setWindowModified(true);
    waveform->update();
    status->setStringValue(TempoMapImport::tempoMapImportSummary(result, beatsKept,
                                                                 QFileInfo(file.toLocalFile()).fileName(), duration));
}

// Changes the grid, the two counter fields and the stored events, and nothing else. Undo history,
// the modified mark and the status text are left to the caller, which gets the number of beats
// kept for its summary.
int SCORELOOMAppDelegate::applyImportedTempoMap(const MIDIFileReader::Result &result, double duration)
{
    // The fit takes the current beat map as input, so it has to run before apply puts the new one
    // in its place.
    const FittedTempoMap fitted = TempoMapImport::fit(result, document().beatMap(), duration);
    waveform->apply(fitted.beatMap);
    meter->setText(meterText());
    // Without a first tempo the field keeps its old text. A value such as 119.996 is shown as
    // 120.00.
    if (fitted.firstBPM)
        tempo->setText(QString::asprintf("%.2f", *fitted.firstBPM));
    // These are the events as read from the file, not the fitted beats, so fitted and raw timing
    // exist side by side after an import.
    importedMIDITempoEvents = result.tempoEvents;
    importedMIDIMeterEvents = result.meterEvents;
    return fitted.beatsKept;
}
