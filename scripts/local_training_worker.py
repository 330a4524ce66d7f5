#!/usr/bin/env python3
"""Local training worker: fits the engine's note settings to the queued items
of a training library and installs a candidate that beats the current one.

    local_training_worker.py --library LIBRARY_ROOT

From the queued items' audio and corrected notes it fits, per model, the note
model's onset and frame thresholds, its minimum note length and the velocity
curve. The candidate and the current settings are then scored with mir_eval
on the held-out items of the same model (validation and test split, rights
cleared). Each queued item goes "training", then "evaluating", then
"accepted", "rejected" or "failed"; the reason is printed, and the caller
appends the output to the library's log. An accepted candidate is written to
the hidden folder ".installed-models" of the library.

One worker at a time: a second one finds the lock taken and leaves. Items left
"training" or "evaluating" by a worker that died are marked "failed" by the
next one; a worker that is stopped or meets an unexpected error marks its own
busy items "failed" before it exits.
"""

import argparse
import fcntl
import os
import signal
import sys
import traceback
import warnings

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from transcriber.training import fitting, library  # noqa: E402

LOCK_NAME = ".local-training-worker.lock"


def say(text):
    print(f"[{library.now_text()}] {text}", flush=True)


class Worker:
    def __init__(self, root):
        self.root = root
        self.busy = set()  # paths this worker set to "training" or "evaluating"
        self.handled = set()

    def mark(self, item, status, reason=None):
        if stop_signal is not None and status != "failed":
            # The signal's own exit was swallowed (Python ignores exceptions
            # raised in some callbacks, such as its at-fork handlers): stop here.
            raise SystemExit(128 + stop_signal)
        library.write_status(item.path, status)
        if status in library.WORKER_BUSY:
            self.busy.add(item.path)
        else:
            self.busy.discard(item.path)
            self.handled.add(item.path)
        say(f"{item.title}: {status}" + (f" · {reason}" if reason else ""))

    def fail_busy(self, reason):
        for path in sorted(self.busy):
            item = library.read_item(path)
            if item is not None and item.status in library.WORKER_BUSY:
                self.mark(item, "failed", reason)
        self.busy.clear()

    def recover(self, items):
        for item in items:
            if item.status in library.WORKER_BUSY:
                self.mark(item, "failed", "the worker that was training it stopped before a verdict")

    def run(self):
        while True:
            items = library.scan(self.root)
            self.recover(items)
            queued = [item for item in items if item.status == "queued" and item.path not in self.handled]
            if not queued:
                return
            for model, group in library.trainable_groups(queued, self.mark).items():
                self.train_model(model, group, library.held_out(items, model))

    def train_model(self, model, group, held_out):
        say(f"Training {model} on {len(group)} item(s), {len(held_out)} held out")
        for item in group:
            self.mark(item, "training")
        examples = []
        for item in group:
            try:
                examples.append(fitting.load_example(item))
            except fitting.ItemError as error:
                self.mark(item, "failed", str(error))
        if not examples:
            return
        current = fitting.current_settings(self.root, model)
        candidate = fitting.fit(examples, current)
        say(f"Candidate for {model}: {fitting.describe(candidate)} (current: {fitting.describe(current)})")
        trained = [example.item for example in examples]
        for item in trained:
            self.mark(item, "evaluating")
        benchmark = []
        for item in held_out:
            try:
                benchmark.append(fitting.load_example(item, fitting.candidate_grid([candidate, current])))
            except fitting.ItemError as error:
                say(f"Held-out {item.title} left out of the benchmark: {error}")
        if not benchmark:
            for item in trained:
                self.mark(item, "rejected", "no held-out item (validation or test split, rights cleared) "
                                            "could be scored")
            return
        candidate_score = fitting.score(benchmark, candidate)
        current_score = fitting.score(benchmark, current)
        verdict = (f"note F1 with velocity on {len(benchmark)} held-out item(s): "
                   f"candidate {candidate_score:.3f}, current {current_score:.3f}")
        if candidate_score < current_score + fitting.MINIMUM_GAIN:
            for item in trained:
                self.mark(item, "rejected", verdict)
            return
        installed = fitting.install(self.root, model, candidate, {
            "candidate_f1": round(candidate_score, 4), "current_f1": round(current_score, 4),
            "held_out": [example.item.identifier for example in benchmark],
            "trained_on": [item.identifier for item in trained]})
        say(f"Installed the {model} candidate at {installed}")
        for item in trained:
            self.mark(item, "accepted", verdict)


stop_signal = None


def stop_on_signal(number, _frame):
    global stop_signal
    stop_signal = number
    raise SystemExit(128 + number)


def main(arguments=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", required=True, help="the training library's root folder")
    options = parser.parse_args(arguments)
    root = os.path.abspath(options.library)
    if not os.path.isdir(root):
        say(f"No training library at {root}")
        return 1
    warnings.simplefilter("ignore", FutureWarning)  # mir_eval's use of numpy
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, stop_on_signal)
    with open(os.path.join(root, LOCK_NAME), "a") as lock:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            say("Another local training worker is running on this library; leaving the queue to it")
            return 0
        say(f"Local training worker started on {root}")
        worker = Worker(root)
        try:
            worker.run()
        except SystemExit:
            worker.fail_busy("the worker was stopped")
            raise
        except BaseException:
            say("The worker stopped on an unexpected error:\n" + traceback.format_exc().rstrip())
            worker.fail_busy("the worker stopped on an unexpected error")
            return 1
        say("Local training worker finished")
    return 0


if __name__ == "__main__":
    sys.exit(main())
