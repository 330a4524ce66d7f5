"""Reads a Standard MIDI File with mido and prints what the writer's tests compare, as JSON.

Besides the notes it counts what a player would get wrong: a note on for a key still sounding on its
channel, a voice that begins on a channel still bent, and channels left bent at the end.

Exits with a non-zero status (and mido's message on standard error) when mido refuses the file.
"""
import json
import sys

import mido


def main(path):
    midi = mido.MidiFile(path)
    summary = {
        "type": midi.type,
        "ticks_per_beat": midi.ticks_per_beat,
        "tracks": len(midi.tracks),
        "track_names": [],
        "tempos": [],
        "time_signatures": [],
        "notes": [],
        "pedal": [],
        "pitchwheels": 0,
        "stray_note_offs": 0,
        "hanging_notes": 0,
        "retriggered_notes": 0,
        "bent_note_ons": 0,
        "bent_channels_at_end": 0,
    }
    # Ticks from the track itself, seconds from mido's own tempo-aware playback order.
    tick = 0
    seconds = 0.0
    sounding = {}
    wheel = {}
    announcing = {}
    for raw, timed in zip(midi.tracks[0], midi):
        tick += raw.time
        seconds += timed.time
        if raw.type == "track_name":
            summary["track_names"].append(raw.name)
        elif raw.type == "set_tempo":
            summary["tempos"].append([tick, raw.tempo])
        elif raw.type == "time_signature":
            summary["time_signatures"].append(
                [tick, raw.numerator, raw.denominator, raw.clocks_per_click, raw.notated_32nd_notes_per_beat])
        elif raw.type == "note_on" and raw.velocity > 0:
            if sounding.get((raw.channel, raw.note)):
                summary["retriggered_notes"] += 1
            # A bent voice announces itself with its bend range and may bend before its note on.
            if not announcing.pop(raw.channel, False) and wheel.get(raw.channel, 0) != 0:
                summary["bent_note_ons"] += 1
            sounding.setdefault((raw.channel, raw.note), []).append((tick, seconds, raw.velocity))
        elif raw.type in ("note_off", "note_on"):
            started = sounding.get((raw.channel, raw.note))
            if not started:
                summary["stray_note_offs"] += 1
                continue
            on_tick, on_seconds, velocity = started.pop(0)
            summary["notes"].append([raw.channel, raw.note, velocity, on_tick, tick, on_seconds, seconds])
        elif raw.type == "control_change" and raw.control == 101 and raw.value == 0:
            if wheel.get(raw.channel, 0) != 0:
                summary["bent_note_ons"] += 1
            announcing[raw.channel] = True
        elif raw.type == "control_change" and raw.control == 64:
            summary["pedal"].append([tick, raw.channel, raw.value])
        elif raw.type == "pitchwheel":
            summary["pitchwheels"] += 1
            wheel[raw.channel] = raw.pitch
    summary["bent_channels_at_end"] = sum(1 for value in wheel.values() if value != 0)
    summary["hanging_notes"] = sum(len(v) for v in sounding.values())
    summary["notes"].sort(key=lambda n: (n[5], n[1]))
    print(json.dumps(summary))


if __name__ == "__main__":
    main(sys.argv[1])
