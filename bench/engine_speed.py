"""Speed of the engine program on a three-minute piano recording.

    .venv/bin/python bench/engine_speed.py

Reports, for a WAV and an AAC copy: decoding alone (the engine's decoder
reading every frame), the analysis inside the engine, the whole engine process
for "analyze", and the whole engine process for "preview", each as seconds and
as a multiple of real time. Goals: analysis at least 50x real time and within
2x of decoding alone; preview at least 5x real time."""

import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, ROOT)

from transcriber import analysis, media  # noqa: E402
from transcriber.tests.engine_run import EngineRun, request  # noqa: E402
from transcriber.tests.fixtures import render_piano  # noqa: E402


class Quiet:
    def progress(self, *arguments):
        pass


def best_of(count, work):
    times = []
    for _ in range(count):
        started = time.perf_counter()
        work()
        times.append(time.perf_counter() - started)
    return min(times)


def main():
    with tempfile.TemporaryDirectory() as folder:
        wav, piece = render_piano(folder, "three-minutes", 120, 4, 90)
        aac = os.path.join(folder, "three-minutes.m4a")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "aac", "-b:a", "160k", aac], check=True)
        duration = piece.beats[-1] + 3.0
        print(f"source: {duration:.0f} s of piano at 44.1 kHz stereo, {os.cpu_count()} CPUs")
        for path in (wav, aac):
            name = os.path.basename(path)
            decode = best_of(3, lambda: sum(len(c) for c in media.Decoder(path).chunks()))
            inside = best_of(3, lambda: analysis.analyze(path, {"detect_beats": True}, Quiet()))
            process = best_of(3, lambda: EngineRun(request("analyze", path, detect_beats=True)))
            print(f"{name}: decode alone {decode:.3f} s ({duration / decode:.0f}x)  "
                  f"analysis {inside:.3f} s ({duration / inside:.0f}x, {inside / decode:.2f}x decode)  "
                  f"analyze process {process:.3f} s ({duration / process:.0f}x)")
        preview = best_of(1, lambda: EngineRun(request("preview", wav, options={"trim_start": 0, "trim_end": duration})))
        print(f"preview process: {preview:.2f} s ({duration / preview:.1f}x real time)")


if __name__ == "__main__":
    main()
