"""The local training worker run for real on short rendered piano items."""

import fcntl
import os
import re
import signal
import tempfile
import unittest

from transcriber.tests import training_library as lib

BAD_CURRENT = {"onset_threshold": 0.95, "frame_threshold": 0.9, "minimum_frames": 40,
               "velocity_curve": {"range_db": 40.0, "scale": 0.1, "offset": 1.0}}


def statuses_in_log(text, title):
    return re.findall(rf"\] {re.escape(title)}: (\w+)", text)


class TrainingWorkerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.renders = tempfile.TemporaryDirectory()
        cls.recordings = lib.render_recordings(cls.renders.name, 2)
        cls.long_recording = lib.render_long_recording(cls.renders.name)

    @classmethod
    def tearDownClass(cls):
        cls.renders.cleanup()

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def test_verdicts(self):
        # (case, held-out item present, installed current settings, verdict)
        cases = [("beats poor installed settings", True, BAD_CURRENT, "accepted"),
                 ("nothing held out", False, None, "rejected")]
        for name, held_out, installed, verdict in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                queued = lib.add_item(root, self.recordings[0], "Take A", notes="kept")
                before = lib.read(queued)
                if held_out:
                    held = lib.add_item(root, self.recordings[1], "Take B", split="validation", status="ready")
                if installed:
                    from transcriber.training import fitting
                    fitting.install(root, lib.PIANO_MODEL, installed, {})
                self.assertEqual(lib.run_worker(root), 0, lib.log_text(root))
                log = lib.log_text(root)
                self.assertEqual(statuses_in_log(log, "Take A"), ["training", "evaluating", verdict], log)
                after = lib.read(queued)
                self.assertEqual(after["status"], verdict)
                self.assertRegex(after["training_updated_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
                self.assertEqual({k: v for k, v in after.items() if k not in ("status", "training_updated_at")},
                                 {k: v for k, v in before.items() if k != "status"})
                installed_path = os.path.join(root, ".installed-models", lib.PIANO_MODEL, "candidate.json")
                if verdict == "accepted":
                    self.assertRegex(log, r"candidate \d\.\d{3}, current 0\.000")
                    candidate = lib.read(installed_path)
                    self.assertEqual(candidate["benchmark"]["held_out"], [lib.read(held)["id"]])
                    self.assertLess(candidate["minimum_frames"], 40)
                    self.assertEqual(lib.read(held)["status"], "ready")
                else:
                    self.assertIn("no held-out item", log)
                    self.assertFalse(os.path.exists(installed_path))

    def test_queued_items_that_may_not_be_trained(self):
        # (title, item keys, status afterwards, reason in the log)
        cases = [("Uncleared", {"rights_cleared": False}, "failed", "rights are not cleared"),
                 ("Held", {"split": "test"}, "failed", "test split"),
                 ("Foreign", {"item_format": "Scoreloom Training Annotation"}, "queued", None),
                 ("At root", {"folder": self.root}, "queued", None)]
        paths = {title: lib.add_item(self.root, self.recordings[0], title, **keys) for title, keys, _, _ in cases}
        self.assertEqual(lib.run_worker(self.root), 0)
        log = lib.log_text(self.root)
        for title, _, status, reason in cases:
            with self.subTest(title):
                self.assertEqual(lib.read(paths[title])["status"], status)
                if reason:
                    self.assertRegex(log, rf"{title}: failed · .*{reason}")
                else:
                    self.assertNotIn(f"] {title}:", log)

    def test_a_worker_that_dies_leaves_no_item_busy(self):
        # (signal sent while the item trains, who marks it failed)
        for number, reason in [(signal.SIGTERM, "the worker was stopped"),
                               (signal.SIGKILL, "stopped before a verdict")]:
            with self.subTest(signal.Signals(number).name), tempfile.TemporaryDirectory() as root:
                # Long enough that the signal lands while the item still trains.
                queued = lib.add_item(root, self.long_recording, "Take A")
                worker = lib.start_worker(root)
                self.assertTrue(lib.wait_for_status(queued, "training"))
                worker.send_signal(number)
                worker.wait(timeout=60)
                if number == signal.SIGKILL:
                    self.assertEqual(lib.read(queued)["status"], "training")
                    lib.run_worker(root)  # the next worker finds the item abandoned
                self.assertEqual(lib.read(queued)["status"], "failed")
                self.assertIn(reason, lib.log_text(root))

    def test_a_second_worker_leaves_the_queue_to_the_first(self):
        queued = lib.add_item(self.root, self.recordings[0], "Take A")
        with open(os.path.join(self.root, ".local-training-worker.lock"), "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            self.assertEqual(lib.run_worker(self.root, timeout=30), 0)
        self.assertEqual(lib.read(queued)["status"], "queued")
        self.assertIn("Another local training worker is running", lib.log_text(self.root))


if __name__ == "__main__":
    unittest.main()
