/*
 * Converts a whole buffer between two whole-number rates with libswresample in two calls, one that
 * feeds all input and one that flushes the tail. Both write into the same preallocated planes,
 * which are trimmed at the end to the frames actually produced. Every failure returns the same
 * error.
 */
#include "platform/PCMResampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <memory>

namespace {

constexpr char errorDomain[] = "Scoreloom.MediaDecode";
constexpr int resamplerFailed = 3;

struct SwrFree {
    void operator()(SwrContext *context) const { swr_free(&context); }
};

PlatformError failure()
{
    return PlatformError{errorDomain, resamplerFailed, QStringLiteral("The audio could not be resampled.")};
}

} // namespace

PCMResampler::Result PCMResampler::resampled(const PCMBuffer &buffer, double sampleRate)
{
    const auto inputRate = static_cast<int>(std::lround(buffer.sampleRate));
    const auto outputRate = static_cast<int>(std::lround(sampleRate));
    // Rates are compared after rounding, so 44100.2 to 44100 is a plain copy that only takes the
    // new rate. A buffer without channels also passes here, whatever its rates.
    if (inputRate == outputRate || buffer.channels.empty()) {
        PCMBuffer same = buffer;
        same.sampleRate = sampleRate;
        return same;
    }
    if (inputRate <= 0 || outputRate <= 0)
        return failure();

    const auto channels = static_cast<int>(buffer.channels.size());
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    SwrContext *raw = nullptr;
    const int allocated = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLTP, outputRate, &layout,
                                              AV_SAMPLE_FMT_FLTP, inputRate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    std::unique_ptr<SwrContext, SwrFree> context(raw);
    if (allocated < 0 || swr_init(context.get()) < 0)
        return failure();

    const std::int64_t inputFrames = buffer.frames();
    // 1000 frames from 44100 to 48000 Hz come to 1088.4, rounded up to 1089, plus 64 spare frames.
    const std::int64_t capacity = av_rescale_rnd(inputFrames, outputRate, inputRate, AV_ROUND_UP) + 64;
    PCMBuffer output;
    output.sampleRate = sampleRate;
    output.channels.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(capacity)));
    std::vector<const std::uint8_t *> in;
    std::vector<std::uint8_t *> out;
    for (int c = 0; c < channels; ++c) {
        in.push_back(reinterpret_cast<const std::uint8_t *>(buffer.channels[static_cast<std::size_t>(c)].data()));
        out.push_back(reinterpret_cast<std::uint8_t *>(output.channels[static_cast<std::size_t>(c)].data()));
    }
    const int converted = swr_convert(context.get(), out.data(), static_cast<int>(capacity), in.data(),
                                      static_cast<int>(inputFrames));
    if (converted < 0)
        return failure();
    // Moves each plane pointer behind the converted frames, or the flush would overwrite them.
    for (auto &plane : out)
        plane += static_cast<std::size_t>(converted) * sizeof(float);
    // Null input asks for the samples still held in the filter; the room left is the capacity less
    // what is already written.
    const int flushed = swr_convert(context.get(), out.data(), static_cast<int>(capacity - converted), nullptr, 0);
    if (flushed < 0)
        return failure();
    for (auto &plane : output.channels)
        plane.resize(static_cast<std::size_t>(converted + flushed));
    return output;
}
