"""Reference figure for bench_model_midiwriter: mido building and saving the same
100,000 bent notes (bend range set-up, eight bends, note on and off each) and the
2,000-beat tempo map. Run with Debian's Python: /usr/bin/python3 bench/mido_midiwriter_reference.py"""
import math
import os
import tempfile
import time

import mido


def build():
    beats = [0.2]
    for i in range(1, 2000):
        beats.append(beats[-1] + 0.5 + 0.02 * math.sin(i * 0.05))

    def tick(t):
        if t <= beats[0]:
            return max(0, round(((t - beats[0]) / (beats[1] - beats[0]) + 1) * 480))
        lo, hi = 0, len(beats) - 1
        if t >= beats[hi]:
            return round(((t - beats[hi]) / (beats[hi] - beats[hi - 1]) + hi + 1) * 480)
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if beats[mid] <= t:
                lo = mid
            else:
                hi = mid
        return round((lo + 1 + (t - beats[lo]) / (beats[lo + 1] - beats[lo])) * 480)

    events = [(0, 0, mido.MetaMessage("set_tempo", tempo=500000)),
              (0, 0, mido.MetaMessage("time_signature", numerator=4, denominator=4)),
              (0, 1, mido.MetaMessage("track_name", name="SCORELOOM Edited MIDI"))]
    for i in range(len(beats) - 1):
        events.append(((i + 1) * 480, 0, mido.MetaMessage("set_tempo", tempo=round((beats[i + 1] - beats[i]) * 1e6))))
    for i in range(100000):
        start, end = i * 0.01, i * 0.01 + 0.1
        channel = [0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15][i % 11]
        on, off = tick(start), tick(end)
        for control, value in ((101, 0), (100, 0), (6, 2), (38, 0), (101, 127), (100, 127)):
            events.append((on, 4, mido.Message("control_change", channel=channel, control=control, value=value)))
        for p in range(8):
            pitch = max(-8192, min(8191, round(math.sin(i + p) * 1.5 / 2 * 8192)))
            events.append((tick(start + p / 8 * 0.1), 5, mido.Message("pitchwheel", channel=channel, pitch=pitch)))
        events.append((on, 6, mido.Message("note_on", channel=channel, note=40 + i % 40, velocity=30 + i % 90)))
        events.append((max(off, on + 1), 2, mido.Message("note_off", channel=channel, note=40 + i % 40)))
        events.append((max(off, on + 1), 3, mido.Message("pitchwheel", channel=channel, pitch=0)))
    events.sort(key=lambda e: (e[0], e[1]))
    track = mido.MidiTrack()
    previous = 0
    for at, _, message in events:
        track.append(message.copy(time=at - previous))
        previous = at
    midi = mido.MidiFile(type=0, ticks_per_beat=480)
    midi.tracks.append(track)
    return midi


def main():
    began = time.perf_counter()
    midi = build()
    with tempfile.TemporaryDirectory() as folder:
        midi.save(os.path.join(folder, "reference.mid"))
    print(f"mido: {time.perf_counter() - began:.2f} s for 100,000 bent notes on a 2,000-beat tempo map")


if __name__ == "__main__":
    main()
