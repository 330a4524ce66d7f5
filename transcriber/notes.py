"""The "preview" operation: notes with velocities and pitch bends from the
Basic Pitch model, run by Node on the range of the source."""

import json
import os
import shutil
import subprocess
import tempfile
import uuid

import numpy as np
from scipy import signal

from .media import Decoder, spawn
from .note_ends import damped_ends
from .protocol import EngineError, optional_number, scaled_progress

MODEL_RATE = 22050
MODEL_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "note_model.js")
MODEL_PACKAGE = os.path.join(os.path.dirname(MODEL_SCRIPT), "node_modules", "@spotify", "basic-pitch")
MODEL_SETTINGS = {"onsetThreshold": 0.6, "frameThreshold": 0.3, "minimumFrames": 5, "workers": 4}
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


def run_note_model(samples, report):
    """Raw notes of the model: start, end, pitch, amplitude and per-frame bends."""
    node = shutil.which("node")
    if node is None:
        raise EngineError("Node.js is not installed; run scripts/setup.")
    if not os.path.isdir(MODEL_PACKAGE):
        raise EngineError("The note model is not installed; run scripts/setup.")
    with tempfile.TemporaryFile() as audio, tempfile.TemporaryFile() as errors:
        audio.write(np.ascontiguousarray(samples, dtype="<f4").tobytes())
        audio.seek(0)
        try:
            process = spawn([node, MODEL_SCRIPT, "-", json.dumps(MODEL_SETTINGS)], stdin=audio,
                            stdout=subprocess.PIPE, stderr=errors, cwd=os.path.dirname(MODEL_SCRIPT))
        except OSError as error:
            raise EngineError("The note model could not be started.") from error
        notes = None
        for line in process.stdout:
            try:
                message = json.loads(line)
            except ValueError:
                continue
            if "progress" in message:
                report(float(message["progress"]))
            elif "notes" in message:
                notes = message["notes"]
        if process.wait() != 0 or not isinstance(notes, list):
            raise EngineError("The note model failed.")
    return notes


def note_velocities(samples, notes):
    """Velocities from the audio: the strongest of the first three harmonics in
    the first 35 ms of each note, in dB below the loudest notes of the range,
    mapped so that 40 dB spans the velocity scale."""
    if not notes:
        return []
    padded = np.concatenate((samples, np.zeros(VELOCITY_WINDOW + max(VELOCITY_FRAMES), dtype=np.float32)))
    window = np.hanning(VELOCITY_WINDOW).astype(np.float32)
    bins = np.arange(VELOCITY_WINDOW // 2 + 1)
    levels = np.empty(len(notes))
    for i, note in enumerate(notes):
        begin = max(0, int(round(note["start"] * MODEL_RATE)) - VELOCITY_WINDOW // 4)
        pieces = np.stack([padded[begin + shift:begin + shift + VELOCITY_WINDOW] for shift in VELOCITY_FRAMES])
        spectrum = np.abs(np.fft.rfft(pieces * window, axis=1)).max(axis=0)
        frequency = 440.0 * 2.0 ** ((note["pitch"] - 69) / 12.0)
        energy = 0.0
        for harmonic in (1, 2, 3):
            centre = frequency * harmonic * VELOCITY_WINDOW / MODEL_RATE
            near = np.abs(bins - centre) <= max(1.0, centre * 0.03)
            if np.any(near):
                energy += spectrum[near].max() ** 2
        levels[i] = 10.0 * np.log10(energy + 1e-12)
    reference = np.percentile(levels, 95)
    velocities = 127.0 * 10.0 ** ((levels - reference) / VELOCITY_RANGE_DB)
    return [int(v) for v in np.clip(np.round(velocities * 0.85 + 8), 1, 127)]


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
    decoder = Decoder(source, rate=MODEL_RATE, channels=1, start=start, duration=end - start)
    try:
        samples = decoder.read_all()[:, 0]
    finally:
        decoder.close()
    events.progress(8, "Transcribing notes…")
    raw = run_note_model(samples, scaled_progress(events, 8, 92)) if len(samples) else []
    span = len(samples) / MODEL_RATE
    raw = [n for n in raw if 21 <= n["pitch"] <= 108 and n["start"] < span and n["end"] > n["start"]]
    events.progress(94, "Estimating velocities…")
    velocities = note_velocities(samples, raw)
    ends = damped_ends(samples, MODEL_RATE, raw)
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
