"""A stand-in for the transcription engine.

SCORELOOM_FAKE_ENGINE names the behaviour, or several separated by commas: the
n-th launch then takes the n-th (the last one once they run out).
SCORELOOM_FAKE_ENGINE_LOG is a file to which each launch appends one JSON line
with its process id and the request it read; launches are counted there."""

import json
import os
import signal
import sys
import time


REQUEST = {}


def write(data):
    os.write(1, data if isinstance(data, bytes) else data.encode())


def event(kind, **fields):
    return json.dumps(dict(event=kind, **fields)) + "\n"


PROGRESS = event("progress", value=50, message="Working")
RESULT = event("result", result={"ok": True})


def log(request):
    path = os.environ.get("SCORELOOM_FAKE_ENGINE_LOG")
    if path:
        with open(path, "a") as log_file:
            log_file.write(json.dumps({"pid": os.getpid(), "request": request}) + "\n")


def in_pieces(*pieces):
    for piece in pieces:
        write(piece)
        time.sleep(0.05)


# Four seconds at 120 BPM: seven beats, bars starting on the first and fifth.
ANALYSIS = {
    "duration": 4.0, "sample_rate": 44100, "peaks": [0.1, 0.6, 0.3, 0.9, 0.2], "bpm": 120.0, "confidence": 0.8,
    "beats": [0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5], "downbeats": [0.5, 2.5], "downbeat_index": 0,
}


def analysis(delay=0.0):
    write(event("progress", value=37.5, message="Analyzing audio…"))
    time.sleep(delay)
    beats = REQUEST.get("detect_beats") is True
    write(event("result", result=dict(ANALYSIS, **({} if beats else {"beats": [], "downbeats": []}))))


def normalize(reported=None, written=b"RIFF normalized"):
    """Writes the requested output and reports `reported` (the requested path
    unless given) as the file it wrote."""
    output = REQUEST["output_path"]
    write(event("progress", value=60, message="Writing normalized audio…"))
    with open(output, "wb") as audio:
        audio.write(written)
    write(event("result", result={"output_path": reported or output}))


def normalize_failing():
    with open(REQUEST["output_path"], "wb") as audio:
        audio.write(b"RIFF half")
    os.write(2, b"Disk full")
    sys.exit(2)


def huge_stderr():
    for _ in range(3):
        os.write(2, b"a" * 1048576)
    # After the cut, the kept tail starts with the second byte of "é".
    os.write(2, b"\xc3\xa9" + b"x" * 1048575)
    sys.exit(3)


def render(reported=None):
    """Writes the requested output as the engine does, whole or not at all, and
    reports `reported` (the requested path unless given) as the file written."""
    output = REQUEST["output_path"]
    write(event("progress", value=30, message="Rendering audio…"))
    with open(output + ".part", "wb") as audio:
        audio.write(json.dumps({"from": REQUEST["source_path"], "trim_start": REQUEST["trim_start"],
                                "trim_end": REQUEST.get("trim_end")}).encode())
    os.replace(output + ".part", output)
    write(event("result", result={"output_path": reported or output}))


def render_cut_short(ending):
    """Leaves part of the requested output behind, then ends without a result."""
    write(event("progress", value=30, message="Rendering audio…"))
    with open(REQUEST["output_path"], "wb") as audio:
        audio.write(b"RIFF half")
    ending()


def render_failing():
    write(event("progress", value=30))
    os.write(2, b"Cannot read the audio")
    sys.exit(2)


# Times from the start of the audio the engine was given, as a preview reports them.
PREVIEW = {
    "notes": [
        {"id": "n1", "start": 1.0, "end": 1.5, "pitch": 60, "velocity": 90},
        {"id": "n2", "start": 0.25, "end": 0.75, "pitch": 64, "velocity": 70},
        {"id": "bad", "start": 2.0, "pitch": 61},
    ],
    "pedal_events": [
        {"time": 0.5, "value": 200},
        {"time": 0.1, "value": -5},
        {"value": 64},
        {"time": 1.5, "value": 1e300},
        {"time": 1.0, "value": "127"},
    ],
}


