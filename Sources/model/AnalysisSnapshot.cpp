/*
 * Builds snapshots in two ways: from the JSON result of an analysis job, or from an existing
 * snapshot given a new rhythm. Reading takes the waveform levels from a packed base64 string if
 * that decodes, else from a plain number array. Both ways fill the beats before the downbeat
 * indices, because the indices are positions in the finished beat list.
 */
#include "model/AnalysisSnapshot.h"

#include "model/JSONReading.h"
#include "model/NumericConversion.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {

bool isBase64AlphabetCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
           || c == u'/';
}

// Needs at least one beat, since the search starts from the first. The earlier beat wins a tie:
// with beats 1.0 and 2.0, a time of 1.5 gives index 0.
qint64 nearestBeatIndex(const QList<double> &beats, double time)
{
    qint64 best = 0;
    double bestDistance = std::abs(beats.first() - time);
    for (qint64 i = 1; i < beats.size(); ++i) {
        const double distance = std::abs(beats[i] - time);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<QList<double>> packedPeaks(const QJsonObject &result)
{
    if (result.value(QLatin1String("peak_encoding")) != QJsonValue(QStringLiteral("u16le-base64")))
        return std::nullopt;
    const QJsonValue packed = result.value(QLatin1String("peaks_u16le"));
    if (!packed.isString())
        return std::nullopt;
    const std::optional<QByteArray> bytes = decodeStrictBase64(packed.toString());
    if (!bytes)
        return std::nullopt;
    return unpackPeaksU16LE(*bytes);
}

} // namespace

std::optional<QByteArray> decodeStrictBase64(const QString &text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    if (text.endsWith(QLatin1String("==")))
        padding = 2;
    else if (text.endsWith(QLatin1Char('=')))
        padding = 1;
    const qsizetype body = text.size() - padding;
    // Rejects "=" anywhere but in the final padding: "A===" counts two padding characters, and the
    // "A=" that is left fails here. Characters that toLatin1 could not represent stop here too.
    for (qsizetype i = 0; i < body; ++i) {
        if (!isBase64AlphabetCharacter(text.at(i).unicode()))
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding
                                                                             | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

QList<double> unpackPeaksU16LE(const QByteArray &bytes)
{
    QList<double> peaks;
    peaks.reserve(bytes.size() / 2);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first: 0x00 0x80 gives 32768, about 0.5. Read as signed, 0x80 would
        // spread its sign into the upper bits.
        const unsigned value = unsigned(data[i]) | (unsigned(data[i + 1]) << 8);
        peaks.append(value / 65535.0);
    }
    return peaks;
}

std::optional<AnalysisSnapshot> AnalysisSnapshot::fromEventResult(const QJsonObject &result)
{
    const auto duration = json::number(result.value(QLatin1String("duration")));
    const auto sampleRate = json::number(result.value(QLatin1String("sample_rate")));
    const auto bpm = json::number(result.value(QLatin1String("bpm")));
    const auto confidence = json::number(result.value(QLatin1String("confidence")));
    const auto beats = json::numberArray(result.value(QLatin1String("beats")));
    if (!duration || !sampleRate || !bpm || !confidence || !beats)
        return std::nullopt;

    std::optional<QList<double>> peaks = packedPeaks(result);
    if (!peaks)
        peaks = json::numberArray(result.value(QLatin1String("peaks")));
    if (!peaks)
        return std::nullopt;

    AnalysisSnapshot snapshot;
    snapshot.duration = *duration;
    snapshot.sampleRate = numeric::saturatingTruncate(*sampleRate);
    snapshot.peaks = std::move(*peaks);
    snapshot.bpm = *bpm;
    snapshot.confidence = *confidence;
    snapshot.beats = *beats;
    snapshot.downbeatIndex = numeric::saturatingTruncate(
        json::number(result.value(QLatin1String("downbeat_index"))).value_or(0));
    const QList<double> downbeats = json::numberArray(result.value(QLatin1String("downbeats"))).value_or(QList<double>{});
    // nearestBeatIndex cannot take an empty list. A downbeat gets an index however far away its
    // nearest beat lies, and two downbeats may share one.
    if (!snapshot.beats.isEmpty()) {
        snapshot.downbeatIndices.reserve(downbeats.size());
        for (double downbeat : downbeats)
            snapshot.downbeatIndices.append(nearestBeatIndex(snapshot.beats, downbeat));
    }
    return snapshot;
}

AnalysisSnapshot AnalysisSnapshot::replacingRhythm(const AnalysisSnapshot &old, double bpm,
                                                   const QList<double> &beats, const QList<double> &downbeats)
{
    AnalysisSnapshot snapshot;
    snapshot.duration = old.duration;
    snapshot.sampleRate = old.sampleRate;
    snapshot.peaks = old.peaks;
    snapshot.confidence = 0;
    // A tempo that is not finite and positive gives way to the old one, raised to at least 60: an
    // old 92 stays, an old 45 becomes 60.
    if (std::isfinite(bpm) && bpm > 0)
        snapshot.bpm = bpm;
    else
        snapshot.bpm = old.bpm > 60 ? old.bpm : 60;

    // A beat that is not a number fails these comparisons and is dropped; left in, it would break
    // the ordering that the sort needs.
    for (double beat : beats) {
        if (beat >= 0 && beat <= old.duration)
            snapshot.beats.append(beat);
    }
    // std::unique removes only neighbouring equals, so the sort has to come first.
    std::sort(snapshot.beats.begin(), snapshot.beats.end());
    snapshot.beats.erase(std::unique(snapshot.beats.begin(), snapshot.beats.end()), snapshot.beats.end());

    // The first beat in range wins, even if a later one is nearer: with beats 1.00 and 1.02, a
    // downbeat at 1.025 gives index 0. A downbeat with no beat in range is left out.
    for (double downbeat : downbeats) {
        for (qint64 i = 0; i < snapshot.beats.size(); ++i) {
            if (std::abs(snapshot.beats[i] - downbeat) < 0.03) {
                snapshot.downbeatIndices.append(i);
                break;
            }
        }
    }
    snapshot.downbeatIndex = snapshot.downbeatIndices.isEmpty() ? 0 : snapshot.downbeatIndices.first();
    return snapshot;
}
