"""Note ends placed where the string is damped.

A piano note rings on after the note model stops hearing it clearly, and the
model's frames linger a little into the release; the damper, when the key or
the pedal comes up, is the steepest fall of the note's partials. Each note's
end is moved to that fall, searched from shortly after its start to a while
past the model's end (never into the next note of the same pitch), when the
fall is steep enough to be a damper rather than the ring's own decay.
"""

import numpy as np
import scipy.fft

WINDOW = 2048
HOP = 256
HARMONICS = 3
SLOPE_FRAMES = 3
SEARCH_PAST_SECONDS = 0.5
MIN_SECONDS = 0.06
DAMPER_DROP_DB = 4.0  # over 2 * SLOPE_FRAMES hops
FALL_SHARE = 0.5
# Notes are searched a stretch at a time, so that the spectrogram held in
# memory covers a stretch, not the whole range.
STRETCH_SECONDS = 30.0


def partial_levels(samples, first, last):
    """Power spectrogram of frames [first, last), frame f centred on sample
    f * HOP. SAMPLES is read by slices (an array or a SampleFile); samples
    outside it count as silence."""
    begin = first * HOP - WINDOW // 2
    end = (last - 1) * HOP + WINDOW // 2 + 1
    padded = np.zeros(max(0, end - begin), np.float32)
    found = samples[max(0, begin):max(0, end)]
    offset = max(0, -begin)
    padded[offset:offset + len(found)] = found
    frames = np.lib.stride_tricks.sliding_window_view(padded, WINDOW)[::HOP][:last - first]
    window = np.hanning(WINDOW).astype(np.float32)
    power = np.empty((len(frames), WINDOW // 2 + 1), dtype=np.float32)
    for block_start in range(0, len(frames), 2048):
        block = scipy.fft.rfft(frames[block_start:block_start + 2048] * window, axis=1, workers=-1)
        power[block_start:block_start + 2048] = block.real ** 2 + block.imag ** 2
    return power


def note_level(power, rate, pitch, first, last):
    """The dB level of a pitch's first partials over frames [first, last)."""
    frequency = 440.0 * 2.0 ** ((pitch - 69) / 12.0)
    total = np.zeros(last - first)
    for harmonic in range(1, HARMONICS + 1):
        centre = int(round(frequency * harmonic * WINDOW / rate))
        if centre + 1 >= power.shape[1]:
            break
        total += power[first:last, max(1, centre - 1):centre + 2].sum(axis=1)
    return 10.0 * np.log10(total + 1e-12)


def damped_ends(samples, rate, notes):
    """End times, one per note (dicts with "start", "end" and "pitch").
    SAMPLES is read by slices (an array or a SampleFile)."""
    if not notes:
        return []
    span = len(samples) / rate
    count = (len(samples) + WINDOW // 2) // HOP + 1
    # The start of the next note of the same pitch, for every note.
    following, latest = {}, {}
    for k in sorted(range(len(notes)), key=lambda k: notes[k]["start"], reverse=True):
        pitch = notes[k]["pitch"]
        following[k] = latest.get(pitch, span)
        latest[pitch] = notes[k]["start"]
    searches = {}
    for k, note in enumerate(notes):
        start, end = note["start"], min(note["end"], span)
        limit = min(following[k], end + SEARCH_PAST_SECONDS, span)
        first = int(np.ceil((start + MIN_SECONDS) * rate / HOP))
        last = min(count, int(limit * rate / HOP) + SLOPE_FRAMES + 1)
        searches[k] = (start, end, limit, first, last)

    ends = [0.0] * len(notes)
    order = sorted(range(len(notes)), key=lambda k: notes[k]["start"])
    stretch_frames = int(STRETCH_SECONDS * rate / HOP)
    i = 0
    while i < len(order):
        group_start = searches[order[i]][3]
        group = []
        while i < len(order) and searches[order[i]][3] < group_start + stretch_frames:
            group.append(order[i])
            i += 1
        low = max(0, min(searches[k][3] for k in group) - SLOPE_FRAMES)
        high = max(low + 1, max(searches[k][4] for k in group))
        power = partial_levels(samples, low, high)
        for k in group:
            ends[k] = damped_end(power, low, rate, notes[k]["pitch"], *searches[k])
    return ends


def damped_end(power, offset, rate, pitch, start, end, limit, first, last):
    """One note's end from the stretch's spectrogram, whose first frame is OFFSET."""
    if last - first <= 2 * SLOPE_FRAMES + 1:
        return max(start + MIN_SECONDS, min(end, limit))
    level = note_level(power, rate, pitch, first - SLOPE_FRAMES - offset, last - offset)
    drop = level[2 * SLOPE_FRAMES:] - level[:-2 * SLOPE_FRAMES]
    steepest = int(np.argmin(drop))
    if drop[steepest] <= -DAMPER_DROP_DB:
        # The key comes up where the fall begins.
        begin = steepest
        while begin > 0 and drop[begin - 1] <= FALL_SHARE * drop[steepest]:
            begin -= 1
        return min(limit, (first + begin) * HOP / rate)
    return min(end, limit)
