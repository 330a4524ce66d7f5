#pragma once

#include "model/BeatMapState.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"

#include <QList>
#include <QString>

// One edit of the document as data: the whole value before and after, and the
// action name that Undo, Redo and the status line show. Mouse gestures, keys,
// menus, undo and tests all produce and apply the same commands.
template <typename State>
struct EditCommand {
    QString actionName;
    State before;
    State after;

    bool changes() const { return !(before == after); }
    bool operator==(const EditCommand &) const = default;
};

using BeatMapEdit = EditCommand<BeatMapState>;
using NoteEdit = EditCommand<QList<MIDINotePreview>>;
using PedalEdit = EditCommand<QList<PedalEvent>>;
