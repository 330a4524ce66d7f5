"""Training libraries made at test time: item folders with rendered piano
audio, the played notes as the corrected notes, and a "metadata.json"."""

import json
import os
import shutil
import subprocess
import time
import uuid

from transcriber.tests import fixtures

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PYTHON = os.path.join(ROOT, ".venv", "bin", "python")
WORKER = os.path.join(ROOT, "scripts", "local_training_worker.py")
MONITOR = os.path.join(ROOT, "scripts", "training_monitor.py")
PIANO_MODEL = "scoreloom-piano-v1.3.3"
LOG_NAME = "local-training-worker.log"


def render_recordings(folder, count):
    """COUNT short piano recordings: (wav path, Piece) pairs."""
    return [fixtures.render_piano(folder, f"take-{k}", 120, 4, 1, seed=k + 1, sample_rate=22050)
            for k in range(count)]


def render_long_recording(folder):
    """A recording long enough that its note-model run lasts well past a test's reaction time."""
    return fixtures.render_piano(folder, "take-long", 120, 4, 16, seed=9, sample_rate=22050)


def add_item(root, recording, title, split="train", status="queued", rights_cleared=True, model=PIANO_MODEL,
             item_format="Scoreloom Training Item", folder=None, **extra):
    """Writes one item below ROOT and returns the path of its "metadata.json"."""
    wav, piece = recording
    identifier = str(uuid.uuid4())
    folder = folder or os.path.join(root, "piano", model, identifier)
    os.makedirs(folder, exist_ok=True)
    shutil.copyfile(wav, os.path.join(folder, "audio.wav"))
    notes = [{"id": str(k), "start": s, "end": e, "pitch": p, "velocity": v, "status": "edited", "pitch_bends": []}
             for k, (s, e, p, v) in enumerate(piece.notes)]
    annotations = {"format": "Scoreloom Training Annotation", "version": 2, "ground_truth_source": "scoreloom_editor",
                   "training_aspects": ["notes", "velocity"], "notes": notes, "pedal_events": [],
                   "rhythm": {"beat_times": piece.beats, "downbeat_indices": [0], "meter_numerator": 4,
                              "meter_denominator": 4, "trim_start": 0.0, "trim_end": piece.beats[-1] + 1.0,
                              "tempo_changes": [], "meter_changes": []}}
    metadata = {"format": item_format, "version": 3, "id": identifier, "created_at": "2026-01-31T18:04:05Z",
                "title": title, "training_set": "Set 1", "split": split, "rights_cleared": rights_cleared,
                "instrument": "piano", "model": model, "training_aspects": ["notes", "velocity"],
                "audio": "audio.wav", "annotations": "annotations.json", "source_midi": None,
                "tempo_map_midi": None, "source_project": None, "source_profile": "pianoAI", "status": status}
    metadata.update(extra)
    with open(os.path.join(folder, "annotations.json"), "w") as file:
        json.dump(annotations, file)
    path = os.path.join(folder, "metadata.json")
    with open(path, "w") as file:
        json.dump(metadata, file)
    return path


def read(path):
    with open(path) as file:
        return json.load(file)


def start_worker(root):
    """The worker as the application starts it: output appended to the log."""
    log = open(os.path.join(root, LOG_NAME), "ab")
    try:
        return subprocess.Popen([PYTHON, WORKER, "--library", root], cwd=ROOT, stdout=log, stderr=log)
    finally:
        log.close()


def run_worker(root, timeout=200):
    return start_worker(root).wait(timeout=timeout)


def log_text(root):
    with open(os.path.join(root, LOG_NAME), encoding="utf-8") as file:
        return file.read()


def wait_for_status(path, status, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if read(path).get("status") == status:
                return True
        except ValueError:
            pass
        time.sleep(0.01)
    return False
