"""Integrated loudness after ITU-R BS.1770 (K-weighting, gated 400 ms blocks),
true peak by four-times oversampling, and the gain-only "normalize" operation."""

import math

import numpy as np
from scipy import signal

from .media import AtomicWavWriter, Decoder
from .protocol import output_path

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


def integrated_loudness(samples, sample_rate):
    """LUFS of float samples shaped (frames, channels); -inf for silence."""
    frames, channels = samples.shape
    if frames == 0:
        return -math.inf
    weighted = signal.sosfilt(k_weighting(sample_rate), samples.astype(np.float64), axis=0)
    power = (weighted * weighted) @ channel_weights(channels)
    block = int(round(BLOCK_SECONDS * sample_rate))
    step = int(round(STEP_SECONDS * sample_rate))
    if frames < block:
        energies = np.array([power.mean()])
    else:
        sums = np.concatenate(([0.0], np.cumsum(power)))
        starts = np.arange(0, frames - block + 1, step)
        energies = (sums[starts + block] - sums[starts]) / block
    with np.errstate(divide="ignore"):
        loudness = -0.691 + 10.0 * np.log10(energies)
    gated = energies[loudness > ABSOLUTE_GATE_LUFS]
    if gated.size == 0:
        return -math.inf
    relative_gate = -0.691 + 10.0 * math.log10(gated.mean()) + RELATIVE_GATE_LU
    with np.errstate(divide="ignore"):
        kept = gated[-0.691 + 10.0 * np.log10(gated) > relative_gate]
    return -0.691 + 10.0 * math.log10(kept.mean())


def true_peak(samples, piece=1 << 17, margin=64):
    """Largest absolute value after four-times oversampling, worked through
    in overlapping pieces so that long files stay small in memory."""
    frames = len(samples)
    peak = float(np.max(np.abs(samples))) if frames else 0.0
    for begin in range(0, frames, piece):
        low, high = max(0, begin - margin), min(frames, begin + piece + margin)
        upsampled = signal.resample_poly(samples[low:high], 4, 1, axis=0)
        keep = upsampled[4 * (begin - low):4 * (min(frames, begin + piece) - low)]
        if keep.size:
            peak = max(peak, float(np.max(np.abs(keep))))
    return peak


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
    destination = output_path(request)
    events.progress(5, "Reading audio…")
    decoder = Decoder(source)
    try:
        samples = decoder.read_all()
    finally:
        decoder.close()
    rate, channels = decoder.sample_rate, decoder.channels
    events.progress(40, "Measuring loudness…")
    loudness = integrated_loudness(samples, rate)
    peak = true_peak(samples)
    gain = 10.0 ** (normalization_gain_db(loudness, peak) / 20.0)
    events.progress(70, "Writing normalized audio…")
    with AtomicWavWriter(destination, rate, channels) as writer:
        for begin in range(0, len(samples), 1 << 18):
            writer.write(samples[begin:begin + (1 << 18)] * np.float32(gain))
        writer.commit()
    events.progress(100, "Audio normalized")
    return {"output_path": destination}
