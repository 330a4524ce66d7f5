#include "model/EditDocument.h"

namespace {

template <typename State>
const State &side(const EditCommand<State> &edit, EditDocument::Side side)
{
    return side == EditDocument::Side::before ? edit.before : edit.after;
}

} // namespace

void EditDocument::setBeatMap(BeatMapState state, Change change)
{
    // Qt 6.4 compares an empty list that holds storage with one that does
    // not through memcmp on a null pointer; the views compare their scenes'
    // copies of the beats, so an empty beat list here holds none.
    if (state.beats.isEmpty())
        state.beats = QList<double>();
    beatMap_ = std::move(state);
    emit beatMapChanged(change);
}

void EditDocument::setNotes(QList<MIDINotePreview> notes, Change change)
{
    notes_ = std::move(notes);
    emit notesChanged(change);
}

void EditDocument::setPedalEvents(QList<PedalEvent> events, Change change)
{
    pedalEvents_ = std::move(events);
    emit pedalEventsChanged(change);
}

void EditDocument::restore(const BeatMapEdit &edit, Side which)
{
    setBeatMap(side(edit, which), Change::restored);
}

void EditDocument::restore(const NoteEdit &edit, Side which)
{
    setNotes(side(edit, which), Change::restored);
}

void EditDocument::restore(const PedalEdit &edit, Side which)
{
    setPedalEvents(side(edit, which), Change::restored);
}
