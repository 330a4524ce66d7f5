import unittest

import numpy as np

from transcriber.note_ends import damped_ends

RATE = 22050


def struck(pitch, start, damped_at, length, ring_db_per_second=6.0, damp_db_per_second=300.0):
    """A tone with three partials that decays slowly and, from DAMPED_AT,
    fast (None: never damped), in a recording of LENGTH seconds."""
    t = np.arange(int(length * RATE)) / RATE
    frequency = 440.0 * 2.0 ** ((pitch - 69) / 12.0)
    tone = sum(np.sin(2 * np.pi * frequency * h * t) / h for h in (1, 2, 3))
    since = np.maximum(0.0, t - start)
    decay_db = ring_db_per_second * since
    if damped_at is not None:
        decay_db += damp_db_per_second * np.maximum(0.0, t - damped_at)
    envelope = np.where(t >= start, 10.0 ** (-decay_db / 20.0), 0.0)
    return (0.2 * tone * envelope).astype(np.float32)


class DampedEndsTest(unittest.TestCase):
    def test_ends_move_to_the_damper(self):
        cases = [  # (damped at, model end, expected end)
            (0.8, 1.0, 0.8),    # the model lingers into the release
            (1.3, 1.0, 1.3),    # the model lost the ringing note early
            (None, 1.0, 1.0),   # no damper: the model's end stays
        ]
        for damped_at, model_end, expected in cases:
            with self.subTest(damped_at=damped_at):
                samples = struck(60, 0.2, damped_at, 2.5)
                end, = damped_ends(samples, RATE, [{"start": 0.2, "end": model_end, "pitch": 60}])
                self.assertAlmostEqual(end, expected, delta=0.03)

    def test_an_end_never_passes_the_next_note_of_its_pitch(self):
        samples = struck(60, 0.2, None, 2.5) + struck(60, 0.9, 1.6, 2.5)
        notes = [{"start": 0.2, "end": 1.0, "pitch": 60}, {"start": 0.9, "end": 1.5, "pitch": 60}]
        first, second = damped_ends(samples, RATE, notes)
        self.assertLessEqual(first, 0.9)
        self.assertGreater(first, 0.2)
        self.assertAlmostEqual(second, 1.6, delta=0.03)


if __name__ == "__main__":
    unittest.main()
