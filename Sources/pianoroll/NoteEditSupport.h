#pragma once

#include "model/MIDINotePreview.h"
#include "pianoroll/PianoRollView.h"

#include <QString>

// Shared by the note edit commands' sources.
namespace noteEditSupport {

inline constexpr double minimumDuration = PianoRollView::minimumAnnotationDuration;
// Two onsets closer than this, in seconds, count as one.
inline constexpr double onsetTolerance = 1e-7;

// The status every note gets once an edit command has touched it.
inline void markEdited(MIDINotePreview &note)
{
    static const QString edited = QStringLiteral("edited");
    note.annotationStatus = edited;
}

} // namespace noteEditSupport
