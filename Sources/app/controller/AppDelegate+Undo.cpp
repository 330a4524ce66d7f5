#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"

#include <QMainWindow>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// One undo step of the main window: an edit command of the document. The edit
// itself has already happened when the step is registered, so the first redo,
// which the stack runs as it takes the step, does nothing; every later undo
// puts the command's `before` back into the document and every redo its
// `after`, exactly as they were kept, and then lets the controller react.
template <typename State>
class DocumentUndoStep : public QUndoCommand {
public:
    using Reaction = void (SCORELOOMAppDelegate::*)(const QString &name);

    DocumentUndoStep(SCORELOOMAppDelegate *controller, EditCommand<State> edit, Reaction reaction)
        : QUndoCommand(edit.actionName), controller(controller), edit(std::move(edit)), reaction(reaction)
    {
    }

    void undo() override { put(EditDocument::Side::before); }

    void redo() override
    {
        if (registering) {
            registering = false;
            return;
        }
        put(EditDocument::Side::after);
    }

private:
    void put(EditDocument::Side side)
    {
        if (!controller)
            return;
        controller->document().restore(edit, side);
        (controller->*reaction)(edit.actionName);
    }

    QPointer<SCORELOOMAppDelegate> controller;
    EditCommand<State> edit;
    Reaction reaction;
    bool registering = true;
};

} // namespace

QUndoStack *SCORELOOMAppDelegate::undoManager()
{
    if (!window)
        return nullptr;
    if (auto *stack = window->findChild<QUndoStack *>(QString(), Qt::FindDirectChildrenOnly))
        return stack;
    return new QUndoStack(window);
}

void SCORELOOMAppDelegate::registerEdit(const WaveformView::EditState &before, const WaveformView::EditState &after,
                                        const QString &name)
{
    QUndoStack *stack = undoManager();
    if (!stack)
        return;
    stack->push(new DocumentUndoStep<BeatMapState>(this, BeatMapEdit{name, before, after},
                                                   &SCORELOOMAppDelegate::beatMapRestored));
    window->setWindowModified(true);
    status->setStringValue(name);
}

void SCORELOOMAppDelegate::beatMapRestored(const QString &name)
{
    meter->setText(meterText());
    updateCounters(waveform->playhead());
    redrawNoteEditors();
    if (window)
        window->setWindowModified(true);
    status->setStringValue(name);
}

void SCORELOOMAppDelegate::registerAnnotationEdit(const QList<MIDINotePreview> &before,
                                                  const QList<MIDINotePreview> &after, const QString &name)
{
    QUndoStack *stack = undoManager();
    if (!stack)
        return;
    stack->push(new DocumentUndoStep<QList<MIDINotePreview>>(this, NoteEdit{name, before, after},
                                                             &SCORELOOMAppDelegate::notesRestored));
}

// The kept list went back as it was, not through the cleaning of a load, so
// that undo touches no other note and redo gives back the edit's own result.
void SCORELOOMAppDelegate::notesRestored(const QString &name)
{
    pianoRoll->selectedAnnotationIDs.clear();
    pianoRoll->update();
    if (window)
        window->setWindowModified(true);
    status->setStringValue(name + QStringLiteral(" undone"));
    refreshAUPreviewAfterEdit();
}

void SCORELOOMAppDelegate::pushPedalUndoStep(QUndoStack &stack, const PedalEdit &edit)
{
    stack.push(new DocumentUndoStep<QList<PedalEvent>>(this, edit, &SCORELOOMAppDelegate::pedalRestored));
}

// An undo or redo during tap mode first ends it, so that the tapped grid is
// a step of its own and no tapping state outlives the map it belongs to.
void SCORELOOMAppDelegate::undoEdit()
{
    finishTapMode();
    if (QUndoStack *stack = undoManager())
        stack->undo();
}

void SCORELOOMAppDelegate::redoEdit()
{
    finishTapMode();
    if (QUndoStack *stack = undoManager())
        stack->redo();
}

void SCORELOOMAppDelegate::clearUndoHistory()
{
    if (QUndoStack *stack = undoManager())
        stack->clear();
}
