#pragma once

#include "documents/DiagnosticReviewAnswers.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The contents of a diagnostic report: what the converter produced, what the
// user made of it, and the user's rating.
namespace DiagnosticReport {

// The user's changes, every note of both lists counted (not only the export
// range). Notes are matched by id; a repeated id matches its first note.
struct Corrections {
    QList<MIDINotePreview> added;    // current notes whose id no generated note has
    QList<MIDINotePreview> deleted;  // generated notes whose id no current note has
    QList<MIDINotePreview> modified; // current notes that differ from their generated note

    bool operator==(const Corrections &) const = default;
};

Corrections corrections(const QList<MIDINotePreview> &generated, const QList<MIDINotePreview> &current);

// Equal times within 1e-6 s, equal pitch, velocity and bend curve; the
// status plays no part.
bool sameNote(const MIDINotePreview &a, const MIDINotePreview &b);

// "id", "start", "end", "pitch", "velocity" and "pitch_bends"; no status.
QJsonObject noteJSON(const MIDINotePreview &note);

struct Input {
    QString reportID;  // a UUID text
    QDateTime createdAt;
    std::optional<QDateTime> conversionCreatedAt;
    std::optional<QString> applicationVersion; // empty: "unknown"
    std::optional<QString> applicationBuild;   // empty: "unknown"
    QString systemVersion;
    QString architecture;
    QString profileTitle;
    QString profileRawValue;
    std::optional<QString> modelIdentifier;
    double duration = 0;
    double rangeStart = 0;
    double rangeEnd = 0;
    double bpm = 0;              // the tempo estimate of the range's beats
    int meterNumerator = 4;
    int meterDenominator = 4;
    int beatCount = 0;           // beats inside the range
    int barCount = 0;            // bar starts of the whole audio
    QList<MIDINotePreview> generatedNotes;
    QList<MIDINotePreview> currentNotes;
    DiagnosticReviewAnswers answers;
};

// "technical-report.json" as an object.
QJsonObject technicalReport(const Input &input, const Corrections &changes);

// "review.txt": fixed lines, then the comment as typed.
QString reviewText(const Input &input, const Corrections &changes);

// ISO 8601 in UTC with whole seconds and the suffix Z.
QString internetDateTime(const QDateTime &time);

} // namespace DiagnosticReport
