#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <vector>

// Audio files made at test time: a 32-bit float mono WAV written here, and
// other formats converted from it by the ffmpeg command-line tool.
namespace TestAudioFiles {

// A mono WAV of `frames` frames of silence with full-scale impulses at
// `impulses` (frame indices).
inline bool writeImpulseWAV(const QString &path, int sampleRate, std::int64_t frames,
                            const std::vector<std::int64_t> &impulses)
{
    std::vector<float> samples(static_cast<std::size_t>(frames), 0.0f);
    for (std::int64_t frame : impulses) {
        if (frame >= 0 && frame < frames)
            samples[static_cast<std::size_t>(frame)] = 1.0f;
    }
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
    QByteArray header;
    const auto u32 = [&](std::uint32_t v) {
        char bytes[4];
        qToLittleEndian(v, bytes);
        header.append(bytes, 4);
    };
    const auto u16 = [&](std::uint16_t v) {
        char bytes[2];
        qToLittleEndian(v, bytes);
        header.append(bytes, 2);
    };
    header.append("RIFF");
    u32(36 + dataBytes);
    header.append("WAVEfmt ");
    u32(16);
    u16(3); // IEEE float
    u16(1);
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate) * 4);
    u16(4);
    u16(32);
    header.append("data");
    u32(dataBytes);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(header);
    file.write(reinterpret_cast<const char *>(samples.data()), dataBytes);
    return file.error() == QFile::NoError;
}

// Runs ffmpeg on `input` with `arguments` before the output file.
inline bool convert(const QString &input, const QStringList &arguments, const QString &output)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-v", "error", "-y", "-i", input} + arguments + QStringList{output});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// The frame of the largest magnitude within `radius` frames of `around`.
inline std::int64_t peakNear(const std::vector<float> &samples, std::int64_t around, std::int64_t radius)
{
    std::int64_t best = -1;
    float bestValue = 0;
    for (std::int64_t i = std::max<std::int64_t>(0, around - radius);
         i <= around + radius && i < static_cast<std::int64_t>(samples.size()); ++i) {
        const float value = std::abs(samples[static_cast<std::size_t>(i)]);
        if (value > bestValue) {
            bestValue = value;
            best = i;
        }
    }
    return best;
}

} // namespace TestAudioFiles
