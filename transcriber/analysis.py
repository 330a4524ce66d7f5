"""The "analyze" operation: duration, sample rate, waveform peaks, tempo, beats
and downbeats, worked out while ffmpeg decodes."""

import base64
import math

import numpy as np
from .beats import DEFAULT_BPM, AubioTempo, OnsetEnvelope, analyze_rhythm
from .media import Decoder, SampleFile

PEAK_BLOCK = 64
PEAKS_PER_SECOND = 100
MAX_PEAKS = 30000
PEAK_GROUP = 2048
ANALYSIS_RATE = 11025


class Downsampler:
    """Mono at sample_rate / factor, close to ANALYSIS_RATE: the mean of each
    run of FACTOR frames over all channels. That box filter lets a little
    aliasing through, which onset and chroma measures do not mind."""

    def __init__(self, sample_rate, channels):
        self.factor = max(1, int(round(sample_rate / ANALYSIS_RATE)))
        self.rate = sample_rate / self.factor
        self._width = self.factor * channels
        self._pending = np.zeros(0, dtype=np.float32)

    def feed(self, chunk):
        flat = chunk.reshape(-1)
        if self._pending.size:
            flat = np.concatenate((self._pending, flat))
        usable = len(flat) - len(flat) % self._width
        self._pending = flat[usable:]
        return flat[:usable].reshape(-1, self._width).mean(axis=1, dtype=np.float32)


def pack_peaks(values):
    """Little-endian unsigned 16-bit values of 0..1 levels, in standard base64."""
    scaled = np.round(np.clip(values, 0.0, 1.0) * 65535.0).astype("<u2")
    return base64.b64encode(scaled.tobytes()).decode("ascii")


def peaks_at_even_times(block_peaks, frames, sample_rate):
    """Levels at COUNT evenly spaced times from 0 to the duration: each the
    largest block maximum within half a spacing of its time."""
    duration = frames / sample_rate
    count = int(min(MAX_PEAKS, max(2, math.ceil(duration * PEAKS_PER_SECOND) + 1)))
    if block_peaks.size == 0:
        return np.zeros(count)
    centres = np.linspace(0.0, duration, count)
    half = duration / (count - 1) / 2.0
    block_seconds = PEAK_BLOCK / sample_rate
    low = np.clip(np.floor((centres - half) / block_seconds), 0, block_peaks.size - 1).astype(int)
    high = np.clip(np.ceil((centres + half) / block_seconds), 1, block_peaks.size).astype(int)
    high = np.maximum(high, low + 1)
    result = np.empty(count)
    for begin in range(0, count, PEAK_GROUP):
        part = slice(begin, begin + PEAK_GROUP)
        result[part] = run_maxima(block_peaks, low[part], high[part])
    return result


def run_maxima(values, low, high):
    """The maximum of VALUES over each [low, high) run, through a sparse table
    of powers of two over only the stretch that these runs cover."""
    offset = int(low.min())
    values, low, high = values[offset:int(high.max())], low - offset, high - offset
    length = high - low
    table = [values]
    while (1 << len(table)) <= length.max():
        previous = table[-1]
        step = 1 << (len(table) - 1)
        table.append(np.maximum(previous[:-step], previous[step:]))
    level = np.floor(np.log2(length)).astype(int)
    result = np.empty(len(low))
    for k in np.unique(level):
        chosen = level == k
        first, last = low[chosen], high[chosen] - (1 << k)
        result[chosen] = np.maximum(table[k][first], table[k][last])
    return result


def analyze(source, request, events):
    detect_beats = request.get("detect_beats") is True
    decoder = Decoder(source)
    rate, channels = decoder.sample_rate, decoder.channels
    downsampler = Downsampler(rate, channels)
    tempo = AubioTempo(downsampler.rate) if detect_beats else None
    onsets = OnsetEnvelope(downsampler.rate) if detect_beats else None
    block_peaks = []
    mono = SampleFile() if detect_beats else None
    frames = 0
    leftover = np.zeros((0, channels), dtype=np.float32)
    try:
        for chunk in decoder.chunks():
            frames += len(chunk)
            whole = np.concatenate((leftover, chunk)) if leftover.size else chunk
            usable = len(whole) - len(whole) % PEAK_BLOCK
            block_peaks.append(np.abs(whole[:usable]).reshape(-1, PEAK_BLOCK * channels).max(axis=1))
            leftover = whole[usable:]
            if detect_beats:
                reduced = downsampler.feed(chunk)
                mono.append(reduced)
                tempo.feed(reduced)
                onsets.feed(reduced)
            seconds = frames / rate
            events.progress(5 + 75 * (1 - math.exp(-seconds / 240.0)), "Analyzing audio…")
    finally:
        decoder.close()
    if leftover.size:
        block_peaks.append(np.abs(leftover).max(axis=(0, 1), keepdims=False).reshape(1))
    block_peaks = np.concatenate(block_peaks) if block_peaks else np.zeros(0, dtype=np.float32)
    duration = frames / rate

    result = {
        "duration": duration,
        "sample_rate": rate,
        "peak_encoding": "u16le-base64",
        "peaks_u16le": pack_peaks(peaks_at_even_times(block_peaks, frames, rate)),
        "bpm": DEFAULT_BPM,
        "confidence": 0.0,
        "beats": [],
        "downbeats": [],
        "downbeat_index": 0,
    }
    if detect_beats:
        events.progress(85, "Finding beats…")
        bpm, confidence, beats, downbeats, downbeat_index = analyze_rhythm(mono, downsampler.rate, tempo, onsets, duration)
        mono.close()
        result.update(bpm=bpm, confidence=confidence, beats=beats, downbeats=downbeats,
                      downbeat_index=downbeat_index)
    events.progress(100, "Analysis complete")
    return result
