"""The training monitor served on a free loopback port and fetched over HTTP."""

import http.client
import os
import socket
import subprocess
import tempfile
import time
import unittest

from transcriber.tests import training_library as lib

HOSTILE = "<script>alert('x')</script> & co"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_monitor(port, root, through_environment=False):
    arguments = [lib.PYTHON, lib.MONITOR, "--daemon", "--library", root]
    environment = dict(os.environ)
    if through_environment:
        environment["SCORELOOM_TRAINING_MONITOR_PORT"] = str(port)
    else:
        arguments += ["--port", str(port)]
    return subprocess.Popen(arguments, cwd=lib.ROOT, env=environment, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)


def fetch(port, path="/", method="GET", host=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    try:
        connection.request(method, path, headers={"Host": host} if host else {})
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read().decode("utf-8")
    finally:
        connection.close()


def wait_until_serving(port, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            return fetch(port)
        except OSError:
            time.sleep(0.05)
    raise AssertionError("the monitor never answered")


class TrainingMonitorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.root = cls.folder.name
        recording = lib.render_recordings(cls.folder.name, 1)[0]
        cls.item = lib.add_item(cls.root, recording, HOSTILE, status="rejected")
        with open(os.path.join(cls.root, lib.LOG_NAME), "w") as log:
            log.write(f"[t] {HOSTILE}: rejected · candidate 0.1 < current 0.2\n")
        cls.port = free_port()
        cls.monitor = start_monitor(cls.port, cls.root, through_environment=True)
        cls.first_page = wait_until_serving(cls.port)

    @classmethod
    def tearDownClass(cls):
        cls.monitor.terminate()
        cls.monitor.wait(timeout=10)
        cls.monitor.stderr.close()
        cls.folder.cleanup()

    def test_page_shows_items_statuses_and_log_escaped(self):
        status, headers, body = self.first_page
        self.assertEqual(status, 200)
        self.assertEqual(headers.get("X-Scoreloom-Training-Monitor"), "1")
        self.assertNotIn("<script>", body)
        escaped = "&lt;script&gt;alert(&#x27;x&#x27;)&lt;/script&gt; &amp; co"
        self.assertIn(f"<td>{escaped}</td>", body)
        self.assertIn(f"{escaped}: rejected · candidate 0.1 &lt; current 0.2", body)
        self.assertIn('<tr class="rejected">', body)
        self.assertIn("<td>Set 1</td>", body)

    def test_no_other_path_or_method_is_served(self):
        # (method, path, Host header, status)
        cases = [("GET", "/metadata.json", None, 404),
                 ("GET", "/../" + os.path.relpath(self.item, self.root), None, 404),
                 ("GET", self.item, None, 404),
                 ("GET", "/?file=/etc/passwd", None, 404),
                 ("HEAD", "/", None, 200),
                 ("POST", "/", None, 405),
                 ("DELETE", "/", None, 405),
                 ("GET", "/", "rebound.example:%d" % self.port, 403),
                 ("GET", "/", "localhost:%d" % self.port, 200)]
        for method, path, host, expected in cases:
            with self.subTest(method=method, path=path, host=host):
                status, _, body = fetch(self.port, path, method, host)
                self.assertEqual(status, expected)
                if expected != 200:
                    self.assertNotIn("Set 1", body)

    def test_a_second_monitor_on_a_taken_port_exits(self):
        second = start_monitor(self.port, self.root)
        try:
            self.assertEqual(second.wait(timeout=20), 1)
            self.assertIn(b"is not free", second.stderr.read())
        finally:
            second.stderr.close()
        self.assertIsNone(self.monitor.poll())
        self.assertEqual(fetch(self.port)[0], 200)

    def test_serves_only_the_loopback_address(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
            try:
                probe.connect(("192.0.2.1", 9))
                address = probe.getsockname()[0]
            except OSError:
                self.skipTest("this machine has no address besides loopback")
        if address.startswith("127."):
            self.skipTest("this machine has no address besides loopback")
        with self.assertRaises(OSError):
            socket.create_connection((address, self.port), timeout=2).close()


if __name__ == "__main__":
    unittest.main()
