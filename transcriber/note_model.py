"""Runs the note model script (note_model.js) under Node on a range of the
source: the samples, the model's outputs and the notes travel through scratch
files, so no pipe ever carries more than a short progress line."""

import json
import os
import shutil
import subprocess

import numpy as np

from .media import NO_SCRATCH_SPACE, Decoder, SampleFile, scratch_file, source_format, spawn
from .protocol import EngineError
from .render import FOREVER_SECONDS

MODEL_RATE = 22050
MODEL_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "note_model.js")
MODEL_PACKAGE = os.path.join(os.path.dirname(MODEL_SCRIPT), "node_modules", "@spotify", "basic-pitch")
MODEL_SETTINGS = {"onsetThreshold": 0.6, "frameThreshold": 0.3, "minimumFrames": 5, "workers": 4}


def decode_range(source, start, end):
    """The range as mono samples at the model's rate, in a SampleFile. The
    channels are mixed here, which works for any number of them: their sum
    over the square root of their count, as ffmpeg mixes stereo to mono."""
    source_format(source)  # refuses a rate out of range before it is converted
    samples = SampleFile()
    if start >= FOREVER_SECONDS:
        return samples
    wanted = int(round((min(end, FOREVER_SECONDS) - start) * MODEL_RATE))
    decoder = Decoder(source, rate=MODEL_RATE, start=start)
    scale = np.float32(1.0 / np.sqrt(decoder.channels))
    try:
        for chunk in decoder.chunks():
            samples.append(chunk[:wanted - len(samples)].sum(axis=1) * scale)
            if len(samples) >= wanted:
                break
    finally:
        decoder.close()
    samples.flush()
    return samples


def run_note_model(samples, report):
    """Raw notes of the model: start, end, pitch, amplitude and per-frame
    bends, in time order."""
    for line in _note_lines(samples, MODEL_SETTINGS, report):
        yield from line["notes"]


def run_note_model_candidates(samples, candidates, report):
    """The raw notes found with each of CANDIDATES (dictionaries of
    "onsetThreshold", "frameThreshold" and "minimumFrames"), from one run of
    the model: a list with one note list per candidate, in their order."""
    found = [[] for _ in candidates]
    settings = dict(MODEL_SETTINGS, candidates=[dict(MODEL_SETTINGS, **c) for c in candidates])
    for line in _note_lines(samples, settings, report):
        found[line["candidate"]].extend(line["notes"])
    return found


def _note_lines(samples, model_settings, report):
    node = shutil.which("node")
    if node is None:
        raise EngineError("Node.js is not installed; run scripts/setup.")
    if not os.path.isdir(MODEL_PACKAGE):
        raise EngineError("The note model is not installed; run scripts/setup.")
    with scratch_file() as outputs, scratch_file() as notes, scratch_file() as errors:
        settings = dict(model_settings, outputsFd=outputs.fileno(), notesFd=notes.fileno())
        try:
            process = spawn([node, MODEL_SCRIPT, json.dumps(settings)], stdin=samples.file, stdout=subprocess.PIPE,
                            stderr=errors, pass_fds=(outputs.fileno(), notes.fileno()),
                            cwd=os.path.dirname(MODEL_SCRIPT))
        except OSError as error:
            raise EngineError("The note model could not be started.") from error
        for line in process.stdout:
            try:
                report(float(json.loads(line)["progress"]))
            except (ValueError, KeyError, TypeError):
                continue
        if process.wait() != 0:
            errors.seek(0)
            detail = errors.read().decode("utf-8", "replace")
            if "(ENOSPC)" in detail or "(EDQUOT)" in detail:
                raise EngineError(NO_SCRATCH_SPACE)
            raise EngineError("The note model failed.")
        notes.seek(0)
        try:
            lines = [json.loads(line) for line in notes]
            for line in lines:
                if not isinstance(line["notes"], list):
                    raise TypeError("notes")
        except (ValueError, KeyError, TypeError) as error:
            raise EngineError("The note model failed.") from error
    return lines
