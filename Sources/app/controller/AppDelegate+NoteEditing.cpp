// Note editing of the project: the roll's change and selection handlers.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "pianoroll/PianoRollView.h"
#include "services/SourceProfile.h"

#include <QMainWindow>

void SCORELOOMAppDelegate::enableProjectAnnotationEditing()
{
    if (annotationClipIndex)
        return; // a review clip keeps its own callbacks
    pianoRoll->annotationMode = true;
    pianoRoll->annotationPitches = selectedSourceProfileValue == SourceProfile(SourceProfile::Kind::drums)
                                       ? PianoRollView::defaultAnnotationPitches()
                                       : PianoRollView::melodicAnnotationPitches();
    const QPointer<SCORELOOMAppDelegate> weak(this);
    pianoRoll->onAnnotationChange = [weak](const QList<MIDINotePreview> &before, const QList<MIDINotePreview> &after,
                                           const QString &name) {
        if (weak)
            weak->projectNotesChanged(before, after, name);
    };
    pianoRoll->onAnnotationSelection = [weak](double seconds) {
        if (weak)
            weak->noteSelectionMoved(seconds);
    };
}

// The roll has already put `after` into the document.
void SCORELOOMAppDelegate::projectNotesChanged(const QList<MIDINotePreview> &before,
                                               const QList<MIDINotePreview> &after, const QString &name)
{
    registerAnnotationEdit(before, after, name);
    if (window)
        window->setWindowModified(true);
    status->setStringValue(name + QStringLiteral(" · save the project when ready"));
    refreshAUPreviewAfterEdit();
}

void SCORELOOMAppDelegate::noteSelectionMoved(double seconds)
{
    // While playing, the play cursor is the playback's.
    if (isPlaybackActive())
        return;
    waveform->setPlayhead(seconds);
    updateCounters(seconds);
}
