import unittest

import mir_eval
import numpy as np

from transcriber import notes
from transcriber.tests.engine_run import EngineRun, request
from transcriber.tests.fixtures import RenderedPiecesTest

PIECES = [(80, 4), (126, 4), (96, 3)]


def onset_f1(reference, estimated, shift=0.0):
    ref = np.array([[s - shift, e - shift] for s, e, _, _ in reference])
    ref_pitch = np.array([440.0 * 2 ** ((p - 69) / 12) for _, _, p, _ in reference])
    est = np.array([[n["start"], n["end"]] for n in estimated]).reshape(-1, 2)
    est_pitch = np.array([440.0 * 2 ** ((n["pitch"] - 69) / 12) for n in estimated])
    return mir_eval.transcription.precision_recall_f1_overlap(
        ref, ref_pitch, est, est_pitch, onset_tolerance=0.05, offset_ratio=None)[2]


class PreviewTest(RenderedPiecesTest):
    PIECES = PIECES
    SECONDS = 16.0

    def preview(self, path, start, end):
        run = EngineRun(request("preview", path, source_profile="piano",
                                options={"trim_start": start, "trim_end": end}))
        self.assertEqual(run.status, 0, run.stderr)
        return run

    def test_notes_of_steady_piano(self):
        for (bpm, meter), (path, piece) in self.pieces.items():
            with self.subTest(bpm=bpm, meter=meter):
                run = self.preview(path, 0.0, piece.beats[-1] + 2.0)
                result = run.result
                self.assertEqual(result["pedal_events"], [])
                self.assertGreaterEqual(onset_f1(piece.notes, result["notes"]), 0.80)
                progress = [e["value"] for e in run.events if e["event"] == "progress"]
                self.assertEqual(progress, sorted(progress))
                self.assertGreater(len(progress), 5)

    def test_times_are_relative_to_the_range_start_and_notes_are_complete(self):
        path, piece = self.pieces[(126, 4)]
        start, end = 4.0, 11.0
        result = self.preview(path, start, end).result
        inside = [n for n in piece.notes if start <= n[0] < end - 0.2]
        self.assertGreaterEqual(onset_f1(inside, [n for n in result["notes"] if n["start"] < end - start - 0.2],
                                         shift=start), 0.75)
        ids = set()
        for note in result["notes"]:
            self.assertTrue(0 <= note["start"] < note["end"] <= end - start + 1e-6)
            self.assertTrue(21 <= note["pitch"] <= 108)
            self.assertTrue(1 <= note["velocity"] <= 127)
            self.assertEqual(note["status"], "prediction")
            self.assertEqual(note["id"], note["id"].upper())
            ids.add(note["id"])
            for point in note["pitch_bends"]:
                self.assertTrue(0 <= point["position"] <= 1)
        self.assertEqual(len(ids), len(result["notes"]))

    def test_velocities_follow_the_played_loudness(self):
        path, piece = self.pieces[(80, 4)]
        result = self.preview(path, 0.0, piece.beats[-1] + 2.0).result
        loud = [n["velocity"] for n in result["notes"] if any(
            abs(n["start"] - s) < 0.05 and n["pitch"] == p and v >= 96 for s, _, p, v in piece.notes)]
        soft = [n["velocity"] for n in result["notes"] if any(
            abs(n["start"] - s) < 0.05 and n["pitch"] == p and v <= 70 for s, _, p, v in piece.notes)]
        self.assertGreater(np.median(loud), np.median(soft))


class BendFormTest(unittest.TestCase):
    def test_bend_curves(self):
        cases = [  # (model values per frame, expected points)
            ([1] * 20, []),
            ([1, 1, 2, 1, 1, 1, 1, 1, 1, 1], []),               # a one-frame flicker
            ([1] * 5 + [4] * 10 + [1] * 5, [{"position": 0.0, "semitones": 0.0},
                                             {"position": 0.25, "semitones": 1.0},
                                             {"position": 0.75, "semitones": 0.0}]),
            ([1, 1], []),
        ]
        for values, expected in cases:
            with self.subTest(values=values):
                self.assertEqual(notes.bend_points(values), expected)


if __name__ == "__main__":
    unittest.main()
