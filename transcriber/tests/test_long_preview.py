import tempfile
import unittest

from transcriber.tests.engine_run import EngineRun, request
from transcriber.tests.fixtures import looped_piano
from transcriber.tests.test_preview import onset_f1

MINUTES = 10


class LongPreviewTest(unittest.TestCase):
    """Ten minutes of piano transcribed through the engine's protocol: the
    notes line is far longer than a pipe holds, and every minute has its notes."""

    def test_ten_minutes_of_piano(self):
        with tempfile.TemporaryDirectory() as folder:
            path, reference = looped_piano(folder, "ten-minutes", MINUTES * 60.0)
            run = EngineRun(request("preview", path, source_profile="piano",
                                    options={"trim_start": 0, "trim_end": MINUTES * 60.0}), timeout=280)
        self.assertEqual(run.status, 0, run.stderr)
        self.assertGreater(len(run.lines[-1]), 4 << 16)
        notes = run.result["notes"]
        self.assertGreaterEqual(onset_f1(reference, notes), 0.8)
        for minute in range(MINUTES):
            with self.subTest(minute=minute):
                low, high = minute * 60.0, minute * 60.0 + 60.0
                expected = [n for n in reference if low <= n[0] < high]
                found = [n for n in notes if low <= n["start"] < high]
                self.assertGreaterEqual(onset_f1(expected, found), 0.75)
        progress = [e["value"] for e in run.events if e["event"] == "progress"]
        self.assertEqual(progress, sorted(progress))


if __name__ == "__main__":
    unittest.main()
