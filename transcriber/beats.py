"""Tempo, beats and downbeats from a mono signal at about 11 kHz.

The metrical level is chosen from the onset, bass and harmonic-change
envelopes (see meter.py and harmony.py); a dynamic-programming tracker then
follows the local beat period on the onset envelope with the bass onsets
added at half weight, so that a syncopated surface does not pull the beats
onto the off-beats; aubio's tempo stands in when the recording is too short.
A line fitted through them gives the tempo; a steady performance is then laid
on the fitted grid, which makes a steady tempo come out exact. Downbeats are
chosen by the meter and phase whose beats carry the most accent, bass and
harmonic change.
"""

import math

import aubio
import numpy as np
import scipy.fft

from .harmony import change_envelope, pitch_class_map
from .meter import choose_level, local_periods

DEFAULT_BPM = 120.0
MIN_BPM, MAX_BPM = 40.0, 240.0
TEMPO_HOP = 512
TEMPO_WINDOW = 1024
ENVELOPE_HOP = 128
ENVELOPE_WINDOW = 512
CHANGE_HOP = 4 * ENVELOPE_HOP
BASS_HZ = 180.0
BASS_SHARE = 0.5  # of the bass onsets in the envelope the beats are tracked on
STEADY_RMS_SECONDS = 0.02
STEADY_MAX_SECONDS = 0.06
TIGHTNESS = 100.0
METERS = (4, 3)
# Below these there is no beat to report. Noise and dither measure about
# 1.3 and under 0.08; steady piano 6 to 9 and over 0.7.
ONSET_STRENGTH_FLOOR = 1.6  # the flux's 99th percentile over its median
PULSE_FLOOR = 0.15  # the onset envelope's autocorrelation at the beat period


class AubioTempo:
    """Feeds aubio's tempo tracker hop by hop as the samples arrive."""

    def __init__(self, sample_rate):
        self.sample_rate = sample_rate
        self._tempo = aubio.tempo("default", TEMPO_WINDOW, TEMPO_HOP, int(sample_rate))
        self._pending = np.zeros(0, dtype=np.float32)
        self.beats = []

    def feed(self, samples):
        data = np.concatenate((self._pending, samples.astype(np.float32, copy=False)))
        hops = len(data) // TEMPO_HOP
        tempo = self._tempo
        for i in range(hops):
            if tempo(data[i * TEMPO_HOP:(i + 1) * TEMPO_HOP])[0]:
                self.beats.append(tempo.get_last_s())
        self._pending = data[hops * TEMPO_HOP:]

    @property
    def bpm(self):
        return float(self._tempo.get_bpm())


