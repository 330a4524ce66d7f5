import base64
import os
import subprocess
import tempfile
import unittest

import mir_eval
import numpy as np

from transcriber.tests.engine_run import EngineRun, request
from transcriber.tests.fixtures import RenderedPiecesTest

# (beats per minute, beats per bar): steady-tempo piano in 4/4 and 3/4.
PIECES = [(72, 4), (100, 4), (128, 4), (160, 4), (84, 3), (120, 3), (144, 3)]


def decoded_peaks(result):
    raw = base64.b64decode(result["peaks_u16le"], validate=True)
    return np.frombuffer(raw[:len(raw) // 2 * 2], dtype="<u2") / 65535.0


class AnalysisTest(RenderedPiecesTest):
    PIECES = PIECES
    SECONDS = 22.0

    def analyze(self, path, detect_beats=True):
        run = EngineRun(request("analyze", path, source_profile="piano", detect_beats=detect_beats))
        self.assertEqual(run.status, 0, run.stderr)
        return run.result

    def test_beats_tempo_and_downbeats_of_steady_piano(self):
        for (bpm, meter), (path, piece) in self.pieces.items():
            with self.subTest(bpm=bpm, meter=meter):
                result = self.analyze(path)
                beats = np.array(result["beats"])
                reference = mir_eval.beat.trim_beats(np.array(piece.beats))
                f_measure = mir_eval.beat.f_measure(reference, mir_eval.beat.trim_beats(beats))
                self.assertGreaterEqual(f_measure, 0.90)
                self.assertLess(abs(result["bpm"] - bpm) / bpm, 0.01)
                self.assertTrue(np.all(np.diff(beats) > 0))
                self.assertTrue(0 <= beats[0] and beats[-1] <= result["duration"])
                self.assertTrue(0 <= result["confidence"] <= 1)
                # Downbeats are beat times, the first at "downbeat_index", one a bar.
                index = result["downbeat_index"]
                self.assertEqual(result["downbeats"], result["beats"][index::meter])
                true_downbeats = np.array(piece.downbeats)
                hits = [np.min(np.abs(true_downbeats - d)) < 0.07 for d in result["downbeats"]]
                self.assertGreaterEqual(np.mean(hits), 0.9)

    def test_peaks_decode_to_levels_from_0_to_1_at_even_times(self):
        path, _ = self.pieces[(100, 4)]
        result = self.analyze(path, detect_beats=False)
        peaks = decoded_peaks(result)
        self.assertNotIn("\n", result["peaks_u16le"])
        self.assertEqual(result["peak_encoding"], "u16le-base64")
        self.assertAlmostEqual(len(peaks) / result["duration"], 100, delta=1)
        self.assertTrue(np.all((peaks >= 0) & (peaks <= 1)))
        rate, samples = read_wav(path)
        # The level near 1 s is the largest magnitude within half a spacing of it.
        spacing = result["duration"] / (len(peaks) - 1)
        k = int(round(1.0 / spacing))
        window = samples[int((k - 0.5) * spacing * rate):int((k + 0.5) * spacing * rate) + 1]
        self.assertAlmostEqual(peaks[k], np.abs(window).max(), delta=0.002)
        self.assertEqual(result["sample_rate"], rate)
        self.assertAlmostEqual(result["duration"], len(samples) / rate, places=6)

    def test_without_beat_detection_the_rhythm_keys_are_empty(self):
        path, _ = self.pieces[(100, 4)]
        result = self.analyze(path, detect_beats=False)
        self.assertEqual((result["beats"], result["downbeats"], result["downbeat_index"]), ([], [], 0))
        self.assertEqual(result["bpm"], 120.0)
        for key in ("duration", "sample_rate", "confidence"):
            self.assertIn(key, result)

    def test_video_file_and_silence_decode_at_their_own_rate(self):
        path, _ = self.pieces[(100, 4)]
        video = os.path.join(self.folder.name, "clip.mkv")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10",
                        "-i", path, "-t", "6", "-ar", "48000", "-shortest", video], check=True)
        result = self.analyze(video)
        self.assertEqual(result["sample_rate"], 48000)
        self.assertAlmostEqual(result["duration"], 6.0, delta=0.05)
        silence = os.path.join(self.folder.name, "silence.wav")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono",
                        "-t", "3", silence], check=True)
        result = self.analyze(silence)
        self.assertEqual((result["sample_rate"], result["beats"], result["downbeats"]), (8000, [], []))
        self.assertTrue(np.all(decoded_peaks(result) == 0))


class NoPulseTest(unittest.TestCase):
    """Noise, dither and near-silence give what a silent file gives: no beats."""

    def test_noise_and_near_silence_give_no_beats(self):
        rate, seconds = 44100, 20
        rng = np.random.default_rng(11)
        shape = (rate * seconds, 2)
        cases = {
            "16-bit dither": rng.integers(-1, 2, size=shape) / 32768.0,
            "triangular dither": (rng.random(shape) - rng.random(shape)) / 32768.0,
            "noise at -60 dBFS": rng.standard_normal(shape) * 1e-3,
            "white noise at -20 dBFS": rng.standard_normal(shape) * 0.1,
            "loud white noise": np.clip(rng.standard_normal(shape) * 0.5, -1, 1),
        }
        from scipy.io import wavfile
        with tempfile.TemporaryDirectory() as folder:
            for name, samples in cases.items():
                with self.subTest(name):
                    path = os.path.join(folder, "noise.wav")
                    wavfile.write(path, rate, samples.astype(np.float32))
                    run = EngineRun(request("analyze", path, source_profile="piano", detect_beats=True))
                    self.assertEqual(run.status, 0, run.stderr)
                    result = run.result
                    self.assertEqual((result["bpm"], result["confidence"], result["beats"], result["downbeats"],
                                      result["downbeat_index"]), (120.0, 0.0, [], [], 0))


def read_wav(path):
    """(rate, float samples shaped (frames, channels)) of a 16-bit or float WAV file."""
    from scipy.io import wavfile
    rate, data = wavfile.read(path)
    scale = 32768.0 if data.dtype == np.int16 else 1.0
    data = data.astype(np.float64) / scale
    return rate, data.reshape(len(data), -1)


if __name__ == "__main__":
    unittest.main()
