#pragma once

#include "platform/PCMBuffer.h"
#include "platform/PlatformError.h"

#include <variant>

// Changes the sample rate of a whole buffer. The input is fed in one pass and
// the resampler flushed, so its filter delay is compensated: a frame at time t
// in the input lies at time t in the output, and the output holds
// round(frames × rate / input rate) frames.
namespace PCMResampler {

using Result = std::variant<PCMBuffer, PlatformError>;

Result resampled(const PCMBuffer &buffer, double sampleRate);

} // namespace PCMResampler
