#pragma once

#include "model/BeatMapState.h"
#include "model/EditCommand.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"

#include <QList>
#include <QObject>

// The one owner of what the user edits: the beat map, the notes and the
// sustain-pedal events. Views render it and turn gestures into new values;
// playback, export, saving and training read it. Each change is announced
// with how it came about, so that a view can tell its own edits from a value
// put back by undo or a load.
class EditDocument final : public QObject {
    Q_OBJECT

public:
    enum class Change {
        edited,  // an edit or a live gesture step
        loaded,  // a new analysis, transcription or project replaced it
        restored // undo or redo put a kept value back
    };
    Q_ENUM(Change)

    explicit EditDocument(QObject *parent = nullptr) : QObject(parent) {}

    const BeatMapState &beatMap() const { return beatMap_; }
    const QList<MIDINotePreview> &notes() const { return notes_; }
    const QList<PedalEvent> &pedalEvents() const { return pedalEvents_; }

    void setBeatMap(BeatMapState state, Change change = Change::edited);
    void setNotes(QList<MIDINotePreview> notes, Change change = Change::edited);
    void setPedalEvents(QList<PedalEvent> events, Change change = Change::edited);

    // Puts one side of an edit back, exactly as it was kept.
    enum class Side { before, after };
    void restore(const BeatMapEdit &edit, Side side);
    void restore(const NoteEdit &edit, Side side);
    void restore(const PedalEdit &edit, Side side);

signals:
    void beatMapChanged(EditDocument::Change change);
    void notesChanged(EditDocument::Change change);
    void pedalEventsChanged(EditDocument::Change change);

private:
    BeatMapState beatMap_;
    QList<MIDINotePreview> notes_;
    QList<PedalEvent> pedalEvents_;
};