def preview(delay=0.0):
    write(event("progress", value=40, message="Transcribing notes…"))
    time.sleep(delay)
    write(event("result", result=PREVIEW))


BEHAVIOURS = {
    "result": lambda: write(PROGRESS + RESULT),
    "split": lambda: in_pieces(PROGRESS[:5], PROGRESS[5:20], PROGRESS[20:], RESULT[:10], RESULT[10:]),
    "two_in_one": lambda: write(PROGRESS + RESULT),
    "noise": lambda: write("\n" + "not json\n" + "[1, 2]\n" + "42\n" + '"text"\n' + "{broken\n" + RESULT),
    "no_newline": lambda: write(PROGRESS + RESULT.rstrip("\n")),
    "error_event": lambda: write(event("error", error={"message": "Unreadable audio"})),
    "progress_only": lambda: write(PROGRESS),
    "exit2": lambda: sys.exit(2),
    "exit2_stderr": lambda: (os.write(2, b"  engine failed: bad file\n"), sys.exit(2)),
    "result_exit1": lambda: (write(RESULT), os.write(2, b"late failure"), sys.exit(1)),
    "huge_stderr": huge_stderr,
    "crash": lambda: os.kill(os.getpid(), signal.SIGKILL),
    "own_sigterm": lambda: (write(PROGRESS), os.kill(os.getpid(), signal.SIGTERM), time.sleep(30)),
    "silent": lambda: (write("\n[]\nnot json\n"), time.sleep(30)),
    "progress_then_work": lambda: (write(PROGRESS), time.sleep(3.0), write(RESULT)),
    "progress_then_wait": lambda: (write(PROGRESS), time.sleep(30)),
    "analysis": analysis,
    "slow_analysis": lambda: analysis(delay=0.6),
    "incomplete_analysis": lambda: write(event("result", result={"duration": 4.0, "sample_rate": 44100})),
    "analysis_error_exit0": lambda: write(event("error", error={"message": "No audio stream"})),
    "normalize": normalize,
    "normalize_elsewhere": lambda: normalize(reported=REQUEST["source_path"]),
    "normalize_no_output": lambda: (write(event("progress", value=60)), write(event("result", result={}))),
    "normalize_failing": normalize_failing,
    "render": render,
    "render_elsewhere": lambda: render(reported=REQUEST["source_path"]),
    "render_no_output": lambda: write(event("result", result={})),
    "render_failing": render_failing,
    "render_killed": lambda: render_cut_short(lambda: os.kill(os.getpid(), signal.SIGKILL)),
    "render_error_exit0": lambda: render_cut_short(
        lambda: write(event("error", error={"message": "Disk full"}))),
    # The file is written, but the job is stopped before its result.
    "slow_render": lambda: (open(REQUEST["output_path"], "wb").write(b"RIFF"), write(event("progress", value=30)),
                            time.sleep(30)),
    "preview": preview,
    "slow_preview": lambda: preview(delay=0.6),
    "preview_no_notes": lambda: write(event("result", result={"notes": []})),
    "preview_error": lambda: (write(event("error", error={"message": "Model weights missing"})),
                              os.write(2, b"Model weights missing"), sys.exit(2)),
    "environment": lambda: write(event("result", result={"environment": dict(os.environ), "cwd": os.getcwd()})),
}


def launches_so_far():
    try:
        with open(os.environ["SCORELOOM_FAKE_ENGINE_LOG"]) as log_file:
            return sum(1 for _ in log_file)
    except (KeyError, FileNotFoundError):
        return 0


def main():
    behaviours = os.environ.get("SCORELOOM_FAKE_ENGINE", "result").split(",")
    behaviour = behaviours[min(launches_so_far(), len(behaviours) - 1)]
    if behaviour == "close_input":
        # Never reads the request: the client's write then fails.
        log(None)
        os.close(0)
        time.sleep(30)
        return
    global REQUEST
    request = REQUEST = json.loads(sys.stdin.readline())
    log(request)
    BEHAVIOURS[behaviour]()


main()
