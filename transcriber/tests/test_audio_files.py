import os
import subprocess
import tempfile
import unittest

import numpy as np
from scipy import signal

from transcriber import loudness
from transcriber.tests.engine_run import EngineRun, request
from transcriber.tests.fixtures import render_piano
from transcriber.tests.test_analysis import read_wav


def ffmpeg_loudness(path):
    """Integrated loudness and true peak as ffmpeg's own EBU R128 meter reads them."""
    report = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-i", path, "-af", "ebur128=peak=true",
                             "-f", "null", "-"], capture_output=True, text=True, check=True).stderr
    summary = report[report.rindex("Summary:"):]
    integrated = float(summary.split("I:")[1].split("LUFS")[0])
    peak = float(summary.split("Peak:")[1].split("dBFS")[0])
    return integrated, peak


class NormalizeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.quiet, _ = render_piano(cls.folder.name, "quiet", 110, 4, 8, gain=0.15, sample_rate=48000)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def normalize(self, source, output):
        run = EngineRun(request("normalize", source, output_path=output))
        return run

    def test_quiet_piano_reaches_the_target_with_its_frames_rate_and_channels(self):
        output = os.path.join(self.folder.name, "Scoreloom-Normalized-A.wav")
        run = self.normalize(self.quiet, output)
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.result, {"output_path": output})
        before_rate, before = read_wav(self.quiet)
        after_rate, after = read_wav(output)
        self.assertEqual((after_rate, after.shape), (before_rate, before.shape))
        measured, peak = ffmpeg_loudness(output)
        self.assertLess(abs(measured - loudness.TARGET_LUFS), 0.5)
        self.assertLess(abs(loudness.integrated_loudness(after, after_rate) - loudness.TARGET_LUFS), 0.5)
        self.assertLessEqual(peak, loudness.TRUE_PEAK_CEILING_DBTP + 0.2)
        # Gain only: the output is the input times one constant.
        nonzero = np.abs(before) > 1e-3
        ratio = after[nonzero] / before[nonzero]
        self.assertLess(np.std(ratio) / np.mean(ratio), 1e-3)

    def test_the_true_peak_ceiling_limits_the_gain(self):
        spiky = os.path.join(self.folder.name, "spiky.wav")
        rate = 44100
        t = np.arange(rate * 4) / rate
        tone = 0.01 * np.sin(2 * np.pi * 440 * t)
        tone[rate::rate // 2] = 0.5
        from scipy.io import wavfile
        wavfile.write(spiky, rate, np.stack([tone, tone], axis=1).astype(np.float32))
        output = os.path.join(self.folder.name, "limited.wav")
        run = self.normalize(spiky, output)
        self.assertEqual(run.status, 0, run.stderr)
        _, samples = read_wav(output)
        self.assertLessEqual(20 * np.log10(loudness.true_peak(samples.astype(np.float32))),
                             loudness.TRUE_PEAK_CEILING_DBTP + 0.01)

    def test_k_weighting_matches_the_published_48_khz_coefficients(self):
        sections = loudness.k_weighting(48000)
        np.testing.assert_allclose(sections[0], [1.53512485958697, -2.69169618940638, 1.19839281085285,
                                                 1.0, -1.69065929318241, 0.73248077421585], atol=1e-8)
        np.testing.assert_allclose(sections[1], [1.0, -2.0, 1.0, 1.0, -1.99004745483398, 0.99007225036621],
                                   atol=1e-8)
        # A 1 kHz sine at full scale reads -3.01 LUFS on one channel.
        t = np.arange(48000 * 3) / 48000
        sine = np.sin(2 * np.pi * 1000 * t)[:, None]
        self.assertAlmostEqual(loudness.integrated_loudness(sine, 48000), -3.01, delta=0.05)
        self.assertEqual(loudness.integrated_loudness(np.zeros((48000, 2)), 48000), -np.inf)

    def test_a_failed_job_leaves_an_existing_output_untouched(self):
        output = os.path.join(self.folder.name, "kept.wav")
        with open(output, "wb") as existing:
            existing.write(b"precious")
        broken = os.path.join(self.folder.name, "broken.wav")
        with open(broken, "wb") as junk:
            junk.write(b"RIFF\x00\x00\x00\x00WAVEjunk" * 10)
        run = self.normalize(broken, output)
        self.assertEqual(run.status, 1)
        with open(output, "rb") as existing:
            self.assertEqual(existing.read(), b"precious")
        self.assertEqual(sorted(os.listdir(self.folder.name)).count("kept.wav"), 1)
        self.assertFalse([name for name in os.listdir(self.folder.name) if name.endswith(".partial")])


class RenderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.source, _ = render_piano(cls.folder.name, "piano", 100, 4, 4, sample_rate=44100)
        cls.rate, cls.samples = read_wav(cls.source)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def render(self, source, output, **keys):
        run = EngineRun(request("render_audio", source, output_path=output, **keys))
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.result, {"output_path": output})
        return read_wav(output)

    def test_ranges_start_at_the_rounded_sample(self):
        frames = len(self.samples)
        cases = [  # (trim_start, trim_end, first frame, last frame)
            (1.0, 2.5, 44100, 110250),
            (0.50001, 1.2, 22050, 52920),            # 22050.44 rounds down
            (0.5000113378684807, 1.2, 22051, 52920),  # 22050.5 rounds up
            (0.0, None, 0, frames),
            (3.0, 1000.0, 132300, frames),
        ]
        for start, end, first, last in cases:
            with self.subTest(start=start, end=end):
                output = os.path.join(self.folder.name, "range.wav")
                keys = {"trim_start": start}
                if end is not None:
                    keys["trim_end"] = end
                rate, rendered = self.render(self.source, output, **keys)
                self.assertEqual(rate, self.rate)
                self.assertEqual(len(rendered), last - first)
                np.testing.assert_array_equal(rendered, self.samples[first:last])

    def test_the_output_may_be_the_source_itself(self):
        copy = os.path.join(self.folder.name, "in-place.wav")
        with open(self.source, "rb") as original, open(copy, "wb") as target:
            target.write(original.read())
        _, rendered = self.render(copy, copy, trim_start=1.0, trim_end=2.0)
        np.testing.assert_array_equal(rendered, self.samples[44100:88200])

    def test_a_range_past_the_end_fails_and_keeps_the_existing_file(self):
        output = os.path.join(self.folder.name, "kept.wav")
        with open(output, "wb") as existing:
            existing.write(b"precious")
        run = EngineRun(request("render_audio", self.source, output_path=output, trim_start=500.0))
        self.assertEqual(run.status, 1)
        with open(output, "rb") as existing:
            self.assertEqual(existing.read(), b"precious")


if __name__ == "__main__":
    unittest.main()
