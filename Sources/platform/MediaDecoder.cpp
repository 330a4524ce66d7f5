/*
 * Opens a file with libavformat, decodes its best audio stream packet by packet and gathers the
 * frames in a FramePlacer, which converts them to planar float and lines them up by timestamp.
 * decode() drains the decoder after each packet, so its output is empty before the next send; a
 * final null packet releases the frames it still holds. The finished buffer leaves the placer by
 * move and is resampled only if a rate was asked for. Owners with custom deleters free the libav
 * objects on every early return.
 */
#include "platform/MediaDecoder.h"

#include "platform/PCMResampler.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr char errorDomain[] = "Scoreloom.MediaDecode";
constexpr double placementTolerance = 0.010; // seconds

PlatformError error(MediaDecoder::ErrorCode code, const QString &message)
{
    return PlatformError{errorDomain, code, message};
}

// The libav free functions take the pointer's address to null it, which here only touches the
// deleter's own parameter.
struct FormatClose {
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecFree {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct SwrFree {
    void operator()(SwrContext *context) const { swr_free(&context); }
};

// Turns each decoded frame into planar float at the stream's rate and places
// it on the timeline of the samples written so far.
class FramePlacer {
public:
    // The tolerance is kept in frames: 0.010 s at 48000 Hz is 480.
    FramePlacer(int channels, int sampleRate, AVRational timeBase)
        : channels_(channels), sampleRate_(sampleRate), timeBase_(timeBase),
          tolerance_(std::llround(placementTolerance * sampleRate))
    {
        buffer_.sampleRate = sampleRate;
        buffer_.channels.assign(static_cast<std::size_t>(channels), {});
    }
    ~FramePlacer() { av_channel_layout_uninit(&inputLayout_); }
    FramePlacer(const FramePlacer &) = delete;
    FramePlacer &operator=(const FramePlacer &) = delete;

    // False means the conversion failed; an empty frame is skipped as success.
    bool add(const AVFrame &frame)
    {
        if (frame.nb_samples <= 0)
            return true;
        if (!convert(frame))
            return false;
        std::int64_t skip = 0;
        const std::int64_t timestamp = frame.best_effort_timestamp;
        // A frame without a timestamp is appended directly after the samples so far.
        if (timestamp != AV_NOPTS_VALUE) {
            // Brings the timestamp into frames: 500 in a 1/1000 time base is 24000 at 48000 Hz.
            const std::int64_t at = av_rescale_q(timestamp, timeBase_, AVRational{1, sampleRate_});
            if (!origin_)
                origin_ = at;
            const std::int64_t expected = buffer_.frames();
            const std::int64_t placed = at - *origin_;
            // With 48000 frames written and a frame placed at 50000, the planes grow by 2000
            // zeros.
            if (placed - expected > tolerance_) {
                for (auto &plane : buffer_.channels)
                    plane.resize(static_cast<std::size_t>(placed), 0.0f);
            } else if (expected - placed > tolerance_) {
                // With 48000 written and a frame of 1024 samples placed at 47000, the first 1000
                // are dropped. The cap at converted_ makes a wholly covered frame add nothing
                // rather than read past its end.
                skip = std::min<std::int64_t>(expected - placed, converted_);
            }
        }
        for (int c = 0; c < channels_; ++c) {
            const float *samples = planes_[static_cast<std::size_t>(c)].data();
            buffer_.channels[static_cast<std::size_t>(c)].insert(buffer_.channels[static_cast<std::size_t>(c)].end(),
                                                                  samples + skip, samples + converted_);
        }
        return true;
    }

    // Empties the placer, so it comes after the last add().
    PCMBuffer take() { return std::move(buffer_); }

private:
    bool convert(const AVFrame &frame)
    {
        // The converter is reused from frame to frame and rebuilt when the sample format or
        // channel layout changes.
        if (!converter_ || frame.format != inputFormat_ || av_channel_layout_compare(&frame.ch_layout, &inputLayout_)
            || frame.sample_rate != inputRate_) {
            AVChannelLayout output;
            av_channel_layout_default(&output, channels_);
            SwrContext *raw = nullptr;
            const int allocated = swr_alloc_set_opts2(&raw, &output, AV_SAMPLE_FMT_FLTP, sampleRate_,
                                                      const_cast<AVChannelLayout *>(&frame.ch_layout),
                                                      static_cast<AVSampleFormat>(frame.format), sampleRate_, 0,
                                                      nullptr);
            av_channel_layout_uninit(&output);
            // Ownership is taken before the result is checked, so a failed setup is freed as well.
            converter_.reset(raw);
            if (allocated < 0 || swr_init(converter_.get()) < 0) {
                converter_.reset();
                return false;
            }
            inputFormat_ = frame.format;
            inputRate_ = frame.sample_rate;
            av_channel_layout_uninit(&inputLayout_);
            if (av_channel_layout_copy(&inputLayout_, &frame.ch_layout) < 0)
                return false;
        }
        planes_.resize(static_cast<std::size_t>(channels_));
        std::vector<std::uint8_t *> out;
        for (auto &plane : planes_) {
            // Both sides of the converter are given the same rate, so nb_samples is room enough.
            plane.resize(static_cast<std::size_t>(frame.nb_samples));
            out.push_back(reinterpret_cast<std::uint8_t *>(plane.data()));
        }
        // extended_data reaches every plane, even of planar frames with more than eight channels.
        converted_ = swr_convert(converter_.get(), out.data(), frame.nb_samples,
                                 const_cast<const std::uint8_t **>(frame.extended_data), frame.nb_samples);
        return converted_ >= 0;
    }

    int channels_;
    int sampleRate_;
    AVRational timeBase_;
    std::int64_t tolerance_;
    // Timeline zero, in frames; unset until a timestamp arrives.
    std::optional<std::int64_t> origin_;
    PCMBuffer buffer_;
    std::unique_ptr<SwrContext, SwrFree> converter_;
    int inputFormat_ = -1;
    int inputRate_ = 0;
    AVChannelLayout inputLayout_{};
    std::vector<std::vector<float>> planes_;
    // Samples per channel from the last convert(); negative when swr_convert fails.
    int converted_ = 0;
};

} // namespace

MediaDecoder::Result MediaDecoder::decode(const QString &path, double sampleRate)
{
    const QString unreadable = QStringLiteral("The audio file could not be read: ") + path;
    AVFormatContext *rawFormat = nullptr;
    if (avformat_open_input(&rawFormat, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return error(CannotOpen, unreadable);
    // avformat_open_input frees the context itself on failure, so it is owned only from here.
    std::unique_ptr<AVFormatContext, FormatClose> format(rawFormat);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return error(CannotOpen, unreadable);

    const AVCodec *codec = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex < 0 || !codec)
        return error(NoAudioStream, QStringLiteral("The file has no audio stream: ") + path);
    const AVStream *stream = format->streams[streamIndex];

    std::unique_ptr<AVCodecContext, CodecFree> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return error(DecodeFailed, unreadable);
    // Both values go into the placer's buffers and timestamp arithmetic, so zero is refused first.
    if (decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0)
        return error(DecodeFailed, unreadable);

    // Mono stays mono; six channels become two.
    const int channels = std::min(decoder->ch_layout.nb_channels, 2);
    FramePlacer placer(channels, decoder->sample_rate, stream->time_base);
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!packet || !frame)
        return error(DecodeFailed, unreadable);

    const auto drain = [&]() -> bool {
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            // EAGAIN asks for another packet and EOF ends the flush; neither is an error.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            const bool placed = placer.add(*frame);
            av_frame_unref(frame.get());
            if (!placed)
                return false;
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            if (avcodec_send_packet(decoder.get(), packet.get()) < 0) {
                av_packet_unref(packet.get());
                return error(DecodeFailed, unreadable);
            }
        }
        // Every packet is released, those of other streams included, before the next read reuses
        // it.
        av_packet_unref(packet.get());
        if (!drain())
            return error(DecodeFailed, unreadable);
    }
    avcodec_send_packet(decoder.get(), nullptr);
    if (!drain())
        return error(DecodeFailed, unreadable);

    PCMBuffer decoded = placer.take();
    // A resampler error travels out unchanged in the same variant type.
    if (sampleRate > 0)
        return PCMResampler::resampled(decoded, sampleRate);
    return decoded;
}
