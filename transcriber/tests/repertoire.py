"""Piano pieces in the textures that trip a beat tracker (eighth and sixteenth
note surfaces at slow tempi, quarter-note surfaces that are the beat, waltz
accompaniment, tempo changes, fast pieces whose beat is the faster of two
plausible levels), played with
phrase dynamics and optional sustain pedal, rendered with FluidSynth through
more than one SoundFont, with a little room reverb from sox on some renders."""

import math
import os
import random
import subprocess
from dataclasses import dataclass, field

import mido

from transcriber.tests.engine_run import ROOT
from transcriber.tests.fixtures import TICKS_PER_BEAT, save_track

SOUND_FONTS = {
    "fluidr3": "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "timgm6mb": "/usr/share/sounds/sf2/TimGM6mb.sf2",
}
# (sound font, room reverb): every piece is rendered both ways.
RENDERINGS = (("fluidr3", False), ("timgm6mb", True))
REVERB = ["reverb", "25", "50", "40"]  # reverberance %, HF damping %, room scale %

# Progressions as (bass root, chord tones from low to high).
PROGRESSION = [(36, (48, 52, 55)), (45, (48, 52, 57)), (41, (48, 53, 57)), (43, (47, 50, 55)),
               (40, (47, 52, 55)), (38, (50, 53, 57)), (43, (47, 50, 53)), (36, (48, 52, 55))]
MELODY = [67, 69, 71, 72, 74, 76, 77, 79, 81]


@dataclass
class Score:
    """A piece as played: notes in beats and seconds, the beat grid and pedal."""

    name: str
    beats_per_bar: int
    tempi: list  # beats per minute of each beat
    pedal: bool
    events: list = field(default_factory=list)  # (start beat, length in beats, pitch, velocity)
    pedal_changes: list = field(default_factory=list)  # (beat, value)
    lead_in_beats: int = 1

    def time_of(self, beat):
        """Seconds at a beat position (the tempo holds within each beat)."""
        whole = int(math.floor(beat))
        seconds = sum(60.0 / self.tempi[k] for k in range(min(whole, len(self.tempi))))
        if whole < len(self.tempi):
            seconds += (beat - whole) * 60.0 / self.tempi[whole]
        else:
            seconds += (beat - len(self.tempi)) * 60.0 / self.tempi[-1]
        return seconds

    @property
    def beat_count(self):
        return len(self.tempi)

    @property
    def beats(self):
        return [self.time_of(b) for b in range(self.lead_in_beats, self.beat_count + 1)]

    @property
    def downbeats(self):
        return [self.time_of(b) for b in range(self.lead_in_beats, self.beat_count + 1, self.beats_per_bar)]

    @property
    def steady(self):
        return len(set(self.tempi)) == 1

    @property
    def bpm(self):
        return self.tempi[-1]

    @property
    def notes(self):
        """(start, end, pitch, velocity) in seconds, the key's release as the end."""
        return sorted((self.time_of(s), self.time_of(s + n), p, v) for s, n, p, v in self.events)

    @property
    def sounding_notes(self):
        """Notes whose ends wait for the pedal's release when it is held."""
        ups = sorted(b for b, value in self.pedal_changes if value < 64)
        downs = sorted(b for b, value in self.pedal_changes if value >= 64)
        result = []
        for start, length, pitch, velocity in self.events:
            end = start + length
            held = [d for d in downs if d <= end]
            if held:
                release = next((u for u in ups if u > held[-1]), None)
                if release is not None and release > end:
                    end = release
            result.append((self.time_of(start), self.time_of(end), pitch, velocity))
        return sorted(result)


class Player:
    """Velocities as a pianist shapes them: a phrase arch every PHRASE bars
    between a soft and a loud level, accents on the bar and beat, the melody
    above the accompaniment and a little scatter."""

    def __init__(self, rng, beats_per_bar, phrase_bars, soft, loud):
        self.rng, self.beats_per_bar, self.phrase = rng, beats_per_bar, phrase_bars * beats_per_bar
        self.soft, self.loud = soft, loud

    def velocity(self, beat, melody=False):
        phrase_number, within = divmod(beat, self.phrase)
        shape = math.sin(math.pi * within / self.phrase)
        top = self.loud if int(phrase_number) % 2 == 0 else (self.loud + self.soft) / 2
        level = self.soft + (top - self.soft) * shape
        if abs(beat % self.beats_per_bar) < 1e-6:
            level += 8
        elif abs(beat - round(beat)) < 1e-6:
            level += 3
        if melody:
            level += 10
        return int(max(12, min(124, round(level + self.rng.gauss(0, 3)))))


