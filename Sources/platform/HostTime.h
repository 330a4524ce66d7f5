#pragma once

#include <cmath>
#include <cstdint>

// The host clock of the audio layer counts nanoseconds. Render cycles derive
// their host time from the sample counter, so MIDI offsets and audio frames
// are measured on one clock.
namespace HostTime {

inline constexpr double ticksPerSecond = 1e9;

// Seconds as a host-time duration, rounded with halves away from zero;
// negative durations count as zero.
inline std::uint64_t fromSeconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    return static_cast<std::uint64_t>(std::llround(seconds * ticksPerSecond));
}

inline double toSeconds(std::uint64_t ticks) { return static_cast<double>(ticks) / ticksPerSecond; }

// The host time at which frame `frame` of a clock started at `epoch` sounds.
inline std::uint64_t ofFrame(std::uint64_t epoch, std::int64_t frame, double sampleRate)
{
    return epoch + static_cast<std::uint64_t>(std::llround(static_cast<double>(frame) * ticksPerSecond / sampleRate));
}

// The frame, relative to a cycle that starts at host time `cycleStart`, at
// which host time `due` falls, rounded with halves away from zero.
inline std::int64_t framesAfter(std::uint64_t cycleStart, std::uint64_t due, double sampleRate)
{
    if (due <= cycleStart)
        return 0;
    return std::llround(toSeconds(due - cycleStart) * sampleRate);
}

} // namespace HostTime
