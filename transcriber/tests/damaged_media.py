"""Damaged and hostile media made at test time."""

import random
import struct
import subprocess

import numpy as np

PCM, IEEE_FLOAT = 1, 3


def write_wav(path, rate, samples, sample_format=IEEE_FLOAT):
    """A WAV file with whatever rate its header should claim, 16-bit or float."""
    samples = np.asarray(samples).reshape(len(samples), -1)
    channels = samples.shape[1]
    width = 4 if sample_format == IEEE_FLOAT else 2
    data = samples.astype("<f4" if sample_format == IEEE_FLOAT else "<i2").tobytes()
    fmt = struct.pack("<HHIIHH", sample_format, channels, rate, (rate * channels * width) & 0xFFFFFFFF,
                      channels * width, width * 8)
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt
                  + b"data" + struct.pack("<I", len(data)) + data)


def noise_bursts(rate, seconds, seed=7):
    """Stereo silence with a 50 ms burst of noise at every whole second plus
    a quarter: a signal whose position is easy to find by correlation."""
    rng = np.random.default_rng(seed)
    samples = np.zeros((int(rate * seconds), 2), dtype=np.float32)
    burst = int(0.05 * rate)
    for second in range(int(seconds)):
        begin = int((second + 0.25) * rate)
        samples[begin:begin + burst] = rng.uniform(-0.5, 0.5, (burst, 2))
    return samples


def encode(source, path, *options):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", source, *options, path], check=True)


def corrupt(path, damaged, fractions=(0.4, 0.6), length=3000, seed=3):
    """A copy of PATH with LENGTH random bytes at each of FRACTIONS of its size,
    as a bad sector or a broken download leaves a few packets."""
    rng = random.Random(seed)
    with open(path, "rb") as original:
        data = bytearray(original.read())
    for fraction in fractions:
        begin = int(len(data) * fraction)
        data[begin:begin + length] = bytes(rng.randrange(256) for _ in range(length))
    with open(damaged, "wb") as out:
        out.write(data)
