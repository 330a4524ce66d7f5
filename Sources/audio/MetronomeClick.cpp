/*
 * Synthesises the click sample by sample into a shared, read-only mono buffer.
 */
#include "audio/MetronomeClick.h"

#include <cmath>
#include <numbers>

std::shared_ptr<const PCMBuffer> MetronomeClick::makeMetronomeBuffer(double frequency, bool)
{
    auto buffer = std::make_shared<PCMBuffer>();
    buffer->sampleRate = sampleRate;
    std::vector<float> samples(frames);
    for (int n = 0; n < frames; ++n) {
        const double t = n / sampleRate;
        // The overtone lies slightly above the octave, at 1454.4 Hz for 720 Hz. The weights add up
        // to 1, so no sample exceeds 0.68; the outer decay is down to about 5% by the last frame.
        const double tone = 0.78 * std::sin(2 * std::numbers::pi * frequency * t)
                            + 0.22 * std::exp(-310 * t) * std::sin(2 * std::numbers::pi * 2.02 * frequency * t);
        samples[static_cast<std::size_t>(n)] = static_cast<float>(0.68 * std::exp(-170 * t) * tone);
    }
    buffer->channels.push_back(std::move(samples));
    return buffer;
}
