/*
 * Turns the cloud service's JSON answers into typed records, and a finished result into an engine
 * event. Small readers each fetch one value and throw Undecodable at the first mismatch; the
 * public decode functions catch it and return a ScoreloomError, so a bad answer never yields a
 * half-filled record. Building the event is more lenient: pedal and bend entries of the wrong
 * shape are dropped there, not reported.
 */
#include "services/CloudJobRecords.h"

#include "model/JSONReading.h"
#include "model/NumericConversion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

// Thrown inside a decoder only; every public decode catches it.
struct Undecodable {
    // The tail of the message, such as "bpm" is not a number, which decodingError appends to its
    // fixed opening.
    QString what;
};

ScoreloomError decodingError(const QString &what)
{
    return {cloudDecodingDomain, 1, QStringLiteral("Scoreloom Cloud sent an answer that cannot be read · ") + what};
}

QJsonObject objectOf(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw Undecodable{QStringLiteral("not a JSON object")};
    return document.object();
}

// Missing and null are the same failure here. Optional keys, "bends" and "result", are read with
// object.value() instead, so that their absence is not an error.
QJsonValue required(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        throw Undecodable{QStringLiteral("\"%1\" is missing").arg(QLatin1String(key))};
    return value;
}

// Being noreturn, it lets callers use the value right after their type check without an else
// branch.
[[noreturn]] void wrongType(const char *key, const char *type)
{
    throw Undecodable{QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(type))};
}

QString text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = required(object, key);
    if (!value.isString())
        wrongType(key, "text");
    return value.toString();
}

double number(const QJsonObject &object, const char *key)
{
    const QJsonValue value = required(object, key);
    if (!value.isDouble())
        wrongType(key, "a number");
    return value.toDouble();
}

qint64 integer(const QJsonObject &object, const char *key)
{
    const double value = number(object, key);
    // An integral value that a 64-bit integer holds exactly.
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The range is checked before the cast because converting an out-of-range double is undefined
    // behaviour. The upper bound is exclusive since 2^63 itself does not fit, while -2^63 does. So
    // 60.5 fails the trunc test, and 1e19 passes it but fails the limit.
    if (!(std::trunc(value) == value && value >= -limit && value < limit))
        wrongType(key, "an integer");
    return static_cast<qint64>(value);
}

QList<double> numbers(const QJsonValue &value, const char *key)
{
    // One element that is not a number fails the whole list, as numberArray then gives no list to
    // return.
    const std::optional<QList<double>> list = json::numberArray(value);
    if (!list)
        wrongType(key, "an array of numbers");
    return *list;
}

QList<QList<double>> numberArrays(const QJsonValue &value, const char *key)
{
    if (!value.isArray())
        wrongType(key, "an array of arrays of numbers");
    QList<QList<double>> lists;
    // Only the types are checked, not the inner lengths: [1, 2, 3] passes here and is left out
    // later, when the event is built.
    for (const QJsonValue &element : value.toArray())
        lists.append(numbers(element, key));
    return lists;
}

CloudResult::Note noteOf(const QJsonValue &value)
{
    if (!value.isObject())
        wrongType("notes", "an array of objects");
    const QJsonObject object = value.toObject();
    CloudResult::Note note;
    note.start = number(object, "start");
    note.end = number(object, "end");
    note.note = integer(object, "note");
    note.velocity = integer(object, "velocity");
    const QJsonValue bends = object.value(QLatin1String("bends"));
    // Absent or null bends leave the optional empty, so mapping() writes no "pitch_bends"; an
    // empty array is kept and gives an empty "pitch_bends".
    if (!bends.isUndefined() && !bends.isNull())
        note.bends = numberArrays(bends, "bends");
    return note;
}

CloudResult resultOf(const QJsonValue &value)
{
    if (!value.isObject())
        wrongType("result", "an object");
    const QJsonObject object = value.toObject();
    CloudResult result;
    const QJsonValue notes = required(object, "notes");
    // An empty array is valid and gives a result without notes.
    if (!notes.isArray())
        wrongType("notes", "an array of objects");
    for (const QJsonValue &note : notes.toArray())
        result.notes.append(noteOf(note));
    result.pedal = numberArrays(required(object, "pedal"), "pedal");
    result.bpm = number(object, "bpm");
    result.beats = numbers(required(object, "beats"), "beats");
    result.downbeats = numbers(required(object, "downbeats"), "downbeats");
    return result;
}

