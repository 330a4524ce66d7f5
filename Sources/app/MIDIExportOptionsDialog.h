#pragma once

#include "app/MainMenuTable.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

// The choices of one MIDI export as its options view shows and returns them.
struct MIDIExportOptions {
    bool variableTempo = true;
    QString steadyBPMText; // as typed
    int timingTag = -1;    // the tag of a timing choice
    int strengthTag = 100; // 25, 50, 75 or 100

    bool operator==(const MIDIExportOptions &) const = default;
};

using MIDIExportChoice = TaggedTitle;

// The timing choices in their order; tag 0 is no quantisation, -1 the
// automatic subdivision, another tag its grid points per beat.
const QList<MIDIExportChoice> &midiExportTimingChoices();
// The quantisation strengths, tagged in per cent.
const QList<MIDIExportChoice> &midiExportStrengthChoices();

// Shows the options view as a modal dialog over `parent`, starting from
// `initial`; empty when it is cancelled.
std::optional<MIDIExportOptions> runMIDIExportOptionsDialog(QWidget *parent, const MIDIExportOptions &initial);
