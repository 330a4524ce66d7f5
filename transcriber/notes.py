"""The "preview" operation: notes with velocities and pitch bends from the
Basic Pitch model, run by Node on the range of the source."""

import uuid

import numpy as np
from scipy import signal

from .note_ends import damped_ends
from .note_model import MODEL_RATE, decode_range, run_note_model
from .protocol import EngineError, optional_number, scaled_progress

FRAME_SECONDS = 256 / MODEL_RATE
VELOCITY_WINDOW = 2048
VELOCITY_FRAMES = (0, 256, 512)
VELOCITY_RANGE_DB = 40.0
BEND_FILTER_FRAMES = 5
BEND_MIN_FRAMES = 5


def requested_range(request):
    options = request.get("options")
    if not isinstance(options, dict):
        raise EngineError("The request has no range to transcribe.")
    start = optional_number(options, "trim_start", "range")
    end = optional_number(options, "trim_end", "range")
    if start is None or end is None:
        raise EngineError("The request has no range to transcribe.")
    if start < 0 or end <= start:
        raise EngineError("The range to transcribe is empty.")
    return start, end


# The velocity curve: velocity = scale * 127 * 10^(dB / range_db) + offset,
# dB being a note's level below the loudest notes of the range.
VELOCITY_CURVE = {"range_db": VELOCITY_RANGE_DB, "scale": 0.85, "offset": 8.0}


def note_levels(samples, notes):
    """Each note's level in dB below the loudest notes of the range: the
    strongest of the first three harmonics in the first 35 ms of the note.
    SAMPLES is read by slices (an array or a SampleFile)."""
    if not notes:
        return np.zeros(0)
    span = VELOCITY_WINDOW + max(VELOCITY_FRAMES)
    window = np.hanning(VELOCITY_WINDOW).astype(np.float32)
    bins = np.arange(VELOCITY_WINDOW // 2 + 1)
    levels = np.empty(len(notes))
    for i, note in enumerate(notes):
        begin = max(0, int(round(note["start"] * MODEL_RATE)) - VELOCITY_WINDOW // 4)
        excerpt = np.zeros(span, dtype=np.float32)
        found = samples[begin:begin + span]
        excerpt[:len(found)] = found
        pieces = np.stack([excerpt[shift:shift + VELOCITY_WINDOW] for shift in VELOCITY_FRAMES])
        spectrum = np.abs(np.fft.rfft(pieces * window, axis=1)).max(axis=0)
        frequency = 440.0 * 2.0 ** ((note["pitch"] - 69) / 12.0)
        energy = 0.0
        for harmonic in (1, 2, 3):
            centre = frequency * harmonic * VELOCITY_WINDOW / MODEL_RATE
            near = np.abs(bins - centre) <= max(1.0, centre * 0.03)
            if np.any(near):
                energy += spectrum[near].max() ** 2
        levels[i] = 10.0 * np.log10(energy + 1e-12)
    return levels - np.percentile(levels, 95)


def velocities_from_levels(levels, curve=VELOCITY_CURVE):
    velocities = 127.0 * 10.0 ** (np.asarray(levels, dtype=float) / curve["range_db"])
    return [int(v) for v in np.clip(np.round(velocities * curve["scale"] + curve["offset"]), 1, 127)]


def note_velocities(samples, notes):
    """Velocities from the audio, by the velocity curve from each note's level."""
    return velocities_from_levels(note_levels(samples, notes)) if notes else []


def bend_points(bends):
    """The dictionary form of a bend curve from per-frame model values (1/3
    semitones, +1 in tune): a step at each change of a median-smoothed curve,
    or no points when the note stays within a third of a semitone for less
    than BEND_MIN_FRAMES frames."""
    if len(bends) < BEND_MIN_FRAMES:
        return []
    values = (np.asarray(bends, dtype=float) - 1.0) / 3.0
    if len(values) >= BEND_FILTER_FRAMES:
        values = signal.medfilt(values, BEND_FILTER_FRAMES)
    bent = np.abs(values) >= 1.0 / 3.0 - 1e-9
    longest = run = 0
    for flag in bent:
        run = run + 1 if flag else 0
        longest = max(longest, run)
    if longest < BEND_MIN_FRAMES:
        return []
    points = []
    for k, value in enumerate(values):
        if k == 0 or value != values[k - 1]:
            points.append({"position": k / len(values), "semitones": round(float(value), 4)})
    return points


def preview(source, request, events):
    start, end = requested_range(request)
    events.progress(4, "Reading audio…")
    samples = decode_range(source, start, end)
    events.progress(8, "Transcribing notes…")
    raw = list(run_note_model(samples, scaled_progress(events, 8, 92))) if len(samples) else []
    span = len(samples) / MODEL_RATE
    raw = [n for n in raw if 21 <= n["pitch"] <= 108 and n["start"] < span and n["end"] > n["start"]]
    events.progress(94, "Estimating velocities…")
    velocities = note_velocities(samples, raw)
    ends = damped_ends(samples, MODEL_RATE, raw)
    samples.close()
    notes = []
    for note, velocity, end in zip(raw, velocities, ends):
        notes.append({
            "id": str(uuid.uuid4()).upper(),
            "start": round(float(note["start"]), 6),
            "end": round(float(min(end, span)), 6),
            "pitch": int(note["pitch"]),
            "velocity": velocity,
            "status": "prediction",
            "pitch_bends": bend_points(note.get("bends") or []),
        })
    events.progress(100, "Notes ready")
    return {"notes": notes, "pedal_events": []}
