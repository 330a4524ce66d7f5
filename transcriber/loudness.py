"""Integrated loudness after ITU-R BS.1770 (K-weighting, gated 400 ms blocks),
true peak by four-times oversampling, and the gain-only "normalize" operation."""

import math

import numpy as np
from scipy import signal

from .media import Decoder
from .output_file import AtomicWavWriter
from .protocol import output_path, scaled_progress

TARGET_LUFS = -16.0
TRUE_PEAK_CEILING_DBTP = -1.0
ABSOLUTE_GATE_LUFS = -70.0
RELATIVE_GATE_LU = -10.0
BLOCK_SECONDS = 0.4
STEP_SECONDS = 0.1
SURROUND_WEIGHT = 1.41


def k_weighting(sample_rate):
    """The two biquads of the K-weighting filter for any sample rate, as
    second-order sections (the high shelf, then the high pass)."""
    shelf_f0, shelf_gain_db, shelf_q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * shelf_f0 / sample_rate)
    vh = 10.0 ** (shelf_gain_db / 20.0)
    vb = vh ** 0.4996667741545416
    a0 = 1.0 + k / shelf_q + k * k
    shelf = [(vh + vb * k / shelf_q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / shelf_q + k * k) / a0,
             1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / shelf_q + k * k) / a0]
    pass_f0, pass_q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * pass_f0 / sample_rate)
    a0 = 1.0 + k / pass_q + k * k
    high_pass = [1.0, -2.0, 1.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / pass_q + k * k) / a0]
    return np.array([shelf, high_pass])


def channel_weights(channels):
    # In a 5.1 file the LFE channel does not count and the surrounds weigh more.
    if channels == 6:
        return np.array([1.0, 1.0, 1.0, 0.0, SURROUND_WEIGHT, SURROUND_WEIGHT])
    return np.ones(channels)


class LoudnessMeter:
    """Integrated loudness of float samples shaped (frames, channels), fed in
    pieces: the K-weighted power is summed as it arrives, and only the sums
    at the edges of the 400 ms blocks are kept."""

    def __init__(self, sample_rate, channels):
        self._sections = k_weighting(sample_rate)
        self._state = np.zeros((len(self._sections), 2, channels))
        self._weights = channel_weights(channels)
        self._block = int(round(BLOCK_SECONDS * sample_rate))
        self._step = int(round(STEP_SECONDS * sample_rate))
        self.frames = 0
        self._total = 0.0
        self._block_starts, self._block_ends = [], []
        self._next_start = self._next_end = 0

    def feed(self, samples):
        if len(samples) == 0:
            return
        weighted, self._state = signal.sosfilt(self._sections, samples.astype(np.float64), axis=0, zi=self._state)
        running = np.concatenate(([self._total], self._total + np.cumsum((weighted * weighted) @ self._weights)))
        first, last = self.frames, self.frames + len(samples)
        self._next_start = self._keep_sums(running, first, last, self._next_start, 0, self._block_starts)
        self._next_end = self._keep_sums(running, first, last, self._next_end, self._block, self._block_ends)
        self._total = running[-1]
        self.frames = last

    def _keep_sums(self, running, first, last, number, lead, kept):
        """Keeps the running sums at frames number * step + lead that fall
        within [first, last]; returns the next block number."""
        final = (last - lead) // self._step
        if final < number:
            return number
        blocks = np.arange(number, final + 1)
        kept.append(running[blocks * self._step + lead - first])
        return final + 1

    def loudness(self):
        """LUFS; -inf for silence."""
        if self.frames == 0:
            return -math.inf
        if self.frames < self._block:
            energies = np.array([self._total / self.frames])
        else:
            ends = np.concatenate(self._block_ends)
            energies = (ends - np.concatenate(self._block_starts)[:len(ends)]) / self._block
        with np.errstate(divide="ignore"):
            loudness = -0.691 + 10.0 * np.log10(energies)
        gated = energies[loudness > ABSOLUTE_GATE_LUFS]
        if gated.size == 0:
            return -math.inf
        relative_gate = -0.691 + 10.0 * math.log10(gated.mean()) + RELATIVE_GATE_LU
        with np.errstate(divide="ignore"):
            kept = gated[-0.691 + 10.0 * np.log10(gated) > relative_gate]
        return -0.691 + 10.0 * math.log10(kept.mean())


class TruePeakMeter:
    """Largest absolute value after four-times oversampling, fed in pieces;
    each piece is oversampled with MARGIN frames of context on both sides."""

    MARGIN = 64

    def __init__(self):
        self.peak = 0.0
        self._held = None  # context frames followed by frames not yet measured
        self._context = 0

    def feed(self, samples):
        if len(samples) == 0:
            return
        self.peak = max(self.peak, float(np.max(np.abs(samples))))
        data = samples if self._held is None else np.concatenate((self._held, samples))
        ready = len(data) - self.MARGIN
        if ready > self._context:
            self._measure(data, ready)
            keep_from = max(0, ready - self.MARGIN)
            self._held, self._context = data[keep_from:], ready - keep_from
        else:
            self._held = data

    def finish(self):
        if self._held is not None and len(self._held) > self._context:
            self._measure(self._held, len(self._held))
        self._held = None
        return self.peak

    def _measure(self, data, end):
        upsampled = signal.resample_poly(data, 4, 1, axis=0)[4 * self._context:4 * end]
        if upsampled.size:
            self.peak = max(self.peak, float(np.max(np.abs(upsampled))))


def integrated_loudness(samples, sample_rate):
    """LUFS of float samples shaped (frames, channels); -inf for silence."""
    meter = LoudnessMeter(sample_rate, samples.shape[1])
    meter.feed(samples)
    return meter.loudness()


def true_peak(samples, piece=1 << 17):
    meter = TruePeakMeter()
    for begin in range(0, len(samples), piece):
        meter.feed(samples[begin:begin + piece])
    return meter.finish()


def normalization_gain_db(loudness, peak):
    """The gain that brings LOUDNESS to the target without lifting the true
    peak above the ceiling; 0 for silence."""
    if not math.isfinite(loudness):
        return 0.0
    gain = TARGET_LUFS - loudness
    if peak > 0:
        gain = min(gain, TRUE_PEAK_CEILING_DBTP - 20.0 * math.log10(peak))
    return gain


def normalize(source, request, events):
    """Measures the whole source in one streaming pass, then decodes it again
    and writes it with the gain applied."""
    destination = output_path(request)
    events.progress(5, "Measuring loudness…")
    decoder = Decoder(source)
    try:
        rate, channels = decoder.sample_rate, decoder.channels
        loudness, peak = LoudnessMeter(rate, channels), TruePeakMeter()
        for chunk in decoder.chunks():
            loudness.feed(chunk)
            peak.feed(chunk)
            events.progress(5 + 40 * (1 - math.exp(-loudness.frames / rate / 240.0)), "Measuring loudness…")
    finally:
        decoder.close()
    gain = np.float32(10.0 ** (normalization_gain_db(loudness.loudness(), peak.finish()) / 20.0))
    report = scaled_progress(events, 50, 98)
    decoder = Decoder(source)
    try:
        with AtomicWavWriter(destination, rate, channels) as writer:
            for chunk in decoder.chunks():
                writer.write(chunk * gain)
                report(writer.frames / max(1, loudness.frames), "Writing normalized audio…")
            writer.commit()
    finally:
        decoder.close()
    events.progress(100, "Audio normalized")
    return {"output_path": destination}
