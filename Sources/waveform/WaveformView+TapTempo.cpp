// The beat grid tapped along with playback: the map changes with every tap,
// and the whole grid becomes one edit when tapping ends.

#include "waveform/WaveformView.h"

WaveformView::EditState WaveformView::beginTappedGrid()
{
    const EditState before = editState();
    taptempo::Start start = taptempo::begin(before, playhead());
    tappedGrid_ = std::move(start.grid);
    for (auto it = selectedBeatIndices_.begin(); it != selectedBeatIndices_.end();)
        it = *it >= start.firstRemovedBeat ? selectedBeatIndices_.erase(it) : std::next(it);
    if (!(start.after == before))
        document_->setBeatMap(std::move(start.after));
    update();
    return before;
}

bool WaveformView::addTappedBeat(double seconds)
{
    std::optional<EditState> after = taptempo::addBeat(editState(), tappedGrid_, seconds);
    if (!after)
        return false;
    document_->setBeatMap(std::move(*after));
    update();
    return true;
}

void WaveformView::finishTappedGrid(const EditState &before)
{
    if (beats() == before.beats)
        apply(before);
    else if (onEdit)
        onEdit(BeatMapEdit{QStringLiteral("Tap Beat Grid"), before, editState()});
    tappedGrid_ = {};
}
