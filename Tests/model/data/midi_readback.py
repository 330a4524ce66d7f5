"""Reads a Standard MIDI File with mido and prints what the writer's tests compare, as JSON.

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
    }
    # Ticks from the track itself, seconds from mido's own tempo-aware playback order.
    tick = 0
    seconds = 0.0
    sounding = {}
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
            sounding.setdefault((raw.channel, raw.note), []).append((tick, seconds, raw.velocity))
        elif raw.type in ("note_off", "note_on"):
            started = sounding.get((raw.channel, raw.note))
            if not started:
                summary["stray_note_offs"] += 1
                continue
            on_tick, on_seconds, velocity = started.pop(0)
            summary["notes"].append([raw.channel, raw.note, velocity, on_tick, tick, on_seconds, seconds])
        elif raw.type == "control_change" and raw.control == 64:
            summary["pedal"].append([tick, raw.channel, raw.value])
        elif raw.type == "pitchwheel":
            summary["pitchwheels"] += 1
    summary["hanging_notes"] = sum(len(v) for v in sounding.values())
    summary["notes"].sort(key=lambda n: (n[5], n[1]))
    print(json.dumps(summary))


if __name__ == "__main__":
    main(sys.argv[1])
