#pragma once

#include "platform/PCMBuffer.h"
#include "platform/PlatformError.h"

#include <QString>
#include <variant>

// Decodes the first audio stream of an audio or video file into float audio.
//
// The decoded frames, not the container's duration, give the length. Time 0
// is the first decoded frame's timestamp; a frame that starts more than 10 ms
// after the samples decoded so far is preceded by silence up to its
// timestamp, one that starts more than 10 ms before them loses its
// overlapping samples, and smaller differences are left alone. Decoder
// priming is trimmed where the stream says so; extra decoded frames are kept.
// More than two channels are mixed down to stereo.
namespace MediaDecoder {

enum ErrorCode : int {
    CannotOpen = 1,
    NoAudioStream = 2,
    // 3 is the resampler's
    DecodeFailed = 4,
};

using Result = std::variant<PCMBuffer, PlatformError>;

// At the stream's own rate when `sampleRate` is 0, else resampled to it.
Result decode(const QString &path, double sampleRate = 0);

} // namespace MediaDecoder
