import json
import os
import shutil
import subprocess
import tempfile
import unittest

import numpy as np
from scipy import signal

from transcriber.tests.damaged_media import PCM, corrupt, encode, noise_bursts, write_wav
from transcriber.tests.engine_run import ENGINE, EngineRun, request
from transcriber.tests.fixtures import RenderedPiecesTest
from transcriber.tests.test_analysis import read_wav

NOT_FINITE = "The audio holds samples that are not finite numbers (NaN or infinity)."
NO_SCRATCH_SPACE = "There is not enough free space in the temporary folder."
NO_OUTPUT_SPACE = "There is not enough free space to write the output file."


class PianoTest(RenderedPiecesTest):
    """A test case with one short piano recording, `piano`."""

    PIECES = [(100, 4)]
    SECONDS = 10.0

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.piano = cls.pieces[(100, 4)][0]


class HostileInputTest(PianoTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        rng = np.random.default_rng(5)
        noise = rng.standard_normal((44100 * 3, 2)) * 0.1
        cls.media = {}

        def add(name, rate, samples, sample_format=None):
            path = os.path.join(cls.folder.name, name)
            write_wav(path, rate, samples, *([sample_format] if sample_format else []))
            cls.media[name] = path

        for position, value in ((0, np.nan), (70000, np.nan), (44100 * 3 - 1, np.inf), (9000, -np.inf)):
            damaged = noise.copy()
            damaged[position, position % 2] = value
            add(f"bad-{position}.wav", 44100, damaged)
        add("one-hertz.wav", 1, noise[:441] * 3000, PCM)
        add("huge-rate.wav", 1 << 29, noise * 3000, PCM)
        add("low-rate.wav", 4000, noise[:4000 * 3] * 3000, PCM)

    def output_folder(self):
        folder = tempfile.mkdtemp(dir=self.folder.name)
        self.addCleanup(shutil.rmtree, folder)
        return folder

    def assert_refused(self, run, sentence):
        self.assertEqual(run.status, 1)
        self.assertEqual(run.terminal, {"event": "error", "error": {"message": sentence}})
        self.assertEqual(run.stderr, sentence + "\n")

    def test_each_refusal_is_one_sentence_and_leaves_no_file(self):
        m = self.media
        huge_number = "9" * 400
        cases = [  # (name, operation, source, keys or a raw request line, sentence)
            ("NaN first, normalize", "normalize", m["bad-0.wav"], {}, NOT_FINITE),
            ("NaN inside, render", "render_audio", m["bad-70000.wav"], {"trim_start": 0}, NOT_FINITE),
            ("+inf at the end, normalize", "normalize", m["bad-132299.wav"], {}, NOT_FINITE),
            ("-inf, analyze", "analyze", m["bad-9000.wav"], {"detect_beats": True}, NOT_FINITE),
            ("NaN, preview", "preview", m["bad-70000.wav"], {"options": {"trim_start": 0, "trim_end": 3}},
             NOT_FINITE),
            ("1 Hz, analyze", "analyze", m["one-hertz.wav"], {"detect_beats": True},
             "The audio's sample rate of 1 Hz is not supported."),
            ("1 Hz, preview", "preview", m["one-hertz.wav"], {"options": {"trim_start": 0, "trim_end": 60}},
             "The audio's sample rate of 1 Hz is not supported."),
            ("2^29 Hz, render", "render_audio", m["huge-rate.wav"], {"trim_start": 0},
             "The audio's sample rate of 536870912 Hz is not supported."),
            ("400-digit trim start", "render_audio", self.piano, '"trim_start": ' + huge_number,
             'The request has an invalid "trim_start".'),
            ("400-digit trim end", "preview", self.piano,
             '"options": {"trim_start": 0, "trim_end": ' + huge_number + "}", 'The range has an invalid "trim_end".'),
            ("name too long", "render_audio", self.piano, {"trim_start": 0, "name": "n" * 252 + ".wav"},
             "The output file name is too long."),
        ]
        for name, operation, source, keys, sentence in cases:
            with self.subTest(name):
                outputs = self.output_folder()
                body = request(operation, source)
                if operation in ("normalize", "render_audio"):
                    file_name = keys.pop("name", "out.wav") if isinstance(keys, dict) else "out.wav"
                    body["output_path"] = os.path.join(outputs, file_name)
                if isinstance(keys, dict):
                    body.update(keys)
                    line = json.dumps(body)
                else:
                    line = json.dumps(body)[:-1] + ", " + keys + "}"
                self.assert_refused(EngineRun(line), sentence)
                self.assertEqual(os.listdir(outputs), [])

    def test_extreme_but_valid_requests_succeed(self):
        piano_rate, piano = read_wav(self.piano)
        outputs = self.output_folder()
        for length in (250, 255):
            with self.subTest(name_length=length):
                output = os.path.join(outputs, "n" * (length - 4) + ".wav")
                run = EngineRun(request("render_audio", self.piano, output_path=output, trim_start=0, trim_end=1e308))
                self.assertEqual(run.status, 0, run.stderr)
                self.assertEqual(read_wav(output)[1].shape, piano.shape)
                self.assertEqual(os.listdir(outputs), [os.path.basename(output)])
                os.unlink(output)

        ten_channels = os.path.join(self.folder.name, "ten-channels.wav")
        write_wav(ten_channels, piano_rate, np.tile(piano, (1, 5)))
        for name, source, end in (("range end 1e308", self.piano, 1e308), ("ten channels", ten_channels, 8.0)):
            with self.subTest(name):
                run = EngineRun(request("preview", source, source_profile="piano",
                                        options={"trim_start": 1.0, "trim_end": end}))
                self.assertEqual(run.status, 0, run.stderr)
                notes = run.result["notes"]
                self.assertGreater(len(notes), 10)
                self.assertLessEqual(max(n["end"] for n in notes), len(piano) / piano_rate - 1.0 + 1e-6)

        run = EngineRun(request("analyze", self.media["low-rate.wav"], detect_beats=True))
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.result["sample_rate"], 4000)


