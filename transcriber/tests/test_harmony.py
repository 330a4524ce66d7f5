"""The harmonic-change envelope: high where the chord changes, low where the
same chord is struck again, where a melody above it moves, and in silence or
dither."""

import unittest

import numpy as np

from transcriber.harmony import change_envelope

RATE = 11025
HOP = 512
CHORDS = [(36, 48, 52, 55), (41, 48, 53, 57), (43, 47, 50, 55), (45, 48, 52, 57)]  # C, F, G, Am
CHORD_SECONDS = 2.0
STRIKE_SECONDS = 0.25


def struck(pitch, seconds, loudness=1.0):
    """A decaying tone with a few partials, like a struck string."""
    time = np.arange(int(seconds * RATE)) / RATE
    frequency = 440.0 * 2 ** ((pitch - 69) / 12.0)
    partials = sum(np.sin(2 * np.pi * k * frequency * time) / k for k in range(1, 5) if k * frequency < RATE / 2)
    return loudness * partials * np.exp(-3.0 * time)


def piece(melody=False, silence_seconds=0.0):
    """Each chord re-struck every STRIKE_SECONDS for CHORD_SECONDS; with MELODY,
    a loud tune above the chords that moves on every strike."""
    dither = np.random.default_rng(1).normal(0.0, 3e-5, int(silence_seconds * RATE))
    parts = [dither / 0.1]
    tune = [72, 76, 79, 74, 77, 81, 71, 83]
    for bar, chord in enumerate(CHORDS * 2):
        for strike in range(int(CHORD_SECONDS / STRIKE_SECONDS)):
            sound = sum(struck(p, STRIKE_SECONDS, 0.3) for p in chord)
            if melody:
                sound = sound + struck(tune[(bar + strike) % len(tune)], STRIKE_SECONDS, 1.0)
            parts.append(sound)
    return np.concatenate(parts).astype(np.float32) * 0.1


class ChangeEnvelopeTest(unittest.TestCase):
    def test_changes_stand_out_where_the_chord_changes(self):
        cases = [("re-struck chords", False), ("a louder melody moving on every strike", True)]
        for name, melody in cases:
            with self.subTest(name):
                silence = 1.0
                change = change_envelope(piece(melody, silence), RATE, HOP)
                times = np.arange(len(change)) * HOP / RATE - silence
                music = (times > 0.5) & (times < len(CHORDS) * 2 * CHORD_SECONDS - 0.5)
                near = music & (np.abs((times + 0.5 * CHORD_SECONDS) % CHORD_SECONDS - 0.5 * CHORD_SECONDS) < 0.3)
                within = music & ~near
                self.assertGreater(change[near].max(), 4 * np.median(change[within]))
                self.assertGreater(np.percentile(change[near], 75), np.percentile(change[within], 90))

    def test_silence_and_dither_show_no_change(self):
        change = change_envelope(piece(silence_seconds=2.0), RATE, HOP)
        quiet = change[: int(1.0 * RATE / HOP)]
        self.assertTrue(np.all(np.isfinite(change)))
        self.assertEqual(float(np.abs(quiet).max()), 0.0)
        self.assertTrue(np.all(change_envelope(np.zeros(RATE, dtype=np.float32), RATE, HOP) == 0.0))


if __name__ == "__main__":
    unittest.main()
