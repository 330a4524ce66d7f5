#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "pianoroll/PianoRollView.h"

#include <QMainWindow>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// One undo step of the main window: both states and the action name. The edit
// itself has already happened when the step is registered, so the first redo,
// which the stack runs as it takes the step, does nothing; every later undo puts
// `before` back and every redo `after`, so undo and redo alternate without end.
template <typename State>
class EditStep : public QUndoCommand {
public:
    using Restore = std::function<void(SCORELOOMAppDelegate &, const State &, const QString &name)>;

    EditStep(SCORELOOMAppDelegate *controller, Restore restore, State before, State after, const QString &name)
        : QUndoCommand(name), controller(controller), restore(std::move(restore)), before(std::move(before)),
          after(std::move(after))
    {
    }

    void undo() override { put(before); }

    void redo() override
    {
        if (registering) {
            registering = false;
            return;
        }
        put(after);
    }

private:
    void put(const State &state)
    {
        if (controller)
            restore(*controller, state, text());
    }

    QPointer<SCORELOOMAppDelegate> controller;
    Restore restore;
    State before;
    State after;
    bool registering = true;
};

// A beat-map step also carries the controller's meter denominator when the edit
// changed it: the waveform's edit state leaves it out, but a meter change sets it
// together with the numerator. Steps that kept it leave it as it is.
struct BeatMapState {
    WaveformView::EditState beatMap;
    std::optional<int> meterDenominator;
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
    const auto restore = [](SCORELOOMAppDelegate &controller, const BeatMapState &state, const QString &stepName) {
        controller.restoreBeatMap(state.beatMap, state.meterDenominator, stepName);
    };
    BeatMapState previous{before, std::nullopt};
    BeatMapState next{after, std::nullopt};
    if (meterDenominatorChangeOfEdit && meterDenominatorChangeOfEdit->before != meterDenominatorChangeOfEdit->after) {
        previous.meterDenominator = meterDenominatorChangeOfEdit->before;
        next.meterDenominator = meterDenominatorChangeOfEdit->after;
    }
    stack->push(new EditStep<BeatMapState>(this, restore, previous, next, name));
    window->setWindowModified(true);
    status->setStringValue(name);
}

void SCORELOOMAppDelegate::restoreBeatMap(const WaveformView::EditState &state, std::optional<int> denominator,
                                          const QString &name)
{
    waveform->apply(state);
    meterNumerator = state.meterNumerator;
    if (denominator)
        meterDenominator = *denominator;
    meter->setText(QStringLiteral("%1/%2").arg(meterNumerator).arg(meterDenominator));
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
    const auto restore = [](SCORELOOMAppDelegate &controller, const QList<MIDINotePreview> &notes,
                            const QString &stepName) { controller.restoreAnnotationNotes(notes, stepName); };
    stack->push(new EditStep<QList<MIDINotePreview>>(this, restore, before, after, name));
}

void SCORELOOMAppDelegate::restoreAnnotationNotes(const QList<MIDINotePreview> &notes, const QString &name)
{
    // The kept list goes back as it was, not through the cleaning of a load, so
    // that undo touches no other note and redo gives back the edit's own result.
    annotationNotes = notes;
    pianoRoll->selectedAnnotationIDs.clear();
    pianoRoll->setNotes(notes);
    if (window)
        window->setWindowModified(true);
    status->setStringValue(name + QStringLiteral(" undone"));
}

void SCORELOOMAppDelegate::undoEdit()
{
    if (QUndoStack *stack = undoManager())
        stack->undo();
}

void SCORELOOMAppDelegate::redoEdit()
{
    if (QUndoStack *stack = undoManager())
        stack->redo();
}

void SCORELOOMAppDelegate::clearUndoHistory()
{
    if (QUndoStack *stack = undoManager())
        stack->clear();
}
