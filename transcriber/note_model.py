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
    node = shutil.which("node")
    if node is None:
        raise EngineError("Node.js is not installed; run scripts/setup.")
    if not os.path.isdir(MODEL_PACKAGE):
        raise EngineError("The note model is not installed; run scripts/setup.")
    with scratch_file() as outputs, scratch_file() as notes, scratch_file() as errors:
        settings = dict(MODEL_SETTINGS, outputsFd=outputs.fileno(), notesFd=notes.fileno())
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
            for line in notes:
                yield from json.loads(line)["notes"]
        except (ValueError, KeyError, TypeError) as error:
            raise EngineError("The note model failed.") from error
