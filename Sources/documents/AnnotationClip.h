#pragma once

#include "model/BeatMapState.h"
#include "model/MIDINotePreview.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <optional>

// The notes and the beat annotation of one review clip, between the clip's
// dictionary and the editors. Writing them back keeps every key of a note or
// rhythm object that the editors do not own.
namespace AnnotationClip {

// The clip's "annotations" in file order. Anything but an array of objects
// gives no notes; a note without a numeric "start", "end" or "pitch" is
// dropped. Defaults: a new id, velocity 96, status "prediction". Bend curves
// are read as the note's dictionary form has them.
QList<MIDINotePreview> notes(const QJsonValue &annotations);

// `annotations` with a new id in every object that has no string "id", so
// that a note keeps its other keys when it is written back; anything but an
// array is returned as it is.
QJsonValue identified(const QJsonValue &annotations);

// `notes` in their dictionary form, in list order, each over the keys of the
// object in `previous` with the same id.
QJsonArray annotations(const QList<MIDINotePreview> &notes, const QJsonValue &previous);

// The clip's beat annotation as a beat map over the clip: none without a
// "rhythm_annotation" object holding numeric "beat_times". The trim runs from
// 0 to the clip's length ("end" − "start", at least 0; "start" defaults to 0
// and "end" to "start" + 20); the meter defaults to 4/4.
std::optional<BeatMapState> rhythm(const QJsonObject &clip);

// `map` as a rhythm object over the keys of `previous`: "beat_times",
// "downbeat_indices" (ascending), "downbeat_times" (of the indices that name
// a beat), "meter_numerator" and "meter_denominator".
QJsonObject rhythmAnnotation(const BeatMapState &map, const QJsonValue &previous);

} // namespace AnnotationClip
