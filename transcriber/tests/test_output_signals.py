import json
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import numpy as np

from transcriber.tests.damaged_media import PCM, write_wav
from transcriber.tests.engine_run import ENGINE, ROOT, request

# The engine as on a file system without anonymous files: the output is
# written under a hidden name instead.
ENGINE_WITH_NAMED_PARTIALS = [ENGINE[0], "-c", "import sys, transcriber.output_file as output; "
                              "output.ANONYMOUS_FILE_FLAG = 0; "
                              "from transcriber.engine_service import main; sys.exit(main())"]


class SignalMidWriteTest(unittest.TestCase):
    """A cancel (SIGTERM) or a kill while the output is being written ends the
    engine by that signal and leaves the output folder as it was."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.source = os.path.join(cls.folder.name, "five-minutes.wav")
        rate = 44100
        t = np.arange(rate * 300) / rate
        tone = 3000 * np.sin(2 * np.pi * 220 * t) * (1 + np.sin(2 * np.pi * 0.5 * t))
        write_wav(cls.source, rate, np.stack([tone, tone], axis=1), PCM)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def stopped_mid_write(self, body, outputs, command):
        """Starts the engine, waits for its first event of the writing phase and
        stops it there (SIGSTOP); returns the process and the open output's
        name, or None when the engine had already finished writing."""
        process = subprocess.Popen(command, cwd=ROOT, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(process.stdout.close)
        process.stdin.write(json.dumps(body).encode() + b"\n")
        process.stdin.close()
        for line in process.stdout:
            event = json.loads(line)
            self.assertEqual(event["event"], "progress", event)
            if event.get("message") == "Writing normalized audio…" or (
                    body["operation"] == "render_audio" and event["value"] > 5):
                process.send_signal(signal.SIGSTOP)
                break
        fd_folder = f"/proc/{process.pid}/fd"
        open_outputs = [os.readlink(os.path.join(fd_folder, fd)) for fd in os.listdir(fd_folder)]
        open_outputs = [name for name in open_outputs if os.path.dirname(name) == outputs]
        if len(open_outputs) == 1:
            return process, open_outputs[0]
        process.kill()
        process.wait()
        return None

    def prepared_folder(self, existing):
        outputs = tempfile.mkdtemp(dir=self.folder.name)
        self.addCleanup(shutil.rmtree, outputs)
        output = os.path.join(outputs, "edited.wav")
        if existing:
            with open(output, "wb") as precious:
                precious.write(b"precious")
        return outputs, output

    def test_signals_mid_write_leave_nothing_behind(self):
        cases = [  # (operation, signal, an existing file at the output path, engine command)
            ("normalize", signal.SIGTERM, False, ENGINE),
            ("normalize", signal.SIGKILL, True, ENGINE),
            ("render_audio", signal.SIGTERM, True, ENGINE),
            ("render_audio", signal.SIGKILL, False, ENGINE),
            ("normalize", signal.SIGTERM, True, ENGINE_WITH_NAMED_PARTIALS),
            ("render_audio", signal.SIGTERM, False, ENGINE_WITH_NAMED_PARTIALS),
        ]
        for operation, number, existing, command in cases:
            named = command is ENGINE_WITH_NAMED_PARTIALS
            with self.subTest(operation=operation, signal=number.name, existing=existing, named_partial=named):
                # A busy machine may let the engine finish before it is stopped: then again.
                for _ in range(5):
                    outputs, output = self.prepared_folder(existing)
                    body = request(operation, self.source, output_path=output)
                    if operation == "render_audio":
                        body["trim_start"] = 0
                    stopped = self.stopped_mid_write(body, outputs, command)
                    if stopped:
                        break
                else:
                    self.fail("the engine was never stopped while it wrote its output")
                process, partial = stopped
                if named:
                    self.assertTrue(os.path.basename(partial).startswith("."), partial)
                else:
                    self.assertTrue(partial.endswith("(deleted)"), partial)
                process.send_signal(number)
                process.send_signal(signal.SIGCONT)
                self.assertEqual(process.wait(timeout=30), -number)
                self.assertEqual(os.listdir(outputs), ["edited.wav"] if existing else [])
                if existing:
                    with open(output, "rb") as precious:
                        self.assertEqual(precious.read(), b"precious")


if __name__ == "__main__":
    unittest.main()
