// Which main-menu items may be chosen now. The menu builder asks each time a
// menu opens and before a key press is matched against the items' keys.

#include "app/SCORELOOMAppDelegate.h"

#include "app/DropWaveformView.h"
#include "audio/AUInstrumentHost.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace {

bool isBareKey(const QKeySequence &shortcut)
{
    return shortcut.count() == 1 && shortcut[0].keyboardModifiers() == Qt::NoModifier;
}

bool isLongerThan(const std::optional<AnalysisSnapshot> &snapshot, double seconds)
{
    return snapshot && snapshot->duration > seconds;
}

constexpr double splitMargin = 0.02; // seconds a split leaves on either side of the playhead

} // namespace

bool SCORELOOMAppDelegate::isEditingText()
{
    const QWidget *focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus)
           || qobject_cast<const QPlainTextEdit *>(focus);
}

bool SCORELOOMAppDelegate::validateMenuItem(const QAction &item) const
{
    const QString action = item.objectName();
    const bool idle = !engine->isBusy();

    if (action == QLatin1String("chooseConverterFromSettings"))
        return idle && !recordingElapsedSeconds;
    // A single key without modifiers types into the text field being edited.
    if (isBareKey(item.shortcut()) && isEditingText())
        return false;
    if (action == QLatin1String("shareLastMIDI") || action == QLatin1String("revealLastMIDI"))
        return exportedMIDIURL.isLocalFile() && QFileInfo::exists(exportedMIDIURL.toLocalFile());
    // The three beat-map toggles of the menu act through their buttons.
    if (action == QLatin1String("toggleCurveFromMenu"))
        return curveButton && !isLongerThan(waveform->snapshot(), 300);
    if (action == QLatin1String("toggleGridFromMenu"))
        return gridButton && !isLongerThan(waveform->snapshot(), 600);
    if (action == QLatin1String("toggleBeatLockFromMenu"))
        return !lockButton.isNull();
    if (action == QLatin1String("saveAudio") || action == QLatin1String("saveAudioAs")
        || action == QLatin1String("processTrim"))
        return !effectiveSourceURL().isEmpty() && idle;
    if (action == QLatin1String("exportDiagnosticReport"))
        return !effectiveSourceURL().isEmpty() && waveform->snapshot() && !generatedDiagnosticNotes.isEmpty() && idle;
    if (action == QLatin1String("showAudioUnitEditor"))
        return auInstrumentHost_ && auInstrumentHost_->selectedIdentity() && !auInstrumentHost_->isLoading();
    if (action == QLatin1String("removeSelectedNoteOverlaps") || action == QLatin1String("unifySelectedNotes"))
        return pianoRoll->selectedAnnotationIDs.size() > 1;
    if (action == QLatin1String("splitSelectedNotesAtPlayhead")) {
        const double playhead = waveform->playhead();
        const QList<MIDINotePreview> &notes = pianoRoll->notes();
        return std::any_of(notes.begin(), notes.end(), [&](const MIDINotePreview &note) {
            return pianoRoll->selectedAnnotationIDs.contains(note.id) && playhead - note.start >= splitMargin
                   && note.end - playhead >= splitMargin;
        });
    }
    return true;
}
