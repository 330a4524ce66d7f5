/*
 * Turns a note into a JSON object and back, and cuts a note to a time window. mapping writes the
 * same keys that fromMapping reads, so the two must change together. Bend curves go to
 * PitchBendPoint for decoding and slicing, with positions as fractions of the note's length.
 */
#include "model/MIDINotePreview.h"

#include "model/NumericConversion.h"
#include "model/UUIDText.h"

#include <QJsonArray>
#include <algorithm>

MIDINotePreview MIDINotePreview::make(double start, double end, int pitch, int velocity,
                                      QString annotationStatus, QList<PitchBendPoint> pitchBends)
{
    return {newRecordUUIDString(), start, end, pitch, velocity, std::move(annotationStatus), std::move(pitchBends)};
}

QJsonObject MIDINotePreview::mapping() const
{
    QJsonArray bends;
    for (const PitchBendPoint &point : pitchBends)
        bends.append(QJsonObject{{QStringLiteral("position"), point.position},
                                 {QStringLiteral("semitones"), point.semitones}});
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("start"), start},
        {QStringLiteral("end"), end},
        {QStringLiteral("pitch"), pitch},
        {QStringLiteral("velocity"), velocity},
        {QStringLiteral("status"), annotationStatus},
        {QStringLiteral("pitch_bends"), bends},
    };
}

std::optional<MIDINotePreview> MIDINotePreview::fromMapping(const QJsonObject &mapping, double offset)
{
    const QJsonValue start = mapping.value(QLatin1String("start"));
    const QJsonValue end = mapping.value(QLatin1String("end"));
    const QJsonValue pitch = mapping.value(QLatin1String("pitch"));
    const QJsonValue velocity = mapping.value(QLatin1String("velocity"));
    if (!start.isDouble() || !end.isDouble() || !pitch.isDouble() || !velocity.isDouble())
        return std::nullopt;

    MIDINotePreview note;
    const QJsonValue id = mapping.value(QLatin1String("id"));
    note.id = id.isString() ? id.toString() : newRecordUUIDString();
    note.start = start.toDouble() + offset;
    note.end = end.toDouble() + offset;
    // Fractions are cut toward zero, so 60.9 becomes 60; no limit to 0...127 is applied here.
    note.pitch = numeric::saturatingTruncateInt(pitch.toDouble());
    note.velocity = numeric::saturatingTruncateInt(velocity.toDouble());
    const QJsonValue status = mapping.value(QLatin1String("status"));
    note.annotationStatus = status.isString() ? status.toString() : QStringLiteral("prediction");
    note.pitchBends = PitchBendPoint::decode(mapping.value(QLatin1String("pitch_bends")));
    return note;
}

MIDINotePreview MIDINotePreview::cropped(double from, double to, double offset) const
{
    // A window of 2 to 5 on a note from 1 to 9, with offset 2, gives a note from 0 to 3 and the
    // curve between 0.125 and 0.5. A window that misses the note is not rejected: the start then
    // lands after the end.
    const double croppedStart = std::max(from, start);
    const double croppedEnd = std::min(to, end);
    const double length = end - start;
    MIDINotePreview copy = *this;
    copy.start = croppedStart - offset;
    copy.end = croppedEnd - offset;
    copy.pitchBends = PitchBendPoint::slice(pitchBends, (croppedStart - start) / length,
                                            (croppedEnd - start) / length);
    return copy;
}
