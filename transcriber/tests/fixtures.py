"""Piano recordings made at test time: MIDI written with mido, rendered with FluidSynth."""

import os
import random
import subprocess
import tempfile
import unittest
from dataclasses import dataclass, field

import mido

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TICKS_PER_BEAT = 480


@dataclass
class Piece:
    """What a rendered recording holds: its notes in seconds and its beat grid."""

    bpm: float
    beats_per_bar: int
    beats: list = field(default_factory=list)
    downbeats: list = field(default_factory=list)
    notes: list = field(default_factory=list)  # (start, end, pitch, velocity)
    lead_in: float = 0.0


# (bass root, chord) pairs: C, Am, F, G, Em, Dm.
HARMONY = [(36, (48, 52, 55)), (45, (48, 52, 57)), (41, (48, 53, 57)), (43, (47, 50, 55)), (40, (47, 52, 55)),
           (38, (50, 53, 57))]
SCALE = [60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79]


def compose(bpm, beats_per_bar, bars, seed=1, lead_in_beats=1):
    """A steady-tempo piece: a bass note and an accent on every downbeat, a chord
    on the other beats, and a melody in quarter and eighth notes above."""
    rng = random.Random(seed)
    seconds_per_beat = 60.0 / bpm
    piece = Piece(bpm=bpm, beats_per_bar=beats_per_bar, lead_in=lead_in_beats * seconds_per_beat)
    events = []  # (start_beat, length_beats, pitch, velocity)
    for bar in range(bars):
        root, chord = HARMONY[bar % len(HARMONY)]
        first = lead_in_beats + bar * beats_per_bar
        events.append((first, beats_per_bar - 0.1, root, 100))
        for beat in range(1, beats_per_bar):
            for pitch in chord:
                events.append((first + beat, 0.8, pitch, 58 + rng.randint(0, 10)))
        beat = 0.0
        while beat < beats_per_bar - 1e-9:
            length = rng.choice([1.0, 0.5, 0.5, 1.0, 2.0]) if beat + 1.0 <= beats_per_bar else 0.5
            length = min(length, beats_per_bar - beat)
            velocity = 96 if beat == 0 else 64 + rng.randint(0, 20)
            events.append((first + beat, length * 0.9, rng.choice(SCALE), velocity))
            beat += length
    total_beats = lead_in_beats + bars * beats_per_bar
    piece.beats = [b * seconds_per_beat for b in range(lead_in_beats, total_beats + 1)]
    piece.downbeats = [(lead_in_beats + bar * beats_per_bar) * seconds_per_beat for bar in range(bars + 1)]
    piece.notes = sorted((s * seconds_per_beat, (s + n) * seconds_per_beat, p, v) for s, n, p, v in events)
    return piece, events


def save_track(path, messages):
    """Writes (tick, order, message) triples as a one-track MIDI file, in
    tick order and, within a tick, by ORDER."""
    mid = mido.MidiFile(ticks_per_beat=TICKS_PER_BEAT)
    track = mido.MidiTrack()
    mid.tracks.append(track)
    now = 0
    for tick, _, message in sorted(messages, key=lambda m: (m[0], m[1])):
        track.append(message.copy(time=tick - now))
        now = tick
    mid.save(path)


def write_midi(path, bpm, beats_per_bar, events):
    messages = [(0, -1, mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(bpm))),
                (0, -1, mido.MetaMessage("time_signature", numerator=beats_per_bar, denominator=4)),
                (0, -1, mido.Message("program_change", program=0))]
    for start, length, pitch, velocity in events:
        on = round(start * TICKS_PER_BEAT)
        off = round((start + length) * TICKS_PER_BEAT)
        messages.append((on, 1, mido.Message("note_on", note=pitch, velocity=velocity)))
        messages.append((off, 0, mido.Message("note_off", note=pitch, velocity=0)))
    save_track(path, messages)


def render_piano(directory, name, bpm, beats_per_bar, bars, seed=1, sample_rate=44100, gain=0.8):
    """Renders a piece to NAME.wav in DIRECTORY and returns (path, Piece)."""
    piece, events = compose(bpm, beats_per_bar, bars, seed)
    midi_path = os.path.join(directory, name + ".mid")
    wav_path = os.path.join(directory, name + ".wav")
    write_midi(midi_path, bpm, beats_per_bar, events)
    subprocess.run(
        ["fluidsynth", "-ni", "-q", "-F", wav_path, "-r", str(sample_rate), "-g", str(gain), SOUND_FONT, midi_path],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return wav_path, piece


def render_pieces(directory, pieces, seconds):
    """Renders one recording of about SECONDS per (bpm, beats per bar) pair:
    a dict from the pair to (path, Piece)."""
    rendered = {}
    for bpm, meter in pieces:
        bars = max(4, int(round(seconds * bpm / 60.0 / meter)))
        rendered[(bpm, meter)] = render_piano(directory, f"piano-{bpm}-{meter}", bpm, meter, bars, seed=bpm)
    return rendered


class RenderedPiecesTest(unittest.TestCase):
    """A test case whose class renders PIECES of about SECONDS each into a
    temporary folder, kept in `pieces` as render_pieces gives them."""

    PIECES = []
    SECONDS = 16.0

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.pieces = render_pieces(cls.folder.name, cls.PIECES, cls.SECONDS)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()


def looped_piano(directory, name, seconds, sample_rate=22050):
    """A long recording made cheaply: one rendered phrase of piano, release
    tail included, repeated to SECONDS. Returns (path, notes) with the notes
    of every repeat as (start, end, pitch, velocity)."""
    import numpy as np
    from scipy.io import wavfile
    phrase_path, piece = render_piano(directory, name + "-phrase", 120, 4, 8, sample_rate=sample_rate)
    _, phrase = wavfile.read(phrase_path)
    repeats = int(np.ceil(seconds * sample_rate / len(phrase)))
    looped = np.tile(phrase, (repeats, 1) if phrase.ndim == 2 else repeats)[:int(seconds * sample_rate)]
    path = os.path.join(directory, name + ".wav")
    wavfile.write(path, sample_rate, looped)
    period = len(phrase) / sample_rate
    notes = [(s + k * period, e + k * period, p, v) for k in range(repeats) for s, e, p, v in piece.notes
             if s + k * period < seconds]
    return path, notes
