#pragma once

#include "model/ScoreloomError.h"
#include "services/EngineEvent.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// The answers of the cloud transcription service. Decoding is strict: keys
// match exactly, unknown keys are ignored, and a required key that is missing,
// null or of another type fails the whole answer. A "number" is any JSON
// number; an "integer" is a number with an exact integral value (60.0 passes,
// 60.5 does not).

// The answer to an upload.
struct CloudJob {
    QString id;

    bool operator==(const CloudJob &) const = default;

    static std::variant<CloudJob, ScoreloomError> decode(const QByteArray &body);
};

// A finished transcription; times are seconds from the start of the uploaded audio.
struct CloudResult {
    struct Note {
        double start = 0;
        double end = 0;
        qint64 note = 0;
        qint64 velocity = 0;
        std::optional<QList<QList<double>>> bends; // [position, semitones] pairs, as sent

        bool operator==(const Note &) const = default;

        // The note in the dictionary form the note reader takes, with no "id"
        // and no "status"; values pass unchecked, and only bend entries of
        // exactly two numbers are kept.
        QJsonObject mapping() const;
    };

    QList<Note> notes;
    QList<QList<double>> pedal; // [time, value] entries, as sent
    double bpm = 0;
    QList<double> beats;
    QList<double> downbeats;

    bool operator==(const CloudResult &) const = default;

    // The same "result" event a local preview ends with: "notes",
    // "pedal_events" (entries of exactly two numbers with a value in 0...127,
    // the value cut toward zero) and, with `includeRhythm`, "cloud_rhythm".
    EngineEvent event(bool includeRhythm) const;
};

// The answer to a status poll.
struct CloudJobStatus {
    QString state;
    double progress = 0;
    std::optional<CloudResult> result;

    bool operator==(const CloudJobStatus &) const = default;

    static std::variant<CloudJobStatus, ScoreloomError> decode(const QByteArray &body);
};

// An answer whose status lies outside 200...299, redirects included: code =
// the status, message = the body's "error" text, else a fixed text.
namespace CloudHTTPError {

inline const QString domain = QStringLiteral("Scoreloom.CloudHTTP");
inline const QString unavailableText = QStringLiteral("Scoreloom Cloud is unavailable. Please try again.");

ScoreloomError fromAnswer(int status, const QByteArray &body);
inline bool hasStatus(const ScoreloomError &error, int status)
{
    return error.domain == domain && error.code == status;
}

} // namespace CloudHTTPError

// Why a 2xx answer did not decode.
inline const QString cloudDecodingDomain = QStringLiteral("Scoreloom.CloudDecoding");
