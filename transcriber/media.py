"""Decoding with the ffmpeg command, child processes that die with the engine,
and the engine's scratch files."""

import ctypes
import errno
import fcntl
import os
import signal
import struct
import subprocess
import tempfile

import numpy as np

from .protocol import EngineError

PR_SET_PDEATHSIG = 1
F_SETPIPE_SZ = 1031
PIPE_BYTES = 1 << 20
CHUNK_FRAMES = 65536
MIN_SAMPLE_RATE, MAX_SAMPLE_RATE = 4000, 768000
# Decoded audio is placed by its timestamps: a frame that starts more than
# 10 ms after the audio so far is preceded by silence, one that starts more
# than 10 ms before it loses its overlap. Smaller differences are timestamp
# rounding of the container and are left alone.
TIMELINE_FILTER = "aresample=async=1:min_hard_comp=0.010"


def _die_with_parent(parent):
    def prepare():
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
        if os.getppid() != parent:
            os._exit(1)
    return prepare


def spawn(arguments, **options):
    """Starts a child that is killed when the engine ends, by a signal included."""
    return subprocess.Popen(arguments, preexec_fn=_die_with_parent(os.getpid()), **options)


def _ffmpeg_input(path):
    # The "file:" protocol keeps a name with a colon or a leading dash from
    # being read as another protocol or an option.
    return "file:" + os.path.abspath(path)


class Decoder:
    """Float PCM from any media file that ffmpeg reads, in chunks of frames.

    By default the audio keeps its own sample rate and channels; RATE and
    CHANNELS ask ffmpeg to convert; decoding begins at START seconds.
    Samples that are not finite numbers fail the decoding, so that no
    measurement or output ever sees one."""

    def __init__(self, path, rate=None, channels=None, start=None):
        arguments = ["ffmpeg", "-nostdin", "-hide_banner", "-v", "error"]
        if start:
            arguments += ["-ss", f"{start:.6f}"]
        arguments += ["-i", _ffmpeg_input(path)]
        arguments += ["-map", "0:a:0", "-vn", "-sn", "-dn", "-af", TIMELINE_FILTER]
        if channels:
            arguments += ["-ac", str(channels)]
        if rate:
            arguments += ["-ar", str(rate)]
        arguments += ["-c:a", "pcm_f32le", "-f", "wav", "pipe:1"]
        self._errors = scratch_file()
        try:
            self._process = spawn(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self._errors)
        except OSError as error:
            self._errors.close()
            raise EngineError("The ffmpeg command could not be started.") from error
        try:
            # A larger pipe lets ffmpeg decode ahead while a chunk is analysed.
            fcntl.fcntl(self._process.stdout.fileno(), F_SETPIPE_SZ, PIPE_BYTES)
        except OSError:
            pass
        self.sample_rate, self.channels = self._read_header()

    def _read_exact(self, count):
        data = self._process.stdout.read(count)
        return data if data is not None else b""

    def _read_header(self):
        head = self._read_exact(12)
        if len(head) < 12 or head[:4] != b"RIFF" or head[8:12] != b"WAVE":
            self._fail()
        channels = rate = None
        while True:
            chunk = self._read_exact(8)
            if len(chunk) < 8:
                self._fail()
            name, size = chunk[:4], struct.unpack("<I", chunk[4:])[0]
            if name == b"data":
                break
            body = self._read_exact(size + (size & 1))
            if name == b"fmt " and len(body) >= 16:
                channels, rate = struct.unpack("<HI", body[2:8])
        if not channels or not rate:
            self._fail()
        if not MIN_SAMPLE_RATE <= rate <= MAX_SAMPLE_RATE:
            self.close()
            raise EngineError(f"The audio's sample rate of {rate} Hz is not supported.")
        return rate, channels

    def _fail(self):
        self._process.kill()
        self._process.wait()
        self._errors.seek(0)
        detail = self._errors.read().decode("utf-8", "replace")
        self._errors.close()
        if "does not contain any stream" in detail or "matches no streams" in detail:
            raise EngineError("The file has no audio track.")
        raise EngineError("The audio could not be decoded.")

    def chunks(self, frames=CHUNK_FRAMES):
        """Yields float32 arrays of shape (frames, channels); the last may be shorter."""
        frame_bytes = 4 * self.channels
        pending = b""
        while True:
            data = self._read_exact(frames * frame_bytes - len(pending))
            if not data:
                break
            pending += data
            usable = len(pending) - len(pending) % frame_bytes
            if usable:
                chunk = np.frombuffer(pending[:usable], dtype="<f4").reshape(-1, self.channels)
                if not np.isfinite(chunk).all():
                    self.close()
                    raise EngineError("The audio holds samples that are not finite numbers (NaN or infinity).")
                yield chunk
                pending = pending[usable:]
        self._process.stdout.close()
        if self._process.wait() != 0:
            self._fail()
        self._errors.close()

    def close(self):
        if self._process.poll() is None:
            self._process.kill()
            self._process.wait()
        if not self._errors.closed:
            self._errors.close()


NO_SCRATCH_SPACE = "There is not enough free space in the temporary folder."


def scratch_failure(error):
    if error.errno in (errno.ENOSPC, errno.EDQUOT):
        return EngineError(NO_SCRATCH_SPACE)
    return EngineError("The engine could not write to the temporary folder.")


def scratch_file():
    """An anonymous file in the temporary folder, gone when closed or when the engine ends."""
    try:
        return tempfile.TemporaryFile()
    except OSError as error:
        raise scratch_failure(error) from error


class SampleFile:
    """Mono float32 samples kept in a scratch file rather than in memory and
    read back by slices, as `samples[begin:end]` of an array would give them."""

    def __init__(self):
        self.file = scratch_file()
        self._length = 0

    def append(self, samples):
        data = np.ascontiguousarray(samples, dtype="<f4")
        try:
            self.file.write(data.data.cast("B"))
        except OSError as error:
            raise scratch_failure(error) from error
        self._length += len(data)

    def flush(self):
        try:
            self.file.flush()
        except OSError as error:
            raise scratch_failure(error) from error

    def __len__(self):
        return self._length

    def __getitem__(self, key):
        if not isinstance(key, slice) or key.step not in (None, 1):
            raise TypeError("a SampleFile is read by plain slices")
        begin, end, _ = key.indices(self._length)
        if end <= begin:
            return np.zeros(0, dtype=np.float32)
        self.flush()
        data = os.pread(self.file.fileno(), 4 * (end - begin), 4 * begin)
        return np.frombuffer(data, dtype="<f4")

    def close(self):
        self.file.close()


def source_format(path):
    """(sample rate, channels) of the source as it decodes, or the sentence
    that refuses it."""
    decoder = Decoder(path)
    decoder.close()
    return decoder.sample_rate, decoder.channels
