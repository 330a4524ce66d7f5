/*
 * Mixes scheduled buffer segments into the left and right channels of a render cycle. The main
 * thread publishes or clears a whole schedule through the slot, and the render thread acquires the
 * current one each cycle and walks it from a cursor that skips finished segments.
 */
#include "platform/ScheduledBufferPlayer.h"

#include "platform/HostTime.h"

#include <algorithm>

void ScheduledBufferPlayer::play(std::vector<Segment> segments)
{
    slot_.publish(std::make_unique<const Schedule>(Schedule{std::move(segments)}));
    playing_ = true;
}

void ScheduledBufferPlayer::stop()
{
    slot_.clear();
    playing_ = false;
}

namespace {

// The frame of the sample counter at which host time `hostTime` falls.
std::int64_t frameOnCounter(const RenderCycle &cycle, std::uint64_t hostTime)
{
    // The host times are unsigned, so the earlier one is passed first and the sign is applied
    // here. At 48000 Hz, a time 10 ms before the cycle gives sampleTime - 480.
    if (hostTime >= cycle.hostTime)
        return cycle.sampleTime + HostTime::framesAfter(cycle.hostTime, hostTime, cycle.sampleRate);
    return cycle.sampleTime - HostTime::framesAfter(hostTime, cycle.hostTime, cycle.sampleRate);
}

} // namespace

void ScheduledBufferPlayer::render(const RenderCycle &cycle, float *left, float *right)
{
    const auto &entry = slot_.acquire();
    // A new generation means another schedule, where the old cursor could skip segments not yet
    // played.
    if (entry.generation != cursorGeneration_) {
        cursorGeneration_ = entry.generation;
        cursor_ = 0;
    }
    if (!entry.value)
        return;
    const std::vector<Segment> &segments = entry.value->segments;
    const std::int64_t cycleEnd = cycle.sampleTime + cycle.frames;
    for (std::size_t i = cursor_; i < segments.size(); ++i) {
        const Segment &segment = segments[i];
        const std::int64_t start = frameOnCounter(cycle, segment.startHostTime);
        // Relies on the order by start time: no later segment can begin within this cycle either.
        if (start >= cycleEnd)
            break;
        // With sampleTime 1000, 512 frames, start 900 and frameCount 300, end is 1200: frames 1000
        // to 1199 are mixed into outputs 0 to 199, reading from firstFrame + 100.
        const std::int64_t end = start + segment.frameCount;
        if (end <= cycle.sampleTime) {
            // The cursor passes only an unbroken run of finished segments, so a long one still
            // sounding holds it back while shorter later ones are skipped here.
            if (i == cursor_)
                ++cursor_;
            continue;
        }
        const PCMBuffer &buffer = *segment.buffer;
        const std::int64_t from = std::max(start, cycle.sampleTime);
        const std::int64_t to = std::min(end, cycleEnd);
        const std::vector<float> &l = buffer.channels.front();
        // A mono buffer feeds both sides.
        const std::vector<float> &r = buffer.channels.size() > 1 ? buffer.channels[1] : l;
        const auto available = static_cast<std::int64_t>(l.size());
        for (std::int64_t frame = from; frame < to; ++frame) {
            const std::int64_t source = segment.firstFrame + (frame - start);
            // Frames outside the buffer add nothing, leaving what is already in the output.
            if (source < 0 || source >= available)
                continue;
            const auto out = static_cast<std::size_t>(frame - cycle.sampleTime);
            left[out] += l[static_cast<std::size_t>(source)];
            right[out] += r[static_cast<std::size_t>(source)];
        }
        if (end <= cycleEnd && i == cursor_)
            ++cursor_;
    }
}
