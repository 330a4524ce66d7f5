#pragma once

#include <QJsonObject>
#include <QList>
#include <optional>

// One analysis of the source audio: length, sample rate, waveform overview,
// tempo estimate and beat map. Immutable: a change builds a new snapshot.
struct AnalysisSnapshot {
    double duration = 0;       // seconds
    qint64 sampleRate = 0;     // Hz
    QList<double> peaks;       // levels evenly spaced from 0 s to duration
    double bpm = 0;
    double confidence = 0;     // the engine's confidence in bpm
    QList<double> beats;       // seconds, as given
    qint64 downbeatIndex = 0;  // index into beats of the first beat of bar 1
    QList<qint64> downbeatIndices;

    // Reads the "result" object of an "analyze" job. Absent when a required key
    // is missing or of the wrong type.
    static std::optional<AnalysisSnapshot> fromEventResult(const QJsonObject &result);

    // Keeps duration, sample rate and peaks of `old` and carries a new rhythm:
    // beats inside the audio, sorted and unique; each downbeat matched to the
    // first beat within 0.03 s. Never fails.
    static AnalysisSnapshot replacingRhythm(const AnalysisSnapshot &old, double bpm,
                                            const QList<double> &beats, const QList<double> &downbeats);
};

// Strict standard base64 (RFC 4648 alphabet, "=" padding, length a multiple of
// four, no other character); absent when the text is not exactly that.
std::optional<QByteArray> decodeStrictBase64(const QString &text);

// Little-endian unsigned 16-bit values scaled to 0...1; an odd last byte is ignored.
QList<double> unpackPeaksU16LE(const QByteArray &bytes);
