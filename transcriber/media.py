"""Decoding with the ffmpeg command, child processes that die with the engine,
and WAV files written beside their destination and renamed into place."""

import ctypes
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
WAVE_FORMAT_IEEE_FLOAT = 3
WAVE_FORMAT_EXTENSIBLE = 0xFFFE
FLOAT_SUBFORMAT = bytes.fromhex("0300000000001000800000aa00389b71")
CHUNK_FRAMES = 65536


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
    CHANNELS ask ffmpeg to convert. START and DURATION (seconds) limit it."""

    def __init__(self, path, rate=None, channels=None, start=None, duration=None):
        arguments = ["ffmpeg", "-nostdin", "-hide_banner", "-v", "error"]
        if start:
            arguments += ["-ss", f"{start:.6f}"]
        arguments += ["-i", _ffmpeg_input(path)]
        if duration is not None:
            arguments += ["-t", f"{duration:.6f}"]
        arguments += ["-map", "0:a:0", "-vn", "-sn", "-dn"]
        if channels:
            arguments += ["-ac", str(channels)]
        if rate:
            arguments += ["-ar", str(rate)]
        arguments += ["-c:a", "pcm_f32le", "-f", "wav", "pipe:1"]
        self._errors = tempfile.TemporaryFile()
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
                yield np.frombuffer(pending[:usable], dtype="<f4").reshape(-1, self.channels)
                pending = pending[usable:]
        self._process.stdout.close()
        if self._process.wait() != 0:
            self._fail()
        self._errors.close()

    def read_all(self):
        parts = list(self.chunks())
        if not parts:
            return np.zeros((0, self.channels), dtype=np.float32)
        return np.concatenate(parts)

    def close(self):
        if self._process.poll() is None:
            self._process.kill()
            self._process.wait()
        if not self._errors.closed:
            self._errors.close()


def _wav_header(sample_rate, channels, frames):
    data_bytes = frames * channels * 4
    if channels > 2:
        fmt = struct.pack("<HHIIHHHHI", WAVE_FORMAT_EXTENSIBLE, channels, sample_rate, sample_rate * channels * 4,
                          channels * 4, 32, 22, 32, 0) + FLOAT_SUBFORMAT
    else:
        fmt = struct.pack("<HHIIHHH", WAVE_FORMAT_IEEE_FLOAT, channels, sample_rate, sample_rate * channels * 4,
                          channels * 4, 32, 0)
    fact = b"fact" + struct.pack("<II", 4, frames)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + fact + b"data" + struct.pack("<I", data_bytes)
    return b"RIFF" + struct.pack("<I", len(body) + data_bytes) + body


def _current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


class AtomicWavWriter:
    """A 32-bit float WAV file that appears at PATH only when it is complete.

    The data goes to a file in the same folder, which replaces PATH in one
    rename on commit; a failure or a kill leaves any existing file untouched."""

    MAX_DATA_BYTES = 0xFFFFFFFF - 64

    def __init__(self, path, sample_rate, channels):
        self.path = path
        self.sample_rate = sample_rate
        self.channels = channels
        self.frames = 0
        folder = os.path.dirname(path)
        try:
            self._file = tempfile.NamedTemporaryFile(dir=folder, prefix="." + os.path.basename(path) + ".",
                                                     suffix=".partial", delete=False)
        except OSError as error:
            raise EngineError("The output file could not be created.") from error
        self._file.write(_wav_header(sample_rate, channels, 0))

    def write(self, samples):
        samples = np.ascontiguousarray(samples, dtype="<f4").reshape(-1, self.channels)
        if (self.frames + len(samples)) * self.channels * 4 > self.MAX_DATA_BYTES:
            raise EngineError("The audio is too long for a WAV file.")
        try:
            self._file.write(samples.tobytes())
        except OSError as error:
            raise EngineError("The output file could not be written.") from error
        self.frames += len(samples)

    def commit(self):
        try:
            self._file.seek(0)
            self._file.write(_wav_header(self.sample_rate, self.channels, self.frames))
            self._file.flush()
            os.fsync(self._file.fileno())
            self._file.close()
            os.chmod(self._file.name, 0o666 & ~_current_umask())
            os.replace(self._file.name, self.path)
        except OSError as error:
            self.discard()
            raise EngineError("The output file could not be written.") from error

    def discard(self):
        if not self._file.closed:
            self._file.close()
        try:
            os.unlink(self._file.name)
        except FileNotFoundError:
            pass

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None:
            self.discard()
        return False
