"""The beat level, tempo and downbeats of pieces whose surface is faster than
the beat (sixteenth-note comping whose chords change once a bar among them),
of fast pieces whose harmony changes once a bar of their fast beat, and of
pieces (the bundled example among them) whose surface is the beat, rendered
through two SoundFonts (one with room reverb)."""

import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

import mir_eval
import numpy as np

from transcriber.tests import repertoire
from transcriber.tests.engine_run import EngineRun, request

# Quarter notes at a usual tempo: the surface is the beat, not twice it.
SURFACE_IS_THE_BEAT = {"example", "quarters-120", "quarters-104-pedal"}


def beat_f_measure(reference, estimated):
    return mir_eval.beat.f_measure(mir_eval.beat.trim_beats(np.asarray(reference)),
                                   mir_eval.beat.trim_beats(np.asarray(estimated)))


def downbeat_share(reference, estimated):
    """The share of estimated downbeats within 70 ms of a true one."""
    if not estimated:
        return 0.0
    reference = np.asarray(reference)
    return float(np.mean([np.min(np.abs(reference - d)) < 0.07 for d in estimated]))


def local_tempo_error(score, beats, first, last):
    """Relative error of the median beat spacing between two times."""
    chosen = np.asarray([b for b in beats if first <= b <= last])
    truth = np.asarray([b for b in score.beats if first <= b <= last])
    return abs(np.median(np.diff(chosen)) / np.median(np.diff(truth)) - 1.0)


class BeatLevelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        jobs = [(score, font, reverb) for score in repertoire.beat_level_scores()
                for font, reverb in repertoire.RENDERINGS]
        with ThreadPoolExecutor(4) as pool:
            example = pool.submit(repertoire.render_example, cls.folder.name)
            paths = list(pool.map(lambda job: repertoire.render(cls.folder.name, *job), jobs))
            jobs.append((repertoire.EXAMPLE, repertoire.EXAMPLE_FONT, False))
            paths.append(example.result())

            def analyze(path):
                run = EngineRun(request("analyze", path, source_profile="piano", detect_beats=True))
                return run.status, run.stderr, run.result if run.status == 0 else None
            runs = list(pool.map(analyze, paths))
        cls.results = [(score, font, status, stderr, result)
                       for (score, font, _), (status, stderr, result) in zip(jobs, runs)]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def each(self):
        for score, font, status, stderr, result in self.results:
            self.assertEqual(status, 0, stderr)
            yield score, font, result

    def test_beats_over_the_whole_set(self):
        measures = []
        for score, font, result in self.each():
            measure = beat_f_measure(score.beats, result["beats"])
            measures.append(measure)
            with self.subTest(piece=score.name, font=font):
                self.assertTrue(np.all(np.diff(result["beats"]) > 0))
                self.assertGreaterEqual(measure, 0.9)
        self.assertGreaterEqual(np.mean(measures), 0.92)

    def test_steady_pieces_keep_their_tempo(self):
        for score, font, result in self.each():
            if score.steady:
                with self.subTest(piece=score.name, font=font):
                    self.assertLess(abs(result["bpm"] / score.bpm - 1.0), 0.01)

    def test_a_quarter_note_surface_at_a_usual_tempo_is_the_beat(self):
        for score, font, result in self.each():
            if score.name in SURFACE_IS_THE_BEAT:
                with self.subTest(piece=score.name, font=font):
                    self.assertLess(abs(result["bpm"] / score.bpm - 1.0), 0.01, result["bpm"])
                    self.assertGreaterEqual(beat_f_measure(score.beats, result["beats"]), 0.92)

    def test_beats_follow_a_tempo_change_and_a_ritardando(self):
        for score, font, result in self.each():
            if score.steady:
                continue
            with self.subTest(piece=score.name, font=font):
                self.assertGreaterEqual(beat_f_measure(score.beats, result["beats"]), 0.92)
                middle = score.time_of(score.beat_count / 2)
                self.assertLess(local_tempo_error(score, result["beats"], 0.0, middle * 0.9), 0.03)
                self.assertLess(local_tempo_error(score, result["beats"], middle * 1.1, score.beats[-1]), 0.03)

    def test_downbeats_on_nine_pieces_in_ten(self):
        right = []
        for score, font, result in self.each():
            self.assertTrue(set(result["downbeats"]) <= set(result["beats"]))
            self.assertEqual(result["downbeats"][:1], result["beats"][result["downbeat_index"]:][:1])
            right.append(downbeat_share(score.downbeats, result["downbeats"]) >= 0.9)
        self.assertGreaterEqual(np.mean(right), 0.9)


if __name__ == "__main__":
    unittest.main()