def can_mount_in_a_namespace():
    try:
        return subprocess.run(["unshare", "-Urm", "true"], capture_output=True).returncode == 0
    except OSError:
        return False


@unittest.skipUnless(can_mount_in_a_namespace(), "needs unshare with user namespaces")
class FullFolderTest(PianoTest):
    """The engine run in a mount namespace where a 256 KiB tmpfs is the
    temporary folder or the output folder."""

    def run_on_small_folder(self, body, full):
        script = ('mount -t tmpfs -o size=256k tmpfs "$0" || exit 99; "$@"; status=$?; '
                  'ls -A "$0" > "$0.listing"; exit $status')
        command = ["unshare", "-Urm", "sh", "-c", script, full] + ENGINE
        run = EngineRun(body, command=command, environment=dict(os.environ, TMPDIR=full))
        with open(full + ".listing") as listing:
            left = listing.read().split()
        return run, left

    def test_full_folders_give_a_sentence_and_leave_nothing(self):
        cases = [  # (name, operation, keys, sentence)
            ("preview samples", "preview", {"options": {"trim_start": 0, "trim_end": 20}}, NO_SCRATCH_SPACE),
            ("analysis signal", "analyze", {"detect_beats": True}, NO_SCRATCH_SPACE),
            ("render output", "render_audio", {"trim_start": 0}, NO_OUTPUT_SPACE),
            ("normalized output", "normalize", {}, NO_OUTPUT_SPACE),
        ]
        for name, operation, keys, sentence in cases:
            with self.subTest(name):
                full = tempfile.mkdtemp(dir=self.folder.name)
                body = request(operation, self.piano, **keys)
                if operation in ("render_audio", "normalize"):
                    body["output_path"] = os.path.join(full, "out.wav")
                run, left = self.run_on_small_folder(body, full)
                self.assertEqual(run.status, 1, run.stderr)
                self.assertEqual(run.stderr, sentence + "\n")
                self.assertEqual(left, [])


class DamagedTimelineTest(unittest.TestCase):
    """A few corrupt packets in a compressed file leave the later audio at its
    place and the length unchanged: the gap is filled with silence."""

    FORMATS = [("m4a", ["-c:a", "aac", "-b:a", "128k"]), ("ogg", ["-c:a", "libvorbis"]), ("flac", []),
               ("opus", ["-c:a", "libopus"])]

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.clean = os.path.join(cls.folder.name, "bursts.wav")
        write_wav(cls.clean, 44100, noise_bursts(44100, 20))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def render(self, source):
        output = source + ".rendered.wav"
        run = EngineRun(request("render_audio", source, output_path=output, trim_start=0))
        self.assertEqual(run.status, 0, run.stderr)
        return read_wav(output)

    def test_audio_after_the_damage_stays_in_place(self):
        for extension, options in self.FORMATS:
            with self.subTest(extension):
                encoded = os.path.join(self.folder.name, "bursts." + extension)
                damaged = os.path.join(self.folder.name, "damaged." + extension)
                encode(self.clean, encoded, *options)
                corrupt(encoded, damaged)
                rate, clean = self.render(encoded)
                _, broken = self.render(damaged)
                self.assertLessEqual(abs(len(broken) - len(clean)), 0.01 * rate)
                # The last seconds, long after both damaged places, line up with the clean decode.
                search = int(1.5 * rate)
                tail = clean[len(clean) - 4 * rate:len(clean) - rate, 0]
                around = broken[len(clean) - 4 * rate - search:len(clean) - rate + search, 0]
                lag = int(np.argmax(signal.correlate(around, tail, mode="valid"))) - search
                self.assertLessEqual(abs(lag), 0.002 * rate)


if __name__ == "__main__":
    unittest.main()
