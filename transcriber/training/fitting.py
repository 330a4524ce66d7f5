"""What the local training worker fits: the note model's onset and frame
thresholds and minimum note length, and the velocity curve, chosen on the
queued items and scored with mir_eval on held-out ones."""

import itertools
import json
import os
from dataclasses import dataclass, field

import mir_eval
import numpy as np

from transcriber.note_model import MODEL_RATE, MODEL_SETTINGS, decode_range, run_note_model_candidates
from transcriber.notes import VELOCITY_CURVE, note_levels, velocities_from_levels
from transcriber.protocol import EngineError
from transcriber.render import FOREVER_SECONDS
from transcriber.training.library import SAFE_MODEL, now_text, write_json

ANNOTATION_FORMAT = "Scoreloom Training Annotation"
INSTALLED_FOLDER = ".installed-models"
ONSET_THRESHOLDS = (0.4, 0.5, 0.6, 0.7)
FRAME_THRESHOLDS = (0.2, 0.3, 0.4)
MINIMUM_FRAMES = (3, 5, 8)
VELOCITY_RANGES_DB = (20.0, 30.0, 40.0, 50.0, 60.0)
ONSET_TOLERANCE = 0.05
VELOCITY_TOLERANCE = 0.1
MINIMUM_GAIN = 0.005  # a candidate must beat the current settings by this much F1
MINIMUM_VELOCITY_PAIRS = 4


class ItemError(Exception):
    """An item that cannot be used; the text says why."""


def default_settings():
    return {"onset_threshold": MODEL_SETTINGS["onsetThreshold"], "frame_threshold": MODEL_SETTINGS["frameThreshold"],
            "minimum_frames": MODEL_SETTINGS["minimumFrames"], "velocity_curve": dict(VELOCITY_CURVE)}


def grid_key(settings):
    return (float(settings["onset_threshold"]), float(settings["frame_threshold"]), int(settings["minimum_frames"]))


def candidate_grid(settings_list=()):
    keys = set(itertools.product(ONSET_THRESHOLDS, FRAME_THRESHOLDS, MINIMUM_FRAMES))
    keys.update(grid_key(s) for s in settings_list)
    return sorted(keys)


def describe(settings):
    curve = settings["velocity_curve"]
    return (f"onset {settings['onset_threshold']}, frame {settings['frame_threshold']}, "
            f"minimum {settings['minimum_frames']} frames, velocity {curve['scale']:.3f} × 127 × "
            f"10^(dB/{curve['range_db']:g}) + {curve['offset']:.2f}")


@dataclass
class Example:
    item: object
    reference: np.ndarray  # rows of start, end, pitch, velocity
    found: dict = field(default_factory=dict)  # grid key -> (estimated rows of start, end, pitch; levels)


def _item_file(item, key):
    name = item.metadata.get(key)
    if not isinstance(name, str) or not name:
        raise ItemError(f'its record has no "{key}" file')
    path = os.path.realpath(os.path.join(item.folder, name))
    if os.path.dirname(path) != os.path.realpath(item.folder):
        raise ItemError(f'its "{key}" file lies outside the item folder')
    if not os.path.isfile(path):
        raise ItemError(f"its {key} file {name} is missing")
    return path


def _reference(item):
    try:
        with open(_item_file(item, "annotations"), "rb") as file:
            annotations = json.loads(file.read().decode("utf-8"))
    except (OSError, ValueError) as error:
        raise ItemError("its annotations cannot be read") from error
    if not isinstance(annotations, dict) or annotations.get("format") != ANNOTATION_FORMAT:
        raise ItemError("its annotations are not a training annotation")
    rows = []
    for note in annotations.get("notes") if isinstance(annotations.get("notes"), list) else []:
        try:
            row = [float(note["start"]), float(note["end"]), int(note["pitch"]), int(note["velocity"])]
        except (KeyError, TypeError, ValueError):
            raise ItemError("its annotations hold a note without start, end, pitch or velocity") from None
        if np.all(np.isfinite(row[:2])) and row[1] > row[0] and 0 <= row[2] <= 127:
            rows.append(row)
    if not rows:
        raise ItemError("its annotations hold no notes")
    rhythm = annotations.get("rhythm") if isinstance(annotations.get("rhythm"), dict) else {}
    start, end = rhythm.get("trim_start"), rhythm.get("trim_end")
    return np.array(rows, dtype=float), (start, end)


def _within(rows, trim):
    start, end = trim
    if not all(isinstance(t, (int, float)) and not isinstance(t, bool) for t in (start, end)) or end <= start:
        return rows
    return rows[(rows[:, 0] >= start) & (rows[:, 0] < end)] if len(rows) else rows


