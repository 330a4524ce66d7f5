"""Events on the engine's standard output and the failures it reports."""

import json
import math
import os
import sys

PROTOCOL_VERSION = "1.0"
OPERATIONS = ("analyze", "normalize", "preview", "render_audio")


class EngineError(Exception):
    """A failure with one short sentence for the user."""


class EventWriter:
    """Writes one JSON event per line to the events stream, each flushed at
    once, and refuses anything after the terminal event."""

    def __init__(self, stream):
        self._stream = stream
        self._finished = False
        self._last_progress = 0.0

    def progress(self, value, message=None):
        if self._finished:
            return
        value = max(self._last_progress, min(100.0, float(value)))
        self._last_progress = value
        event = {"event": "progress", "value": round(value, 2)}
        if message:
            event["message"] = message
        self._write(event)

    def result(self, result):
        self._finish({"event": "result", "result": result})

    def error(self, message):
        self._finish({"event": "error", "error": {"message": message}})

    @property
    def finished(self):
        return self._finished

    def _finish(self, event):
        if self._finished:
            return
        self._finished = True
        self._write(event)

    def _write(self, event):
        self._stream.write(json.dumps(event, sort_keys=True, allow_nan=False) + "\n")
        self._stream.flush()


def scaled_progress(events, low, high):
    """A callback taking a share 0..1 and reporting it between LOW and HIGH percent."""
    def report(share, message=None):
        events.progress(low + (high - low) * min(1.0, max(0.0, share)), message)
    return report


def required_string(request, key):
    value = request.get(key)
    if not isinstance(value, str) or not value:
        raise EngineError(f"The request has no valid \"{key}\".")
    return value


def optional_number(container, key, where="request"):
    value = container.get(key)
    if value is None:
        return None
    try:
        valid = not isinstance(value, bool) and isinstance(value, (int, float)) and math.isfinite(value)
    except OverflowError:  # an integer of hundreds of digits
        valid = False
    if not valid:
        raise EngineError(f"The {where} has an invalid \"{key}\".")
    return float(value)


def source_path(request):
    path = os.path.abspath(required_string(request, "source_path"))
    if not os.path.isfile(path):
        raise EngineError("The audio file could not be found.")
    if not os.access(path, os.R_OK):
        raise EngineError("The audio file cannot be read.")
    return path


def output_path(request):
    path = os.path.abspath(required_string(request, "output_path"))
    if os.path.isdir(path):
        raise EngineError("The output path is a folder.")
    folder = os.path.dirname(path)
    if not os.path.isdir(folder):
        raise EngineError("The folder of the output file does not exist.")
    try:
        longest = os.pathconf(folder, "PC_NAME_MAX")
    except OSError:
        longest = 255
    if len(os.fsencode(os.path.basename(path))) > longest:
        raise EngineError("The output file name is too long.")
    return path


def say(sentence):
    sys.stderr.write(sentence + "\n")
    sys.stderr.flush()
