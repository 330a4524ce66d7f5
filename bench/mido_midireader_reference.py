"""Reference figure for bench_model_midireader: mido reading the same two files
of 100,000 notes (plain, and bent) into notes in seconds with their bend
curves, and the comparison of its notes with what our reader made of them.
Make the files with `bench_model_midireader --write-files DIR`, then run with
Debian's Python: /usr/bin/python3 bench/mido_midireader_reference.py DIR"""
import bisect
import csv
import os
import sys
import time

import mido

TOLERANCE = 1e-6


def read_notes(path):
    """Notes as (start, end, pitch, velocity, bend point count), by start then pitch."""
    midi = mido.MidiFile(path)
    now = 0.0
    sounding = {}
    notes = []
    curves = [[] for _ in range(16)]  # (time, semitones) after each change
    state = [{"msb": 127, "lsb": 127, "range": 2, "cents": 0, "bend": 0} for _ in range(16)]
    for message in midi:
        now += message.time
        if message.type == "note_on" and message.velocity > 0:
            sounding.setdefault((message.channel, message.note), []).append((now, message.velocity))
        elif message.type in ("note_off", "note_on"):
            started = sounding.get((message.channel, message.note))
            if started:
                start, velocity = started.pop(0)
                notes.append([start, max(now, start + 0.001), message.note, velocity, message.channel])
        elif message.type in ("pitchwheel", "control_change"):
            channel = state[message.channel]
            changed = False
            if message.type == "pitchwheel":
                channel["bend"], changed = message.pitch, True
            elif message.control == 101:
                channel["msb"] = message.value
            elif message.control == 100:
                channel["lsb"] = message.value
            elif message.control in (6, 38) and channel["msb"] == 0 and channel["lsb"] == 0:
                channel["range" if message.control == 6 else "cents"], changed = message.value, True
            elif message.control == 121:
                channel["bend"], changed = 0, True
            if changed:
                semitones = (channel["cents"] / 100 + channel["range"]) * channel["bend"] / 8192
                curves[message.channel].append((now, semitones))
    times = [[t for t, _ in curve] for curve in curves]
    result = []
    for start, end, pitch, velocity, channel in notes:
        curve, at = curves[channel], times[channel]
        first = bisect.bisect_right(at, start + TOLERANCE)
        last = bisect.bisect_left(at, end - TOLERANCE)
        values = [curve[first - 1][1] if first else 0] + [v for _, v in curve[first:max(first, last)]]
        bent = any(abs(v) > TOLERANCE for v in values)
        result.append((start, end, pitch, velocity, len(values) if bent else 0))
    result.sort(key=lambda n: (n[0], n[2]))
    return result


def main():
    folder = sys.argv[1]
    for name in ("plain", "bent"):
        path = os.path.join(folder, name + ".mid")
        began = time.perf_counter()
        notes = read_notes(path)
        seconds = time.perf_counter() - began
        with open(os.path.join(folder, name + ".csv")) as ours_file:
            ours = [(float(s), float(e), int(p), int(v), int(b)) for s, e, p, v, b in csv.reader(ours_file)]
        same = len(ours) == len(notes) and all(
            abs(a[0] - b[0]) < 2e-6 and abs(a[1] - b[1]) < 2e-6 and a[2:] == b[2:] for a, b in zip(ours, notes))
        print(f"mido: {seconds:.2f} s for {len(notes):,} {name} notes; same notes as ours: {same}")


if __name__ == "__main__":
    main()
