"""Runs the engine program the way the application does and collects its events."""

import json
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PYTHON = os.path.join(ROOT, ".venv", "bin", "python")
ENGINE = [PYTHON if os.path.exists(PYTHON) else sys.executable, "-m", "transcriber.engine_service"]


def request(operation, source, **keys):
    body = {"protocol_version": "1.0", "request_id": "6F9619FF-8B86-D011-B42D-00C04FC964FF",
            "operation": operation, "source_path": source}
    body.update(keys)
    return body


class EngineRun:
    """One finished engine process: its exit status, events and standard error."""

    def __init__(self, body, timeout=240, command=ENGINE, environment=None):
        line = body if isinstance(body, (bytes, str)) else json.dumps(body)
        line = line.encode() if isinstance(line, str) else line
        started = time.monotonic()
        process = subprocess.Popen(command, cwd=ROOT, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=environment)
        process.stdin.write(line + b"\n")
        process.stdin.close()
        self.lines, self.times = [], []
        for raw in process.stdout:
            self.lines.append(raw.decode("utf-8"))
            self.times.append(time.monotonic() - started)
        self.stderr = process.stderr.read().decode("utf-8", "replace")
        process.stdout.close()
        process.stderr.close()
        self.status = process.wait(timeout=timeout)
        self.events = [json.loads(text) for text in self.lines]

    @property
    def terminal(self):
        return self.events[-1] if self.events else None

    @property
    def result(self):
        assert self.terminal and self.terminal["event"] == "result", (self.terminal, self.stderr)
        return self.terminal["result"]