QJsonArray doubles(const QList<double> &values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

} // namespace

std::variant<CloudJob, ScoreloomError> CloudJob::decode(const QByteArray &body)
{
    try {
        return CloudJob{text(objectOf(body), "id")};
    } catch (const Undecodable &failure) {
        return decodingError(failure.what);
    }
}

std::variant<CloudJobStatus, ScoreloomError> CloudJobStatus::decode(const QByteArray &body)
{
    try {
        const QJsonObject object = objectOf(body);
        CloudJobStatus status;
        status.state = text(object, "state");
        status.progress = number(object, "progress");
        const QJsonValue result = object.value(QLatin1String("result"));
        // A status without a result is valid whatever its state says, but a result that is present
        // must decode completely or the whole status fails.
        if (!result.isUndefined() && !result.isNull())
            status.result = resultOf(result);
        return status;
    } catch (const Undecodable &failure) {
        return decodingError(failure.what);
    }
}

QJsonObject CloudResult::Note::mapping() const
{
    // The service's "note" number is written under the key "pitch", and since the answer carries
    // no confidence, each note gets 1.0.
    QJsonObject mapping{
        {QStringLiteral("start"), start},
        {QStringLiteral("end"), end},
        {QStringLiteral("pitch"), note},
        {QStringLiteral("velocity"), velocity},
        {QStringLiteral("confidence"), 1.0},
    };
    if (bends) {
        QJsonArray points;
        for (const QList<double> &bend : *bends) {
            // A pair [0.5, 1] becomes position 0.5 and semitones 1; an entry of one or three
            // numbers is passed over and the rest are kept.
            if (bend.size() == 2)
                points.append(QJsonObject{{QStringLiteral("position"), bend[0]}, {QStringLiteral("semitones"), bend[1]}});
        }
        mapping.insert(QStringLiteral("pitch_bends"), points);
    }
    return mapping;
}

EngineEvent CloudResult::event(bool includeRhythm) const
{
    QJsonArray noteMappings;
    for (const Note &note : notes)
        noteMappings.append(note.mapping());
    QJsonArray pedalEvents;
    for (const QList<double> &entry : pedal) {
        // The range is tested before the value is cut to an integer, so 126.9 becomes 126, while
        // -0.5 and 127.5 are dropped instead of turning into 0 and 127.
        if (entry.size() == 2 && entry[1] >= 0 && entry[1] <= 127) {
            pedalEvents.append(QJsonObject{{QStringLiteral("time"), entry[0]},
                                           {QStringLiteral("value"), numeric::saturatingTruncateInt(entry[1])}});
        }
    }
    QJsonObject result{{QStringLiteral("notes"), noteMappings}, {QStringLiteral("pedal_events"), pedalEvents}};
    // Without this key the reader of the event gets no tempo or beats from the cloud, though the
    // record still holds them.
    if (includeRhythm) {
        result.insert(QStringLiteral("cloud_rhythm"), QJsonObject{{QStringLiteral("bpm"), bpm},
                                                                  {QStringLiteral("beats"), doubles(beats)},
                                                                  {QStringLiteral("downbeats"), doubles(downbeats)}});
    }
    EngineEvent event;
    event.kind = EngineEvent::Kind::result;
    event.result = result;
    return event;
}

namespace CloudHTTPError {

ScoreloomError fromAnswer(int status, const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // A body that is not JSON, such as a proxy's HTML page, leaves a document that is not an
    // object, so `text` is null and the fixed message is used. The same happens when "error" is
    // missing or not a string.
    const QJsonValue text = document.isObject() ? document.object().value(QLatin1String("error")) : QJsonValue();
    return {domain, status, text.isString() ? text.toString() : unavailableText};
}

} // namespace CloudHTTPError
