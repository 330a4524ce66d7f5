#pragma once

#include <QUrl>

// The source audio and its temporary working copies: a level-normalised copy
// and a trimmed ("edited") copy. Every feature that needs the audio the user
// works on reads `effectiveSourceURL`.
class WorkingAudioFiles {
public:
    QUrl sourceURL;
    QUrl normalizedSourceURL; // temporary
    QUrl editedSourceURL;     // temporary

    // The normalised copy, else the edited copy, else the source; empty
    // without a source.
    QUrl effectiveSourceURL() const;

    // Deletes the normalised copy, if any (a failed deletion is ignored), and
    // forgets it.
    void removeNormalizedSource();
    // Deletes the edited copy unless it is `keep` (a failed deletion is
    // ignored), then makes `keep` the edited copy.
    void removeEditedSource(const QUrl &keep = {});
};
