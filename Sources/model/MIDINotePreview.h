#pragma once

#include "model/PitchBendPoint.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One transcribed or edited note on the time axis of the source audio.
struct MIDINotePreview {
    QString id;    // identity across edits, undo, selection and saved files
    double start = 0; // seconds
    double end = 0;   // seconds; consumers expect end > start
    int pitch = 60;
    int velocity = 100;
    QString annotationStatus = QStringLiteral("prediction");
    QList<PitchBendPoint> pitchBends;

    bool operator==(const MIDINotePreview &) const = default;

    // A note with a new record UUID id (see newRecordUUIDString).
    static MIDINotePreview make(double start, double end, int pitch, int velocity,
                                QString annotationStatus = QStringLiteral("prediction"),
                                QList<PitchBendPoint> pitchBends = {});

    // The dictionary form: "id", "start", "end", "pitch", "velocity", "status"
    // and "pitch_bends" (always present, possibly empty).
    QJsonObject mapping() const;

    // Reads the dictionary form, adding `offset` to start and end. Absent when
    // "start", "end", "pitch" or "velocity" is missing or not a number.
    static std::optional<MIDINotePreview> fromMapping(const QJsonObject &mapping, double offset = 0);

    // A copy cut to the window [from, to], shifted earlier by `offset`, with
    // its bend curve sliced to match. The id and the other fields are kept.
    MIDINotePreview cropped(double from, double to, double offset) const;
};
