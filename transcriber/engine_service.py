"""The transcription engine: one JSON request on standard input, JSON events on
standard output, one job per process.

Run from the repository root as `.venv/bin/python -m transcriber.engine_service`.
"""

import json
import os
import sys
import warnings


def _events_stream():
    # Keep the real standard output for events alone: anything else that a
    # library or a child writes to file descriptor 1 lands on standard error.
    events_fd = os.dup(1)
    os.dup2(2, 1)
    sys.stdout = sys.stderr
    return os.fdopen(events_fd, "w", encoding="utf-8", buffering=1)


def _read_request(stream):
    from .protocol import EngineError
    line = stream.readline()
    try:
        request = json.loads(line)
    except (ValueError, UnicodeDecodeError):
        request = None
    if not isinstance(request, dict):
        raise EngineError("The engine received an invalid request.")
    return request


def _run(request, events):
    from .protocol import OPERATIONS, PROTOCOL_VERSION, EngineError, source_path
    if request.get("protocol_version") != PROTOCOL_VERSION:
        raise EngineError("The engine does not speak this protocol version.")
    operation = request.get("operation")
    if operation not in OPERATIONS:
        raise EngineError("The engine does not know this operation.")
    source = source_path(request)
    events.progress(2, "Starting the transcription engine…")

    if operation == "analyze":
        from .analysis import analyze
        events.result(analyze(source, request, events))
    elif operation == "normalize":
        from .loudness import normalize
        events.result(normalize(source, request, events))
    elif operation == "preview":
        from .notes import preview
        events.result(preview(source, request, events))
    else:
        from .render import render_audio
        events.result(render_audio(source, request, events))


def main():
    # Standard error is the user's failure message: it carries our sentence alone.
    warnings.simplefilter("ignore")
    events_stream = _events_stream()
    from .protocol import EngineError, EventWriter, say
    events = EventWriter(events_stream)
    try:
        _run(_read_request(sys.stdin.buffer), events)
        return 0
    except EngineError as failure:
        sentence = str(failure)
    except MemoryError:
        sentence = "The engine ran out of memory."
    except Exception as failure:  # the job fails with a message, never with a traceback
        sentence = f"The transcription engine failed unexpectedly ({type(failure).__name__})."
    try:
        events.error(sentence)
    except OSError:
        pass
    say(sentence)
    return 1


if __name__ == "__main__":
    sys.exit(main())