def _melody(score, player, rng, bars, lengths):
    for bar in range(bars):
        first = score.lead_in_beats + bar * score.beats_per_bar
        beat = 0.0
        while beat < score.beats_per_bar - 1e-9:
            length = min(rng.choice(lengths), score.beats_per_bar - beat)
            score.events.append((first + beat, length * 0.85, rng.choice(MELODY),
                                 player.velocity(first + beat, melody=True)))
            beat += length


def _pattern_accompaniment(score, player, bars, step, pattern, chords_per_bar, legato):
    """Broken chords: PATTERN indexes (bass, chord tones...) every STEP beats."""
    span = score.beats_per_bar / chords_per_bar
    for bar in range(bars):
        for half in range(chords_per_bar):
            root, chord = PROGRESSION[(bar * chords_per_bar + half) % len(PROGRESSION)]
            tones = (root + 12,) + chord
            first = score.lead_in_beats + bar * score.beats_per_bar + half * span
            count = int(round(span / step))
            for k in range(count):
                beat = first + k * step
                length = step * legato
                score.events.append((beat, length, tones[pattern[k % len(pattern)]], player.velocity(beat)))
            score.events.append((first, span * 0.95, root, player.velocity(first) + 6))
            if score.pedal:
                score.pedal_changes += [(first + 0.05, 127), (first + span - 0.08, 0)]


def _waltz(score, player, bars, step):
    for bar in range(bars):
        root, chord = PROGRESSION[bar % len(PROGRESSION)]
        first = score.lead_in_beats + bar * 3
        score.events.append((first, 0.9, root, player.velocity(first) + 6))
        beat = first + 1
        while beat < first + 3 - 1e-9:
            for pitch in chord:
                score.events.append((beat, step * 0.7, pitch, player.velocity(beat) - 6))
            beat += step
        if score.pedal:
            score.pedal_changes += [(first + 0.05, 127), (first + 2.9, 0)]


def _comping(score, player, bars):
    """Sixteenth-note chord comping over a bass on beats 1 and 3."""
    rhythm = [1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1]
    for bar in range(bars):
        root, chord = PROGRESSION[bar % len(PROGRESSION)]
        first = score.lead_in_beats + bar * 4
        for k, hit in enumerate(rhythm):
            if hit:
                beat = first + k * 0.25
                for pitch in chord:
                    score.events.append((beat, 0.18, pitch + 12, player.velocity(beat) - 4))
        for beat in (first, first + 2):
            score.events.append((beat, 1.8, root, player.velocity(beat) + 6))


def compose(name, style, bpm, beats_per_bar, bars, pedal=False, seed=1, tempo_curve=None):
    """A Score of BARS bars after a one-beat lead-in. TEMPO_CURVE maps the
    bar position 0..1 to a tempo factor, for ritardandi and tempo changes."""
    rng = random.Random(seed)
    count = 1 + bars * beats_per_bar
    tempi = [bpm * (tempo_curve(max(0, b - 1) / (bars * beats_per_bar)) if tempo_curve else 1.0)
             for b in range(count)]
    score = Score(name=name, beats_per_bar=beats_per_bar, tempi=[round(t, 3) for t in tempi], pedal=pedal)
    player = Player(rng, beats_per_bar, phrase_bars=2, soft=36, loud=100)
    if style == "arpeggio":
        _pattern_accompaniment(score, player, bars, 0.5, (0, 1, 2, 3, 2, 1, 2, 3), 1, 0.95)
        _melody(score, player, rng, bars, [2.0, 1.0, 1.0])
    elif style == "alberti":
        _pattern_accompaniment(score, player, bars, 0.5, (1, 3, 2, 3), 1, 0.9)
        _melody(score, player, rng, bars, [1.0, 1.0, 0.5, 2.0])
    elif style == "arpeggio16":
        _pattern_accompaniment(score, player, bars, 0.25, (0, 1, 2, 3) if beats_per_bar == 3 else (0, 1, 2, 3, 2, 1, 2, 3), 1, 0.9)
        _melody(score, player, rng, bars, [1.0, 2.0])
    elif style == "quarters":
        _pattern_accompaniment(score, player, bars, 1.0, (0, 2, 3, 1), 1, 0.9)
        _melody(score, player, rng, bars, [2.0, 2.0, 1.0])
    elif style == "waltz":
        _waltz(score, player, bars, 0.5)
        _melody(score, player, rng, bars, [1.0, 0.5, 2.0])
    elif style == "comping":
        _comping(score, player, bars)
        _melody(score, player, rng, bars, [1.0, 0.5, 0.5, 2.0])
    else:
        raise ValueError(style)
    score.events.sort()
    return score


