"""Pitch-class profiles of a mono signal, and how fast its harmony changes.

The harmonic-change envelope is high where the pitch classes of the moments
just before and just after a frame differ: at chord changes, which come on
bars and beats, rarely on the notes of a fast surface. Its magnitude profiles
are drawn from the bass and the accompaniment's register, where the harmony
lies and the melody mostly does not, and compressed so that one loud note
does not outweigh the rest of a chord.
"""

import numpy as np
import scipy.fft

CHANGE_WINDOW = 4096
CHANGE_BAND_HZ = (60.0, 380.0)  # bass and accompaniment, below G4
CHANGE_SIDE_FRAMES = 12  # frames on each side of a change, about 0.56 s at 11 kHz
BLOCK_FRAMES = 1024
SILENT_SHARE = 1e-3  # of the loudest frame's strongest partial: 60 dB down


def pitch_class_map(size, sample_rate, band):
    """(usable FFT bins, pitch class of each) for a window of SIZE samples,
    the bins inside BAND in hertz."""
    frequencies = np.fft.rfftfreq(size, 1.0 / sample_rate)
    usable = (frequencies > band[0]) & (frequencies < band[1])
    classes = np.round(12.0 * np.log2(frequencies[usable] / 440.0)).astype(int) % 12
    return usable, classes


def change_envelope(mono, sample_rate, hop):
    """The harmonic-change envelope, one value every HOP samples; frame k
    looks at the signal around sample k * HOP. MONO is read by slices."""
    usable, classes = pitch_class_map(CHANGE_WINDOW, sample_rate, CHANGE_BAND_HZ)
    folding = np.zeros((usable.sum(), 12), dtype=np.float32)
    folding[np.arange(len(classes)), classes] = 1.0
    window = np.hanning(CHANGE_WINDOW).astype(np.float32)
    count = len(mono) // hop + 1
    profiles = np.zeros((count, 12), dtype=np.float32)
    level = np.zeros(count, dtype=np.float32)
    half = CHANGE_WINDOW // 2
    for first in range(0, count, BLOCK_FRAMES):
        last = min(count, first + BLOCK_FRAMES)
        begin = first * hop - half
        data = np.asarray(mono[max(0, begin):(last - 1) * hop + half], dtype=np.float32)
        data = np.concatenate((np.zeros(max(0, -begin), dtype=np.float32), data,
                               np.zeros(CHANGE_WINDOW, dtype=np.float32)))
        frames = np.lib.stride_tricks.sliding_window_view(data, CHANGE_WINDOW)[::hop][:last - first]
        magnitude = np.abs(scipy.fft.rfft(frames * window, axis=1, workers=-1)[:, usable])
        profiles[first:last] = np.sqrt(magnitude) @ folding
        level[first:last] = magnitude.max(axis=1)
    sounding = level >= SILENT_SHARE * max(float(level.max(initial=0.0)), 1e-12)
    profiles[sounding] /= np.linalg.norm(profiles[sounding], axis=1, keepdims=True)
    profiles[~sounding] = 0.0
    return _change(profiles, CHANGE_SIDE_FRAMES)


def _change(profiles, side):
    """One minus the cosine between the summed profiles of the SIDE frames
    before and the SIDE frames from each frame on; zero where either is silent."""
    count = len(profiles)
    change = np.zeros(count)
    if count <= 2 * side:
        return change
    running = np.concatenate((np.zeros((1, 12)), np.cumsum(profiles, axis=0, dtype=np.float64)))
    frames = np.arange(side, count - side)
    before = running[frames] - running[frames - side]
    after = running[frames + side] - running[frames]
    norms = np.linalg.norm(before, axis=1) * np.linalg.norm(after, axis=1)
    sounding = norms > 0
    change[frames[sounding]] = 1.0 - np.sum(before * after, axis=1)[sounding] / norms[sounding]
    return change
