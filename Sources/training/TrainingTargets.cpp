/*
 * Holds the fixed tables of training targets and aspects and maps a source profile to its default
 * target. The instrument strings link the two: instrumentOf() must return the same spelling as the
 * table for defaultTrainingTargetIndex() to find it.
 */
#include "training/TrainingTargets.h"

const QList<TrainingTarget> &trainingTargets()
{
    // Built once, on the first call, so the references handed out stay valid while the program
    // runs.
    static const QList<TrainingTarget> targets{
        {QStringLiteral("Piano - Model 1.3.3"), QStringLiteral("piano"), QStringLiteral("scoreloom-piano-v1.3.3")},
        {QStringLiteral("Drum Set - Model 1.0"), QStringLiteral("drums"), QStringLiteral("scoreloom-drums-v1")},
        {QStringLiteral("Scoreloom Guitar Model v1"), QStringLiteral("guitar"), QStringLiteral("scoreloom-guitar-v1")},
        {QStringLiteral("Scoreloom Bass Model v1"), QStringLiteral("bass"), QStringLiteral("scoreloom-bass-v1")},
        {QStringLiteral("Scoreloom Voice Model v1"), QStringLiteral("voice"), QStringLiteral("scoreloom-voice-v1")},
    };
    return targets;
}

const TrainingTarget &pianoTrainingTarget()
{
    // Depends on the table order: another entry placed first would become the piano target, and
    // the queue rule that compares its model would follow.
    return trainingTargets().first();
}

const QList<TrainingAspect> &trainingAspects()
{
    static const QList<TrainingAspect> aspects{
        {QStringLiteral("notes"), QStringLiteral("Notes and pitches")},
        {QStringLiteral("timing"), QStringLiteral("Note timing and duration")},
        {QStringLiteral("velocity"), QStringLiteral("Velocity and dynamics")},
        {QStringLiteral("pedal"), QStringLiteral("Sustain pedal depth (CC64)")},
        {QStringLiteral("beats"), QStringLiteral("Beats and tempo")},
        {QStringLiteral("downbeats"), QStringLiteral("Downbeats and meter")},
    };
    return aspects;
}

namespace {

QString instrumentOf(const SourceProfile &profile)
{
    using Kind = SourceProfile::Kind;
    // Several kinds share one instrument; the kinds that just break, among them automatic and
    // cloud, are treated as piano.
    switch (profile.kind()) {
    case Kind::guitar:
    case Kind::guitarPicked:
    case Kind::guitarStrummed:
        return QStringLiteral("guitar");
    case Kind::bass:
        return QStringLiteral("bass");
    case Kind::voice:
    case Kind::vocalSolo:
    case Kind::vocalHarmony:
    case Kind::vocalHarmonyRefined:
        return QStringLiteral("voice");
    case Kind::drums:
        return QStringLiteral("drums");
    case Kind::automatic:
    case Kind::piano:
    case Kind::pianoAI:
    case Kind::pianoAI132:
    case Kind::cloud:
        break;
    }
    return QStringLiteral("piano");
}

} // namespace

int defaultTrainingTargetIndex(const SourceProfile &profile)
{
    const QString instrument = instrumentOf(profile);
    const QList<TrainingTarget> &targets = trainingTargets();
    for (qsizetype i = 0; i < targets.size(); ++i) {
        // Drums, for example, match at index 1. Each string instrumentOf() returns has an entry,
        // so the 0 below is reached only if the two drift apart.
        if (targets[i].instrument == instrument)
            return int(i);
    }
    return 0;
}
