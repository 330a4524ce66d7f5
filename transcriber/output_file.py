"""WAV files that appear at their destination only when complete.

The data goes to an anonymous file (O_TMPFILE) in the destination's folder,
which gets a name only when it is whole, so a failure, a cancel or a kill
leaves nothing behind and any existing file untouched. On a file system
without anonymous files (FAT, NFS, FUSE) the data goes to a short hidden name
instead, removed on a failure or on SIGTERM; only a SIGKILL can leave that one.
"""

import contextlib
import errno
import os
import secrets
import signal
import struct

import numpy as np

from .protocol import EngineError

WAVE_FORMAT_IEEE_FLOAT = 3
WAVE_FORMAT_EXTENSIBLE = 0xFFFE
FLOAT_SUBFORMAT = bytes.fromhex("0300000000001000800000aa00389b71")
NO_SPACE = (errno.ENOSPC, errno.EDQUOT)
ANONYMOUS_FILE_FLAG = getattr(os, "O_TMPFILE", 0)


def wav_header(sample_rate, channels, frames):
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


def write_failure(error):
    if error.errno in NO_SPACE:
        return EngineError("There is not enough free space to write the output file.")
    if error.errno == errno.ENAMETOOLONG:
        return EngineError("The output file name is too long.")
    return EngineError("The output file could not be written.")


@contextlib.contextmanager
def termination_deferred():
    """A SIGTERM that arrives inside waits until the block is done."""
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGTERM})


class _NamedPartials:
    """Hidden partial files to remove when SIGTERM ends the engine, which then
    still ends by that signal, as a cancelled job must."""

    def __init__(self):
        self.paths = set()
        self._previous = None

    def add(self, path):
        if not self.paths:
            self._previous = signal.signal(signal.SIGTERM, self._remove_all_and_die)
        self.paths.add(path)

    def remove(self, path):
        self.paths.discard(path)
        if not self.paths and self._previous is not None:
            signal.signal(signal.SIGTERM, self._previous)
            self._previous = None

    def _remove_all_and_die(self, number, frame):
        for path in list(self.paths):
            with contextlib.suppress(OSError):
                os.unlink(path)
        signal.signal(number, signal.SIG_DFL)
        os.kill(os.getpid(), number)


_named_partials = _NamedPartials()


def _hidden_name(folder):
    return os.path.join(folder, "." + secrets.token_hex(6) + ".partial")


class AtomicWavWriter:
    """A 32-bit float WAV file at PATH, written whole or not at all."""

    MAX_DATA_BYTES = 0xFFFFFFFF - 64

    def __init__(self, path, sample_rate, channels):
        self.path = path
        self.sample_rate = sample_rate
        self.channels = channels
        self.frames = 0
        self._folder = os.path.dirname(path)
        self._partial = None
        self._fd = self._open()
        try:
            self._write(wav_header(sample_rate, channels, 0))
        except EngineError:
            self.discard()
            raise

    def _open(self):
        if ANONYMOUS_FILE_FLAG:
            try:
                return os.open(self._folder, ANONYMOUS_FILE_FLAG | os.O_WRONLY | os.O_CLOEXEC, 0o666)
            except OSError as error:
                if error.errno not in (errno.EOPNOTSUPP, errno.EISDIR, errno.EINVAL):
                    raise self._create_failure(error) from error
        with termination_deferred():
            partial = _hidden_name(self._folder)
            try:
                fd = os.open(partial, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
            except OSError as error:
                raise self._create_failure(error) from error
            self._partial = partial
            _named_partials.add(partial)
        return fd

    @staticmethod
    def _create_failure(error):
        if error.errno in NO_SPACE:
            return write_failure(error)
        return EngineError("The output file could not be created.")

    def _write(self, data):
        view = memoryview(data)
        try:
            while view:
                view = view[os.write(self._fd, view):]
        except OSError as error:
            raise write_failure(error) from error

    def write(self, samples):
        samples = np.ascontiguousarray(samples, dtype="<f4").reshape(-1, self.channels)
        if (self.frames + len(samples)) * self.channels * 4 > self.MAX_DATA_BYTES:
            raise EngineError("The audio is too long for a WAV file.")
        self._write(samples.data.cast("B"))
        self.frames += len(samples)

    def commit(self):
        try:
            os.pwrite(self._fd, wav_header(self.sample_rate, self.channels, self.frames), 0)
            os.fsync(self._fd)
            with termination_deferred():
                if signal.SIGTERM in signal.sigpending():
                    return  # cancelled: the signal ends the engine before a name appears
                if self._partial is None:
                    self._link_into_place()
                else:
                    os.replace(self._partial, self.path)
                    _named_partials.remove(self._partial)
                    self._partial = None
        except OSError as error:
            self.discard()
            raise write_failure(error) from error
        self._close()

    def _link_into_place(self):
        anonymous = f"/proc/self/fd/{self._fd}"
        # A folder descriptor makes os.link use linkat, which follows the /proc link.
        folder = os.open(self._folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
        try:
            try:
                os.link(anonymous, self.path, dst_dir_fd=folder)
                return
            except FileExistsError:
                pass
            # Replacing a file needs a name of its own for the moment of the rename.
            named = _hidden_name(self._folder)
            os.link(anonymous, named, dst_dir_fd=folder)
            try:
                os.replace(named, self.path)
            except OSError:
                with contextlib.suppress(OSError):
                    os.unlink(named)
                raise
        finally:
            os.close(folder)

    def _close(self):
        if self._fd is not None:
            with contextlib.suppress(OSError):
                os.close(self._fd)
            self._fd = None

    def discard(self):
        self._close()
        if self._partial is not None:
            with contextlib.suppress(OSError):
                os.unlink(self._partial)
            _named_partials.remove(self._partial)
            self._partial = None

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None:
            self.discard()
        return False
