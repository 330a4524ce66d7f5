/*
 * Holds the questions of the diagnostic review as fixed tables and derives the preset answers from
 * them. Each table is built on the first call of its function and then shared by reference, so
 * callers see the same entries every time. defaultAnswers reads these tables, which ties the
 * presets to their order.
 */
#include "documents/DiagnosticReviewAnswers.h"

namespace DiagnosticReviewQuestions {
namespace {

// Shared by the missing-note and ghost-note questions, so a change here alters both. choices
// copies it on its first call, which must therefore come after this file's static objects are set
// up.
const QStringList frequency{QStringLiteral("None"), QStringLiteral("Very rare"), QStringLiteral("Occasional"),
                            QStringLiteral("Frequent"), QStringLiteral("Severe")};

// Returns identifiers, not titles, in table order. For the missed-note group that is five of the
// six boxes, all but "middle_register".
QStringList initiallyOn(const BoxGroup &group)
{
    QStringList identifiers;
    for (const Box &box : group.boxes) {
        if (box.initiallyOn)
            identifiers.append(box.identifier);
    }
    return identifiers;
}

} // namespace

// The order of the rows and of the titles carries meaning: defaultAnswers finds a question by its
// position and takes its first title as the preset. The second text of each row equals the key
// under which the technical report stores that answer.
const QList<Choice> &choices()
{
    static const QList<Choice> table{
        {QStringLiteral("Overall transcription"), QStringLiteral("overall"),
         {QStringLiteral("Excellent"), QStringLiteral("Good"), QStringLiteral("Fair"), QStringLiteral("Poor")}},
        {QStringLiteral("Missing notes"), QStringLiteral("missing_notes"), frequency},
        {QStringLiteral("Repeated notes"), QStringLiteral("repeated_notes"),
         {QStringLiteral("Accurate"), QStringLiteral("Mostly accurate"), QStringLiteral("Some repetitions missed"),
          QStringLiteral("Most repetitions missed")}},
        {QStringLiteral("False / ghost notes"), QStringLiteral("false_or_ghost_notes"), frequency},
        {QStringLiteral("Rhythm, tempo and downbeats"), QStringLiteral("rhythm_tempo_downbeats"),
         {QStringLiteral("Perfect / unchanged"), QStringLiteral("Mostly correct"), QStringLiteral("Noticeable errors"),
          QStringLiteral("Unusable")}},
    };
    return table;
}

const BoxGroup &missedNotes()
{
    static const BoxGroup group{QStringLiteral("Where notes were missed"),
                                {
                                    {QStringLiteral("Low register"), QStringLiteral("low_register"), true},
                                    {QStringLiteral("Middle register"), QStringLiteral("middle_register"), false},
                                    {QStringLiteral("High register"), QStringLiteral("high_register"), true},
                                    {QStringLiteral("Soft / low-velocity notes"), QStringLiteral("soft_notes"), true},
                                    {QStringLiteral("Short / staccato notes"), QStringLiteral("short_staccato_notes"), true},
                                    {QStringLiteral("Repeated or sustained repetitions"), QStringLiteral("repeated_notes"), true},
                                }};
    return group;
}

const BoxGroup &ghostSources()
{
    static const BoxGroup group{
        QStringLiteral("Likely ghost-note source"),
        {
            {QStringLiteral("Strong harmonics"), QStringLiteral("strong_harmonics"), true},
            {QStringLiteral("Pedal release / mechanical noise"), QStringLiteral("pedal_or_mechanical_noise"), true},
            {QStringLiteral("Unknown source"), QStringLiteral("unknown"), false},
        }};
    return group;
}

// The indices 0 to 4 follow the rows of choices, so inserting or moving a question there means
// changing them here, or an answer gets another question's title. Each list of titles must have at
// least one entry for front to be valid. The presets are the mildest ones, such as "Excellent" and
// "None", yet the boxes for missed notes and ghost sources start partly ticked.
DiagnosticReviewAnswers defaultAnswers()
{
    DiagnosticReviewAnswers answers;
    const QList<Choice> &table = choices();
    answers.overall = table[0].titles.front();
    answers.missingNotes = table[1].titles.front();
    answers.repeatedNotes = table[2].titles.front();
    answers.falseOrGhostNotes = table[3].titles.front();
    answers.rhythmTempoDownbeats = table[4].titles.front();
    answers.missedNoteContexts = initiallyOn(missedNotes());
    answers.likelyGhostSources = initiallyOn(ghostSources());
    return answers;
}

} // namespace DiagnosticReviewQuestions
