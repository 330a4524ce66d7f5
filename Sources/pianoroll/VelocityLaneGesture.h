#pragma once

#include "model/EditCommand.h"
#include "model/MIDINotePreview.h"
#include "pianoroll/LaneGeometry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The velocity lane's mouse gestures as plain functions of values: what a
// press does, the notes at each drag step and the edit a release reports.
namespace velocityLaneGesture {

// What a press in the lane does.
struct Press {
    enum class Kind {
        close,      // the close box
        resize,     // the top edge: the drag resizes the lane
        knob,       // a stem's knob: the selection changes, maybe a drag begins
        editCursor  // empty ground: the edit cursor moves
    };
    Kind kind = Kind::editCursor;
    QSet<QString> selection;   // for a knob: the selection after the press
    bool startsDrag = false;   // for a knob: the note is selected now
    double editCursorTime = 0; // for empty ground: clamped to the trim range
};

// `knobs` are those of the last drawing; with `canSelect` false (no roll)
// knobs are not looked at.
Press press(QPointF point, const LaneGeometry &geometry, const QList<LaneHandle> &knobs,
            const QSet<QString> &selection, bool shift, bool canSelect, double trimStart, double trimEnd);

// A velocity drag under way: the notes at its start and the starting velocity
// of each dragged note.
struct Drag {
    QList<MIDINotePreview> before;
    QHash<QString, int> originals; // by id; of notes sharing an id, the last one's
    bool isEmpty() const { return originals.isEmpty(); }
};

Drag beginDrag(const QList<MIDINotePreview> &notes, const QSet<QString> &selection);

// The notes at a drag step: every dragged note moves by the same step from
// its own start value, within 1...127, and becomes "edited"; the rest are as
// they were at the drag's start.
QList<MIDINotePreview> dragged(const Drag &drag, int step);

// The end of a drag. A drag that changed some velocity reports one edit; one
// that changed none reports nothing and puts the starting notes back, so no
// "edited" mark is left behind.
struct End {
    std::optional<NoteEdit> edit;
    std::optional<QList<MIDINotePreview>> putBack;
};
End finish(const Drag &drag, const QList<MIDINotePreview> &current);

inline const QString &velocityEditName()
{
    static const QString name = QStringLiteral("Change Note Velocity");
    return name;
}

} // namespace velocityLaneGesture
