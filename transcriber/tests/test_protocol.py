import json
import os
import signal
import subprocess
import tempfile
import time
import unittest

from transcriber.tests.engine_run import ENGINE, ROOT, EngineRun, request
from transcriber.tests.fixtures import render_piano


class FramingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.source, _ = render_piano(cls.folder.name, "piano", 100, 4, 6)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def assert_framed(self, run):
        """Every line of standard output is one event; exactly one terminal event, last."""
        self.assertTrue(run.lines)
        for line in run.lines:
            self.assertTrue(line.endswith("\n"))
            self.assertIsInstance(json.loads(line), dict)
        kinds = [event["event"] for event in run.events]
        self.assertTrue(set(kinds) <= {"progress", "result", "error"}, kinds)
        self.assertEqual(sum(kind in ("result", "error") for kind in kinds), 1)
        self.assertIn(kinds[-1], ("result", "error"))
        for event in run.events[:-1]:
            self.assertTrue(0 <= event["value"] <= 100)

    def test_failures_give_one_error_event_a_sentence_and_status_1(self):
        cases = {
            "unknown operation": json.dumps(request("transpose", self.source)),
            "unknown protocol version": json.dumps(dict(request("analyze", self.source), protocol_version="2.0")),
            "missing file": json.dumps(request("analyze", os.path.join(self.folder.name, "absent.wav"))),
            "not audio": json.dumps(request("analyze", __file__, detect_beats=True)),
            "not JSON": "{this is not json",
            "not an object": "[1, 2]",
            "empty range": json.dumps(request("preview", self.source, options={"trim_start": 2, "trim_end": 1})),
            "range as text": json.dumps(request("render_audio", self.source, output_path=os.path.join(
                self.folder.name, "out.wav"), trim_start="0")),
        }
        for name, line in cases.items():
            with self.subTest(name):
                run = EngineRun(line)
                self.assertEqual(run.status, 1)
                self.assert_framed(run)
                self.assertEqual(run.terminal["event"], "error")
                message = run.terminal["error"]["message"]
                self.assertTrue(message)
                self.assertEqual(run.stderr.strip(), message)
                self.assertEqual(run.stderr.count("\n"), 1)

    def test_unknown_keys_are_ignored_and_progress_comes_first(self):
        run = EngineRun(dict(request("analyze", self.source, detect_beats=True), colour="blue", extra={"a": 1}))
        self.assertEqual(run.status, 0, run.stderr)
        self.assert_framed(run)
        self.assertEqual(run.events[0]["event"], "progress")
        self.assertGreater(run.events[0]["value"], 1)
        self.assertLess(run.times[0], 1.0)
        self.assertEqual(run.stderr, "")

    def test_sigterm_ends_the_engine_and_its_children_by_the_signal(self):
        body = json.dumps(request("preview", self.source, options={"trim_start": 0, "trim_end": 14.0}))
        process = subprocess.Popen(ENGINE, cwd=ROOT, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        process.stdin.write(body.encode() + b"\n")
        process.stdin.close()
        children = []
        for line in process.stdout:
            event = json.loads(line)
            with open(f"/proc/{process.pid}/task/{process.pid}/children") as listing:
                children = [int(pid) for pid in listing.read().split()]
            if event["event"] == "progress" and event["value"] > 8 and children:
                break
        self.assertTrue(children, "the note model never started")
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(timeout=10), -signal.SIGTERM)
        process.stdout.close()
        deadline = time.monotonic() + 5
        while any(os.path.exists(f"/proc/{pid}") for pid in children) and time.monotonic() < deadline:
            time.sleep(0.05)
        for pid in children:
            if os.path.exists(f"/proc/{pid}/stat"):
                with open(f"/proc/{pid}/stat") as stat:
                    self.assertEqual(stat.read().split(") ")[1][0], "Z", f"child {pid} still runs")


if __name__ == "__main__":
    unittest.main()