def load_example(item, grid=None):
    """The item's corrected notes and the notes the model finds in its audio
    with every setting of GRID (the whole search grid by default)."""
    reference, trim = _reference(item)
    grid = grid or candidate_grid([default_settings()])
    try:
        samples = decode_range(_item_file(item, "audio"), 0.0, FOREVER_SECONDS)
    except EngineError as error:
        raise ItemError(f"its audio cannot be decoded ({error})") from None
    try:
        candidates = [{"onsetThreshold": o, "frameThreshold": f, "minimumFrames": m} for o, f, m in grid]
        found = run_note_model_candidates(samples, candidates, lambda _: None) if len(samples) else [[]] * len(grid)
        span = len(samples) / MODEL_RATE
        example = Example(item, _within(reference, trim))
        for key, notes in zip(grid, found):
            notes = [n for n in notes if 21 <= n["pitch"] <= 108 and n["start"] < span and n["end"] > n["start"]]
            rows = np.array([[n["start"], n["end"], n["pitch"]] for n in notes], dtype=float).reshape(-1, 3)
            levels = note_levels(samples, notes)
            keep = (_within(np.column_stack([rows, levels]), trim) if len(rows) else np.zeros((0, 4)))
            example.found[key] = (keep[:, :3], keep[:, 3])
    except EngineError as error:
        raise ItemError(f"the note model failed on its audio ({error})") from None
    finally:
        samples.close()
    return example


def _hz(pitches):
    return mir_eval.util.midi_to_hz(np.asarray(pitches, dtype=float))


def _onset_f1(reference, estimated):
    if not len(estimated):
        return 0.0
    return mir_eval.transcription.precision_recall_f1_overlap(
        reference[:, :2], _hz(reference[:, 2]), estimated[:, :2], _hz(estimated[:, 2]),
        onset_tolerance=ONSET_TOLERANCE, offset_ratio=None)[2]


def _matches(reference, estimated):
    if not len(estimated):
        return []
    return mir_eval.transcription.match_notes(reference[:, :2], _hz(reference[:, 2]), estimated[:, :2],
                                              _hz(estimated[:, 2]), onset_tolerance=ONSET_TOLERANCE,
                                              offset_ratio=None)


def fit_velocity_curve(levels, velocities, current):
    """The curve that best maps note levels (dB) to played velocities, by least
    squares for each range in VELOCITY_RANGES_DB; CURRENT with too few pairs."""
    levels, velocities = np.asarray(levels, dtype=float), np.asarray(velocities, dtype=float)
    if len(levels) < MINIMUM_VELOCITY_PAIRS:
        return dict(current)
    best = None
    for range_db in VELOCITY_RANGES_DB:
        loudness = 127.0 * 10.0 ** (levels / range_db)
        design = np.column_stack([loudness, np.ones_like(loudness)])
        (scale, offset), *_ = np.linalg.lstsq(design, velocities, rcond=None)
        error = float(np.mean((design @ [scale, offset] - velocities) ** 2))
        if best is None or error < best[0]:
            best = (error, {"range_db": range_db, "scale": round(float(scale), 4), "offset": round(float(offset), 3)})
    return best[1]


def fit(examples, current):
    """The settings that find the corrected notes best (onset F1 at 50 ms,
    averaged over EXAMPLES, ties kept at CURRENT), with the velocity curve
    fitted to the notes they match."""
    grid = sorted(examples[0].found)
    current_key = grid_key(current)
    mean_f1 = {key: float(np.mean([_onset_f1(e.reference, e.found[key][0]) for e in examples])) for key in grid}
    best = max(grid, key=lambda key: (round(mean_f1[key], 6), key == current_key))
    levels, velocities = [], []
    for example in examples:
        estimated, found_levels = example.found[best]
        for reference_index, estimate_index in _matches(example.reference, estimated):
            levels.append(found_levels[estimate_index])
            velocities.append(example.reference[reference_index, 3])
    curve = fit_velocity_curve(levels, velocities, current["velocity_curve"])
    return {"onset_threshold": best[0], "frame_threshold": best[1], "minimum_frames": best[2], "velocity_curve": curve}


def score(examples, settings):
    """Mean note F1 over EXAMPLES with onsets within 50 ms and velocities
    within mir_eval's tolerance, for the notes and velocities SETTINGS give."""
    values = []
    for example in examples:
        estimated, levels = example.found[grid_key(settings)]
        reference = example.reference
        if not len(estimated):
            values.append(0.0)
            continue
        velocities = np.array(velocities_from_levels(levels, settings["velocity_curve"]), dtype=float)
        values.append(mir_eval.transcription_velocity.precision_recall_f1_overlap(
            reference[:, :2], _hz(reference[:, 2]), reference[:, 3], estimated[:, :2], _hz(estimated[:, 2]),
            velocities, onset_tolerance=ONSET_TOLERANCE, offset_ratio=None, velocity_tolerance=VELOCITY_TOLERANCE)[2])
    return float(np.mean(values))


def installed_path(root, model):
    if not SAFE_MODEL.match(model):
        raise ItemError(f"the model name {model!r} cannot name a folder")
    return os.path.join(root, INSTALLED_FOLDER, model, "candidate.json")


def current_settings(root, model):
    """The installed candidate of MODEL, or the engine's own settings."""
    try:
        with open(installed_path(root, model), encoding="utf-8") as file:
            installed = json.load(file)
        settings = {key: installed[key] for key in ("onset_threshold", "frame_threshold", "minimum_frames")}
        curve = installed["velocity_curve"]
        settings["velocity_curve"] = {key: float(curve[key]) for key in ("range_db", "scale", "offset")}
        grid_key(settings)
        return settings
    except (OSError, ValueError, KeyError, TypeError, ItemError):
        return default_settings()


def install(root, model, candidate, benchmark):
    path = installed_path(root, model)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    write_json(path, dict(candidate, model=model, installed_at=now_text(), benchmark=benchmark))
    return path
