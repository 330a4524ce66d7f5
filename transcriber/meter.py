"""The metrical level: which of the pulses in a recording is the beat.

The onset envelope of piano music is periodic at every level at once (the
eighths of an arpeggio, the beats, the bars), and its strongest pulse is
often the surface rather than the beat. Each pulse of the envelope between
TACTUS_BPM is scored by:
- how strong it is;
- whether bass onsets recur at a bar of three or four of its beats more than
  anywhere within the bar (a bar is the shortest period of the bass);
- whether the harmony changes at such a bar more than anywhere within it:
  chords change on bars and beats, never on every note of a fast surface, so
  a level whose bar is half the harmonic period is the surface's;
- whether something moves between its beats (a level faster than
  PLAIN_BEAT_BPM with nothing faster than itself is the surface, not the
  beat; at a usual tempo, a piece in plain quarter notes beats its surface);
- a broad log-normal tempo prior.
The beat's local period then follows the music through a tempogram.
"""

import math

import numpy as np

TACTUS_BPM = (40.0, 200.0)
PRIOR_BPM, PRIOR_WIDTH = 100.0, 0.8  # log-normal: centre and spread in natural log units
BAR_SECONDS_MAX = 6.0
METERS = (4, 3)
SHORTER_RANGE = (0.3, 0.8)
PULSE_SHARE = 0.5
TEMPOGRAM_SECONDS, TEMPOGRAM_HOP_SECONDS = 8.0, 1.0
FOLLOW_RATIO = 1.3
FOLLOW_PENALTY = 0.4
HALF_WEIGHT = 0.5
W_PULSE, W_BASS, W_HARMONY, W_SUB, SUB_CAP = 2.0, 2.0, 2.0, 2.0, 0.25
# Between the quarters of a plain piece at 120 and the eighths of one at 66.
PLAIN_BEAT_BPM = 126.0


def normalized_autocorrelation(values, max_lag):
    centred = values - values.mean()
    size = 1 << int(math.ceil(math.log2(len(centred) * 2 + 1)))
    spectrum = np.fft.rfft(centred, size)
    acf = np.fft.irfft(spectrum * np.conj(spectrum), size)[:max_lag + 1]
    if acf[0] <= 0:
        return np.zeros(max_lag + 1)
    # Unbiased: each lag averaged over the overlap it has.
    acf = acf / np.maximum(1, len(centred) - np.arange(max_lag + 1))
    return acf / acf[0]


def _near(acf, lag, spread=0.03):
    low = max(1, int(math.floor(lag * (1 - spread))))
    high = min(len(acf) - 1, int(math.ceil(lag * (1 + spread))))
    return float(acf[low:high + 1].max()) if high >= low else 0.0


def _peak_lags(acf, shortest, longest):
    lags = np.arange(max(2, shortest), min(longest, len(acf) - 1))
    return lags[(acf[lags] > acf[lags - 1]) & (acf[lags] >= acf[lags + 1])]


def _refined(acf, lag):
    before, at, after = acf[lag - 1], acf[lag], acf[lag + 1]
    bend = before - 2 * at + after
    return lag + (0.5 * (before - after) / bend if bend < 0 else 0.0)


def _bar_contrast(acf, period, max_lag):
    """How much more ACF shows at a bar of three or four beats than anywhere
    between a third and four fifths of that bar, for the meter that shows
    most: a bar is the shortest period of the accents."""
    best = -math.inf
    for meter in METERS:
        bar = meter * period
        if bar < max_lag:
            shorter = acf[int(bar * SHORTER_RANGE[0]):int(bar * SHORTER_RANGE[1]) + 1].max()
            best = max(best, _near(acf, bar) - shorter)
    return 0.0 if best == -math.inf else best


def level_scores(envelope, bass, harmony, frame_rate):
    """(period in frames, score, details) for each candidate beat period."""
    shortest = int(math.floor(frame_rate * 60.0 / TACTUS_BPM[1]))
    longest = int(math.ceil(frame_rate * 60.0 / TACTUS_BPM[0]))
    max_lag = min(len(envelope) - 1, int(BAR_SECONDS_MAX * frame_rate))
    if max_lag < 3 * longest:
        return []
    pulse = normalized_autocorrelation(envelope, max_lag)
    bass_acf = normalized_autocorrelation(bass, max_lag)
    harmony_acf = normalized_autocorrelation(harmony, max_lag)
    peaks = _peak_lags(pulse, shortest, longest)
    if peaks.size == 0:
        return []
    strongest = pulse[peaks].max()
    if strongest <= 0:
        return []
    rows = []
    for lag in peaks[pulse[peaks] >= PULSE_SHARE * strongest]:
        period = _refined(pulse, int(lag))
        low = _bar_contrast(bass_acf, period, max_lag)
        changes = _bar_contrast(harmony_acf, period, max_lag)
        bpm = 60.0 * frame_rate / period
        prior = -0.5 * (math.log(bpm / PRIOR_BPM) / PRIOR_WIDTH) ** 2
        sub = max(_near(pulse, period / 2), _near(pulse, period / 3), _near(pulse, period / 4)) / strongest
        moving = SUB_CAP if bpm <= PLAIN_BEAT_BPM else min(sub, SUB_CAP)
        strength = pulse[int(lag)] / strongest
        score = prior + W_PULSE * strength + W_BASS * low + W_HARMONY * changes + W_SUB * moving
        rows.append((period, score, dict(bpm=bpm, pulse=strength, bass=low, harmony=changes, prior=prior, sub=sub)))
    return rows


def choose_level(envelope, bass, harmony, frame_rate):
    """The beat period in frames, or None when the recording is too short
    or too plain to tell."""
    rows = level_scores(envelope, bass, harmony, frame_rate)
    return max(rows, key=lambda row: row[1])[0] if rows else None


def local_periods(envelope, period, frame_rate):
    """The beat period at every frame: in each sliding window, the lag within
    a ratio of FOLLOW_RATIO of PERIOD whose autocorrelation, with that of its
    half, is highest, smoothed over a few windows and read between window
    centres."""
    count = len(envelope)
    size = int(TEMPOGRAM_SECONDS * frame_rate)
    hop = int(TEMPOGRAM_HOP_SECONDS * frame_rate)
    low = max(2, int(math.floor(period / FOLLOW_RATIO)))
    high = int(math.ceil(period * FOLLOW_RATIO)) + 1
    if count < size or size <= high + 1:
        return np.full(count, float(period))
    centres, found = [], []
    for first in range(0, count - size + 1, hop):
        acf = normalized_autocorrelation(envelope[first:first + size], high + 1)
        lags = np.arange(low, high)
        # A beat's half is a pulse too; that keeps a grouping of three
        # eighths from passing for the beat.
        halves = acf[np.round(lags / 2).astype(int)]
        weights = acf[lags] + HALF_WEIGHT * halves - FOLLOW_PENALTY * np.abs(np.log(lags / period))
        lag = int(lags[np.argmax(weights)])
        found.append(_refined(acf, lag) if 1 <= lag < high else float(lag))
        centres.append(first + size / 2)
    found = np.asarray(found)
    if len(found) >= 3:
        found = np.array([np.median(found[max(0, k - 2):k + 3]) for k in range(len(found))])
    return np.interp(np.arange(count), centres, found)
