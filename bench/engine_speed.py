"""Speed and peak memory of the engine program.

    .venv/bin/python bench/engine_speed.py [--minutes 10,60] [--skip-speed]

Speed, on a three-minute piano recording as WAV and as AAC: decoding alone
(the engine's decoder reading every frame), the analysis inside the engine,
the whole engine process for "analyze", and the whole process for "preview",
as seconds and as a multiple of real time. Goals: analysis at least 50x real
time and within 2x of decoding alone; preview at least 5x real time.

Memory, on looped piano of each length in --minutes (44.1 kHz stereo): every
operation run as the application runs it, with the peak of the summed
resident memory of the engine and its children (ffmpeg, Node) sampled every
20 ms. The goal: the same peak for 10 and for 60 minutes.

Every run is checked: a result event with notes for "preview", an output file
of the source's length for "normalize" and "render_audio", the duration for
"analyze". A run that fails stops the benchmark with an error."""

import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, ROOT)

from transcriber import analysis, media  # noqa: E402
from transcriber.tests.engine_run import ENGINE, request  # noqa: E402
from transcriber.tests.fixtures import looped_piano, render_piano  # noqa: E402

SAMPLE_SECONDS = 0.02


class Quiet:
    def progress(self, *arguments):
        pass


class BenchmarkFailure(SystemExit):
    pass


def tree_rss_bytes(pid):
    """Resident memory of a process and all its descendants, summed."""
    total, pending = 0, [pid]
    while pending:
        current = pending.pop()
        try:
            with open(f"/proc/{current}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1]) * 1024
            for task in os.listdir(f"/proc/{current}/task"):
                with open(f"/proc/{current}/task/{task}/children") as children:
                    pending.extend(int(child) for child in children.read().split())
        except (FileNotFoundError, ProcessLookupError):
            continue
    return total


def run_engine(body):
    """(seconds, peak bytes, result) of one engine process; fails the benchmark
    unless the process exits 0 after a result event."""
    started = time.perf_counter()
    process = subprocess.Popen(ENGINE, cwd=ROOT, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    peak = [0]
    done = threading.Event()

    def sample():
        while not done.is_set():
            peak[0] = max(peak[0], tree_rss_bytes(process.pid))
            done.wait(SAMPLE_SECONDS)

    sampler = threading.Thread(target=sample)
    sampler.start()
    process.stdin.write(json.dumps(body).encode() + b"\n")
    process.stdin.close()
    lines = process.stdout.read().splitlines()
    errors = process.stderr.read().decode("utf-8", "replace")
    status = process.wait()
    seconds = time.perf_counter() - started
    done.set()
    sampler.join()
    events = [json.loads(line) for line in lines if line.strip()]
    if status != 0 or not events or events[-1].get("event") != "result":
        raise BenchmarkFailure(f"{body['operation']} of {os.path.basename(body['source_path'])} failed "
                               f"(status {status}): {errors.strip() or events[-1:]}")
    return seconds, peak[0], events[-1]["result"]


def wav_frames(path):
    """Frames in the data chunk of a WAV file, from its header."""
    with open(path, "rb") as wav:
        head = wav.read(12)
        if head[:4] != b"RIFF" or head[8:12] != b"WAVE":
            raise BenchmarkFailure(f"{path} is not a WAV file")
        block_align = None
        while True:
            chunk = wav.read(8)
            if len(chunk) < 8:
                raise BenchmarkFailure(f"{path} has no data chunk")
            name, size = chunk[:4], struct.unpack("<I", chunk[4:])[0]
            if name == b"data":
                return size // block_align
            body = wav.read(size + (size & 1))
            if name == b"fmt ":
                block_align = struct.unpack("<H", body[12:14])[0]


def check(condition, message):
    if not condition:
        raise BenchmarkFailure(message)


def checked_run(operation, source, duration, folder):
    """Runs OPERATION on the whole of SOURCE and checks what it made."""
    output = os.path.join(folder, f"{operation}-output.wav")
    keys = {
        "analyze": {"source_profile": "piano", "detect_beats": True},
        "normalize": {"output_path": output},
        "render_audio": {"output_path": output, "trim_start": 0},
        "preview": {"source_profile": "piano", "options": {"trim_start": 0, "trim_end": duration}},
    }[operation]
    seconds, peak, result = run_engine(request(operation, source, **keys))
    name = f"{operation} of {os.path.basename(source)}"
    if operation == "analyze":
        check(abs(result["duration"] - duration) < 0.05, f"{name}: duration {result['duration']}")
        check(len(result["beats"]) > duration, f"{name}: only {len(result['beats'])} beats")
    elif operation == "preview":
        notes = result.get("notes")
        check(isinstance(notes, list) and len(notes) > duration, f"{name}: {len(notes or [])} notes")
        check(max(n["start"] for n in notes) > duration - 30, f"{name}: no notes near the end")
    else:
        check(result.get("output_path") == output, f"{name}: result {result}")
        check(wav_frames(output) == wav_frames(source), f"{name}: {wav_frames(output)} frames written "
                                                        f"of {wav_frames(source)}")
        os.unlink(output)
    return seconds, peak


def best_of(count, work):
    times = []
    for _ in range(count):
        started = time.perf_counter()
        work()
        times.append(time.perf_counter() - started)
    return min(times)


def speed(folder):
    wav, piece = render_piano(folder, "three-minutes", 120, 4, 90)
    aac = os.path.join(folder, "three-minutes.m4a")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "aac", "-b:a", "160k", aac], check=True)
    duration = wav_frames(wav) / 44100
    print(f"source: {duration:.0f} s of piano at 44.1 kHz stereo, {os.cpu_count()} CPUs")
    for path in (wav, aac):
        name = os.path.basename(path)
        decode = best_of(3, lambda: check(sum(len(c) for c in media.Decoder(path).chunks()) > 44100 * 170,
                                          f"decoding {name} came out short"))
        inside = best_of(3, lambda: check(analysis.analyze(path, {"detect_beats": True}, Quiet())["beats"],
                                          f"analysis of {name} found no beats"))
        process = min(checked_run("analyze", path, duration, folder)[0] for _ in range(3))
        print(f"{name}: decode alone {decode:.3f} s ({duration / decode:.0f}x)  "
              f"analysis {inside:.3f} s ({duration / inside:.0f}x, {inside / decode:.2f}x decode)  "
              f"analyze process {process:.3f} s ({duration / process:.0f}x)")
    preview, _ = checked_run("preview", wav, duration, folder)
    print(f"preview process: {preview:.2f} s ({duration / preview:.1f}x real time)")


def memory(folder, minutes):
    print("peak memory of the engine with its children (seconds, multiple of real time):")
    for length in minutes:
        duration = length * 60.0
        source, _ = looped_piano(folder, f"{length}-minutes", duration, sample_rate=44100)
        cells = []
        for operation in ("analyze", "normalize", "render_audio", "preview"):
            seconds, peak = checked_run(operation, source, duration, folder)
            cells.append(f"{operation} {peak / 2 ** 20:.0f} MiB ({seconds:.1f} s, {duration / seconds:.0f}x)")
        os.unlink(source)
        print(f"{length} min: " + "  ".join(cells))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--minutes", default="10,60", help="lengths of the memory runs, comma-separated")
    parser.add_argument("--skip-speed", action="store_true")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        if not arguments.skip_speed:
            speed(folder)
        memory(folder, [int(m) for m in arguments.minutes.split(",") if m])


if __name__ == "__main__":
    main()
