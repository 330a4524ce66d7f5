#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The user's rating of one conversion, as the review dialog collects it.
struct DiagnosticReviewAnswers {
    QString overall;
    QString missingNotes;
    QString repeatedNotes;
    QString falseOrGhostNotes;
    QString rhythmTempoDownbeats;
    QStringList missedNoteContexts; // identifiers, in question order
    QStringList likelyGhostSources; // identifiers, in question order
    QString comments;
    bool includesCorrectedMIDI = true;
    bool includesSourceAudio = true;

    bool operator==(const DiagnosticReviewAnswers &) const = default;
};

// The questions of the review dialog, in the order it shows them.
namespace DiagnosticReviewQuestions {

struct Choice {
    QString label;
    QString reportKey;
    QStringList titles; // the first is selected when the dialog opens
};

struct Box {
    QString title;
    QString identifier;
    bool initiallyOn = false;
};

struct BoxGroup {
    QString label;
    QList<Box> boxes;
};

const QList<Choice> &choices();
const BoxGroup &missedNotes();
const BoxGroup &ghostSources();

// The answers of a dialog left as it opened.
DiagnosticReviewAnswers defaultAnswers();

} // namespace DiagnosticReviewQuestions
