#pragma once

#include "model/MIDINotePreview.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// What a note edit command gives back to the roll. A refused command, or one
// whose result would equal its input, has `changed` false and hands the input
// back untouched: the caller then assigns nothing, records no undo step, marks
// nothing edited and shows no success text.
struct NoteEditResult {
    bool changed = false;
    QList<MIDINotePreview> notes; // the whole array afterwards, exactly as it is to be assigned
    QSet<QString> selection;      // the selected ids afterwards
    QString actionName;           // the undo step's name; empty when unchanged
    int count = 0;                // notes fixed, absorbed or split, for the counting commands
    // A time the owner may move its edit cursor to after the change.
    std::optional<double> selectionTime;

    bool operator==(const NoteEditResult &) const = default;

    static NoteEditResult unchanged(const QList<MIDINotePreview> &notes, const QSet<QString> &selection)
    {
        return {false, notes, selection, {}, 0, std::nullopt};
    }
};

// What a selection command gives back: the new selection and the time to move
// the edit cursor to. The notes are never touched.
struct NoteSelectionResult {
    bool changed = false;
    QSet<QString> selection;
    std::optional<double> selectionTime;

    bool operator==(const NoteSelectionResult &) const = default;
};