def write_score(path, score):
    messages = [(0, 0, mido.MetaMessage("time_signature", numerator=score.beats_per_bar, denominator=4)),
                (0, 0, mido.Message("program_change", program=0))]
    previous = None
    for beat, bpm in enumerate(score.tempi):
        if bpm != previous:
            messages.append((beat * TICKS_PER_BEAT, 0, mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(bpm))))
            previous = bpm
    for beat, value in score.pedal_changes:
        messages.append((round(beat * TICKS_PER_BEAT), 1, mido.Message("control_change", control=64, value=value)))
    for start, length, pitch, velocity in score.events:
        messages.append((round(start * TICKS_PER_BEAT), 3, mido.Message("note_on", note=pitch, velocity=velocity)))
        messages.append((round((start + length) * TICKS_PER_BEAT), 2, mido.Message("note_off", note=pitch)))
    save_track(path, messages)


def render(directory, score, sound_font, reverb):
    """Renders SCORE to a WAV file in DIRECTORY and returns its path."""
    stem = os.path.join(directory, f"{score.name}-{sound_font}{'-room' if reverb else ''}")
    write_score(stem + ".mid", score)
    dry = stem + ("-dry.wav" if reverb else ".wav")
    subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-F", dry, "-r", "44100", "-g", "0.5",
                    SOUND_FONTS[sound_font], stem + ".mid"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not reverb:
        return dry
    subprocess.run(["sox", "-G", dry, stem + ".wav", *REVERB], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.remove(dry)
    return stem + ".wav"


# The application's bundled example as scripts/make-example plays it: eight
# bars of 4/4 at 96 from time 0, a quarter-note broken chord under half notes.
EXAMPLE = Score(name="example", beats_per_bar=4, tempi=[96.0] * 32, pedal=False, lead_in_beats=0)
EXAMPLE_FONT = "fluidr3"


def render_example(directory):
    path = os.path.join(directory, "example.wav")
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "make-example"), path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


def _change_at_half(position):
    return 1.0 if position < 0.5 else 116.0 / 90.0


def _ritardando(position):
    return 1.0 if position < 0.6 else 1.0 - 0.3 * (position - 0.6) / 0.4


# The set, chosen so that every piece lasts about 20 to 28 seconds.
SCORES = [
    ("arpeggio-72", "arpeggio", 72, 4, 8, False, None),
    ("alberti-66", "alberti", 66, 4, 7, False, None),
    ("alberti-80-pedal", "alberti", 80, 4, 8, True, None),
    ("waltz-84-pedal", "waltz", 84, 3, 11, True, None),
    ("waltz-76", "waltz", 76, 3, 10, False, None),
    ("comping-88", "comping", 88, 4, 9, False, None),
    ("arpeggio16-60-pedal", "arpeggio16", 60, 3, 8, True, None),
    ("arpeggio16-90", "arpeggio16", 90, 4, 9, False, None),
    ("ritardando-80", "arpeggio", 80, 4, 9, True, _ritardando),
    ("change-90-116", "alberti", 90, 4, 12, False, _change_at_half),
    ("quarters-120", "quarters", 120, 4, 12, False, None),
    ("quarters-104-pedal", "quarters", 104, 3, 14, True, None),
]
# Fast pieces whose beat is the faster of two plausible levels, their harmony
# changing once a bar of it: they keep a beat-level choice from taking a slow
# harmonic rhythm for a slow beat.
FAST_SCORES = [
    ("alberti-152", "alberti", 152, 4, 15, False, None),
    ("waltz-156-pedal", "waltz", 156, 3, 20, True, None),
]


def scores(table=SCORES, first_seed=3):
    return [compose(name, style, bpm, meter, bars, pedal, seed=k + first_seed, tempo_curve=curve)
            for k, (name, style, bpm, meter, bars, pedal, curve) in enumerate(table)]


def beat_level_scores():
    """The set and the fast pieces."""
    return scores() + scores(FAST_SCORES, first_seed=3 + len(SCORES))
