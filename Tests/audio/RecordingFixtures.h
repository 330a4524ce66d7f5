/*
 * Supplies recording tests with made-up input devices and with the contents of a written audio
 * file, held in memory so that layout and samples can be compared directly.
 */
#pragma once

#include "platform/AudioInputDevice.h"

#include <QString>
#include <sndfile.h>
#include <vector>

// An input device named `name` (its id as well) with channels "Input 1"…
inline AudioInputDevice inputDevice(const QString &name, int channels)
{
    AudioInputDevice made;
    made.uid = name;
    made.name = name;
    for (int k = 1; k <= channels; ++k)
        made.channelNames.append(QStringLiteral("Input %1").arg(k));
    return made;
}

// A take file as libsndfile reads it back: its layout and interleaved samples.
struct RecordedTake {
    bool opened = false;
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;

    // The zero check avoids a division by zero for a take that could not be opened.
    std::size_t frames() const { return channels ? samples.size() / std::size_t(channels) : 0; }
    // Indices are not checked. In a stereo take, frame 3 of channel 1 is samples[7].
    float at(std::size_t frame, int channel) const { return samples[frame * std::size_t(channels) + std::size_t(channel)]; }

    static RecordedTake read(const QString &path)
    {
        RecordedTake take;
        // libsndfile expects the format field to be zero when it opens a file for reading.
        SF_INFO info{};
        SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
        if (!file)
            return take;
        take.opened = true;
        take.format = info.format;
        take.channels = info.channels;
        take.sampleRate = info.samplerate;
        take.samples.resize(std::size_t(info.frames) * std::size_t(info.channels));
        // Trims the buffer to the frames really read: if 100 stereo frames are announced and 90
        // arrive, 200 samples shrink to 180.
        take.samples.resize(std::size_t(sf_readf_float(file, take.samples.data(), info.frames)) * std::size_t(info.channels));
        sf_close(file);
        return take;
    }
};
