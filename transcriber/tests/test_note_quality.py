"""Onsets, note ends and velocities of the preview on pieces played with
phrase dynamics, rendered through two SoundFonts (one with room reverb)."""

import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

import mir_eval
import numpy as np

from transcriber.tests import repertoire
from transcriber.tests.engine_run import EngineRun, request


def _intervals(reference, estimated):
    ref = np.array([[start, end] for start, end, _, _ in reference])
    ref_pitch = 440.0 * 2.0 ** ((np.array([p for _, _, p, _ in reference]) - 69) / 12.0)
    est = np.array([[n["start"], n["end"]] for n in estimated]).reshape(-1, 2)
    est_pitch = 440.0 * 2.0 ** ((np.array([n["pitch"] for n in estimated], dtype=float) - 69) / 12.0)
    return ref, ref_pitch, est, est_pitch


def scores(reference, estimated):
    """(onset F1 at 50 ms, F1 with mir_eval's default offset rule, the
    correlation of estimated with played velocity over onset-matched notes)."""
    ref, ref_pitch, est, est_pitch = _intervals(reference, estimated)
    onset = mir_eval.transcription.precision_recall_f1_overlap(ref, ref_pitch, est, est_pitch,
                                                               onset_tolerance=0.05, offset_ratio=None)[2]
    offset = mir_eval.transcription.precision_recall_f1_overlap(ref, ref_pitch, est, est_pitch,
                                                                onset_tolerance=0.05)[2]
    matched = mir_eval.transcription.match_notes(ref, ref_pitch, est, est_pitch, onset_tolerance=0.05,
                                                 offset_ratio=None)
    played = [reference[i][3] for i, _ in matched]
    found = [estimated[j]["velocity"] for _, j in matched]
    return onset, offset, float(np.corrcoef(played, found)[0, 1])


class NoteQualityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        jobs = [(score, font, reverb) for score in repertoire.scores() for font, reverb in repertoire.RENDERINGS]

        def transcribe(job):
            path = repertoire.render(cls.folder.name, *job)
            run = EngineRun(request("preview", path, source_profile="piano",
                                    options={"trim_start": 0.0, "trim_end": job[0].beats[-1] + 2.0}))
            return run.status, run.stderr, run.result if run.status == 0 else None
        with ThreadPoolExecutor(3) as pool:
            runs = list(pool.map(transcribe, jobs))
        cls.results = []
        for (score, font, _), (status, stderr, result) in zip(jobs, runs):
            measured = scores(score.notes, result["notes"]) if status == 0 else None
            cls.results.append((score, font, status, stderr, measured))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def by_font(self):
        fonts = {}
        for score, font, status, stderr, measured in self.results:
            self.assertEqual(status, 0, stderr)
            fonts.setdefault(font, []).append((score, measured))
        return fonts.items()

    def test_onsets_on_every_sound_font(self):
        for font, pieces in self.by_font():
            with self.subTest(font=font):
                self.assertGreaterEqual(np.mean([m[0] for _, m in pieces]), 0.80)
                self.assertGreaterEqual(min(m[0] for _, m in pieces), 0.70)

    def test_velocities_follow_the_phrase_dynamics(self):
        for font, pieces in self.by_font():
            for score, measured in pieces:
                with self.subTest(font=font, piece=score.name):
                    self.assertGreaterEqual(measured[2], 0.75)

    def test_note_ends_without_pedal(self):
        for font, pieces in self.by_font():
            with self.subTest(font=font):
                unpedalled = [m[1] for score, m in pieces if not score.pedal]
                self.assertGreaterEqual(np.mean(unpedalled), 0.55)
                self.assertGreaterEqual(min(unpedalled), 0.45)


if __name__ == "__main__":
    unittest.main()