class OnsetEnvelope:
    """Half-wave rectified log-magnitude flux of the whole band and of the bass
    band, one value per ENVELOPE_HOP samples, worked out as samples arrive.
    Frame k is centred at OFFSET + k * ENVELOPE_HOP / sample_rate seconds."""

    def __init__(self, sample_rate):
        self.sample_rate = sample_rate
        self.offset = ENVELOPE_WINDOW / 2.0 / sample_rate - ENVELOPE_WINDOW / sample_rate
        self._window = np.hanning(ENVELOPE_WINDOW).astype(np.float32)
        self._bass_bins = max(2, int(BASS_HZ * ENVELOPE_WINDOW / sample_rate))
        # Silence before the signal lets a note at time 0 show as an onset.
        self._pending = np.zeros(ENVELOPE_WINDOW, dtype=np.float32)
        self._previous = None
        self._flux, self._bass = [], []

    def feed(self, mono):
        data = np.concatenate((self._pending, mono.astype(np.float32, copy=False)))
        frames = max(0, (len(data) - ENVELOPE_WINDOW) // ENVELOPE_HOP + 1)
        if frames == 0:
            self._pending = data
            return
        windows = np.lib.stride_tricks.sliding_window_view(data, ENVELOPE_WINDOW)[::ENVELOPE_HOP][:frames]
        magnitude = np.abs(scipy.fft.rfft(windows * self._window, axis=1, workers=-1))
        spectrum = np.log1p(np.float32(100.0) * magnitude)
        previous = spectrum[:1] if self._previous is None else self._previous
        difference = np.maximum(0.0, np.diff(np.concatenate((previous, spectrum)), axis=0))
        self._flux.append(difference.sum(axis=1))
        self._bass.append(difference[:, 1:self._bass_bins].sum(axis=1))
        self._previous = spectrum[-1:]
        self._pending = data[frames * ENVELOPE_HOP:]

    def finish(self):
        """(flux, bass) as arrays."""
        if not self._flux:
            return np.zeros(0, dtype=np.float32), np.zeros(0, dtype=np.float32)
        return np.concatenate(self._flux), np.concatenate(self._bass)


def _normalized(envelope):
    if envelope.size == 0:
        return envelope
    centred = envelope - np.median(envelope)
    spread = centred.std()
    return centred / spread if spread > 0 else centred


def choose_period(envelope, bass, harmony, frame_rate, aubio_bpm):
    """The beat period in frames at the metrical level a player would tap;
    a recording too short or too plain for that keeps aubio's tempo."""
    period = choose_level(envelope, bass, harmony, frame_rate)
    if period is not None:
        return period
    return frame_rate * 60.0 / (aubio_bpm if MIN_BPM <= aubio_bpm <= MAX_BPM else DEFAULT_BPM)


def track_beats(envelope, periods):
    """Frames of the beats that best follow the envelope with spacings near
    the local period PERIODS[frame] (dynamic programming, worked half a
    period at a time)."""
    count = len(envelope)
    if count == 0:
        return np.zeros(0, dtype=int)
    score = envelope.astype(np.float64).copy()
    previous = np.full(count, -1, dtype=int)
    first = max(1, int(round(periods[0] / 2)))
    longest = first + 1
    while first < count:
        period = float(periods[first])
        shortest = max(1, int(round(period / 2)))
        longest = max(shortest + 1, int(round(period * 2)))
        offsets = np.arange(shortest, longest + 1)
        penalty = -TIGHTNESS * np.log(offsets / period) ** 2
        frames = np.arange(first, min(count, first + shortest))
        candidates = frames[:, None] - offsets[None, :]
        valid = candidates >= 0
        totals = np.where(valid, score[np.maximum(candidates, 0)] + penalty[None, :], -np.inf)
        best = np.argmax(totals, axis=1)
        gain = totals[np.arange(len(frames)), best]
        link = gain > 0
        score[frames[link]] += gain[link]
        previous[frames[link]] = candidates[np.arange(len(frames)), best][link]
        first += shortest
    tail = score[max(0, count - longest):]
    last = max(0, count - longest) + int(np.argmax(tail))
    beats = []
    while last >= 0:
        beats.append(last)
        last = previous[last]
    return np.array(beats[::-1], dtype=int)


def fit_grid(times, period_seconds):
    """Least-squares line through the beats numbered by their spacing:
    (start, interval, rms residual, largest residual)."""
    steps = np.maximum(1, np.round(np.diff(times) / period_seconds)).astype(int)
    numbers = np.concatenate(([0], np.cumsum(steps)))
    interval, start = np.polyfit(numbers, times, 1)
    residual = times - (start + interval * numbers)
    return start, interval, float(np.sqrt(np.mean(residual ** 2))), float(np.max(np.abs(residual)))


def beat_synchronous_chroma(mono, sample_rate, times):
    """A 12-bin pitch-class profile of the first part of each beat."""
    size = 4096 if sample_rate > 8000 else 2048
    usable, classes = pitch_class_map(size, sample_rate, (90.0, 2000.0))
    window = np.hanning(size)
    profiles = np.zeros((len(times), 12))
    for i, time in enumerate(times):
        begin = int(time * sample_rate)
        piece = mono[begin:begin + size]
        if len(piece) < size // 4:
            continue
        magnitude = np.abs(np.fft.rfft(piece * window[:len(piece)], size))[usable]
        np.add.at(profiles[i], classes, magnitude)
        total = np.linalg.norm(profiles[i])
        if total > 0:
            profiles[i] /= total
    return profiles


def choose_downbeats(beat_frames, flux, bass, chroma):
    """(meter, phase): the bar length and the first downbeat's index."""
    count = len(beat_frames)
    if count < 2 * max(METERS):
        return METERS[0], 0

    def around(envelope):
        return np.array([envelope[max(0, f - 1):f + 2].max() for f in beat_frames])

    change = np.zeros(count)
    change[1:] = 1.0 - np.sum(chroma[1:] * chroma[:-1], axis=1)
    features = [around(flux), around(bass), change]
    strength = sum((f - f.mean()) / (f.std() if f.std() > 0 else 1.0) for f in features)
    best = (METERS[0], 0, -math.inf)
    for meter in METERS:
        for phase in range(meter):
            chosen = np.zeros(count, dtype=bool)
            chosen[phase::meter] = True
            contrast = strength[chosen].mean() - strength[~chosen].mean()
            if contrast > best[2] + 1e-9:
                best = (meter, phase, contrast)
    return best[0], best[1]


def _autocorrelation(envelope, max_lag):
    size = 1 << int(math.ceil(math.log2(len(envelope) * 2 + 1)))
    spectrum = np.fft.rfft(envelope, size)
    return np.fft.irfft(spectrum * np.conj(spectrum), size)[:max_lag + 1]


def has_clear_pulse(flux, envelope, period):
    """Whether onsets stand out of the signal and recur at the beat period."""
    median = float(np.median(flux))
    if median > 0 and np.percentile(flux, 99) < ONSET_STRENGTH_FLOOR * median:
        return False
    lag = int(round(period))
    if lag >= len(envelope):
        return True
    acf = _autocorrelation(envelope - envelope.mean(), lag)
    return acf[0] > 0 and acf[lag] / acf[0] >= PULSE_FLOOR


def analyze_rhythm(mono, sample_rate, aubio_tempo, onsets, duration):
    """Tempo, confidence, beats, downbeat times and the first downbeat's index."""
    flux, bass = onsets.finish()
    offset = onsets.offset
    frame_rate = sample_rate / ENVELOPE_HOP
    if flux.size < 4 or not np.any(flux > 0):
        return DEFAULT_BPM, 0.0, [], [], 0
    envelope = _normalized(flux)
    harmony = np.repeat(change_envelope(mono, sample_rate, CHANGE_HOP), CHANGE_HOP // ENVELOPE_HOP)
    harmony = np.pad(harmony, (0, max(0, len(flux) - len(harmony))))[:len(flux)]
    bass_envelope, harmony = _normalized(bass), _normalized(harmony)
    period = choose_period(envelope, bass_envelope, harmony, frame_rate, aubio_tempo.bpm)
    if not has_clear_pulse(flux, envelope, period):
        return DEFAULT_BPM, 0.0, [], [], 0
    frames = track_beats(envelope + BASS_SHARE * bass_envelope, local_periods(envelope, period, frame_rate))

    # Keep the beats where the music is: from half a period before the first
    # clear onset to half a period after the last.
    active = np.nonzero(envelope > 1.0)[0]
    if active.size == 0:
        return DEFAULT_BPM, 0.0, [], [], 0
    frames = frames[(frames >= active[0] - period / 2) & (frames <= active[-1] + period / 2)]
    if len(frames) < 2:
        return 60.0 * frame_rate / period, 0.0, [], [], 0
    times = frames / frame_rate + offset
    start, interval, rms, largest = fit_grid(times, period / frame_rate)
    if rms < STEADY_RMS_SECONDS and largest < STEADY_MAX_SECONDS:
        numbers = np.round((times - start) / interval)
        times = start + interval * np.arange(numbers[0], numbers[-1] + 1)
        bpm = 60.0 / interval
    else:
        bpm = 60.0 / float(np.median(np.diff(times)))
    times = np.unique(np.clip(times, 0.0, duration))
    times = times[(times > 0.0) | (np.arange(len(times)) == 0)]
    beat_frames = np.clip(np.round((times - offset) * frame_rate).astype(int), 0, len(flux) - 1)

    on_beat = np.array([envelope[max(0, f - 1):f + 2].max() for f in beat_frames])
    half = np.clip(beat_frames + int(round(period / 2)), 0, len(flux) - 1)
    off_beat = np.array([envelope[max(0, f - 1):f + 2].max() for f in half])
    on, off = float(np.maximum(on_beat, 0).mean()), float(np.maximum(off_beat, 0).mean())
    confidence = max(0.0, min(1.0, (on - off) / on)) if on > 0 else 0.0

    meter, phase = choose_downbeats(beat_frames, flux, bass, beat_synchronous_chroma(mono, sample_rate, times))
    downbeats = [float(t) for t in times[phase::meter]]
    return float(bpm), confidence, [float(t) for t in times], downbeats, int(phase)
