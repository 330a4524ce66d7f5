#pragma once

#include <QCursor>

// The cursors over a note's start and end edges: a bracket opening into the note.
namespace bracketCursors {
const QCursor &noteStartBracketCursor();
const QCursor &noteEndBracketCursor();
} // namespace bracketCursors
