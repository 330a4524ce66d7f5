#pragma once

#include "model/MIDINotePreview.h"
#include "pianoroll/NoteEditOrdering.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The note edits of the roll's mouse gestures. Each drag step is computed
// from the notes saved at the press, never from the previous step, and is
// written into the live notes by id; saved notes whose id has left the live
// notes are skipped. Every note written gets the status "edited".
namespace noteGestureEdits {

// Finds live notes by id. The positions found at the press are checked on
// every use and looked up again only when the notes were replaced.
class NoteIndex {
public:
    std::optional<qsizetype> find(const QList<MIDINotePreview> &notes, const QString &id);

private:
    QHash<QString, qsizetype> indexByID_;
};

// The entry of `pitches` nearest to `row`, the earlier one on a tie; nothing
// when the list is empty.
std::optional<int> nearestPitch(const QList<int> &pitches, int row);

// Every saved note's end moved by `delta` from its saved end: never past the
// next same-pitch start nor `duration`, never shorter than the minimum
// duration. A note whose next same-pitch neighbour starts within the minimum
// duration of its start keeps its end. `neighbours` hold the notes at the press.
void resizeEnds(QList<MIDINotePreview> &notes, NoteIndex &index, const QList<MIDINotePreview> &saved,
                double delta, const SamePitchNeighbours &neighbours, double duration);

// Every saved note's start moved by `delta` from its saved start, bounded as
// the note-on command bounds it.
void resizeStarts(QList<MIDINotePreview> &notes, NoteIndex &index, const QList<MIDINotePreview> &saved,
                  double delta, const SamePitchNeighbours &neighbours);

struct GroupMove {
    double timeDelta = 0; // asked for, before the clamps
    int pitchRow = 0;     // the row under the pointer
};

// The saved notes moved together, keeping their intervals, with no test
// against other notes. The time shift keeps the group inside 0...duration and
// the pitch shift inside the span of `pitches` (0...127 when it is empty),
// but a group already outside is not pushed further out.
void moveGroup(QList<MIDINotePreview> &notes, NoteIndex &index, const QList<MIDINotePreview> &saved,
               const MIDINotePreview &pressed, const GroupMove &move, const QList<int> &pitches,
               double duration);

// One note moved so that it starts at `wantedStart` on the pitch nearest to
// `row`, fitted between its neighbours of that pitch and inside
// 0...duration. False, with nothing changed, when the gap is too small.
bool moveSingle(MIDINotePreview &note, double wantedStart, int row, const QList<int> &pitches,
                const SamePitchNeighbours &neighbours, double duration);

// The note a double click adds at `start` on the pitch nearest to `row`:
// short on the drum rows (30 or fewer), longer on melodic ones, ending before
// the next same-pitch start and the end of the audio. Nothing when there is no
// pitch row, when a same-pitch note is still sounding at `start`, or when the
// room left is below the minimum duration.
std::optional<MIDINotePreview> addedNote(const QList<MIDINotePreview> &notes, double start, int row,
                                         const QList<int> &pitches, double duration);

} // namespace noteGestureEdits
