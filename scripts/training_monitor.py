#!/usr/bin/env python3
"""Training monitor: one read-only page on the IPv4 loopback address with the
items of the training library, their statuses and the tail of the worker log.

    training_monitor.py [--daemon] [--port PORT] [--library LIBRARY_ROOT]

The port is 8765 unless --port or SCORELOOM_TRAINING_MONITOR_PORT names
another; the library is --library, SCORELOOM_TRAINING_LIBRARY or
"Scoreloom/Training Library" in the user's data folder. A monitor that finds its port taken exits at once with status 1.
Only the page at "/" is served; no path reaches a file.
"""

import argparse
import html
import http.server
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from transcriber.training import library  # noqa: E402

DEFAULT_PORT = 8765
PORT_VARIABLE = "SCORELOOM_TRAINING_MONITOR_PORT"
IDENTITY_HEADER = "X-Scoreloom-Training-Monitor"
LOG_NAME = "local-training-worker.log"
LOG_TAIL_BYTES = 32 * 1024
COLUMNS = (("Training Set", "training_set"), ("Track", "title"), ("Model", "model"), ("Split", "split"),
           ("Status", "status"), ("Rights", "rights_cleared"), ("Updated", "training_updated_at"))


def default_library():
    if os.environ.get("SCORELOOM_TRAINING_LIBRARY"):
        return os.environ["SCORELOOM_TRAINING_LIBRARY"]
    data = os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share")
    return os.path.join(data, "Scoreloom", "Training Library")


def log_tail(root):
    try:
        with open(os.path.join(root, LOG_NAME), "rb") as file:
            file.seek(0, os.SEEK_END)
            size = file.tell()
            file.seek(max(0, size - LOG_TAIL_BYTES))
            text = file.read().decode("utf-8", "replace")
    except OSError:
        return "(no worker log yet)"
    return text.split("\n", 1)[1] if size > LOG_TAIL_BYTES and "\n" in text else text


def cell(item, key):
    value = item.metadata.get(key)
    if key == "status":
        return item.status
    if key == "split":
        return item.split
    if key == "title":
        return item.title
    if key == "rights_cleared":
        return "Cleared" if item.rights_cleared else "Not cleared"
    return value if isinstance(value, str) else "—"


def page(root):
    escape = html.escape
    header = "".join(f"<th>{escape(title)}</th>" for title, _ in COLUMNS)
    rows = "".join("<tr class=\"{}\">{}</tr>".format(escape(item.status), "".join(
        f"<td>{escape(cell(item, key))}</td>" for _, key in COLUMNS)) for item in library.scan(root))
    if not rows:
        rows = f"<tr><td colspan=\"{len(COLUMNS)}\">No training items yet.</td></tr>"
    return (
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"5\">"
        "<title>Scoreloom Training Monitor</title><style>"
        "body{font:13px sans-serif;background:#131313;color:#ddd;margin:20px}"
        "table{border-collapse:collapse}td,th{padding:4px 10px;text-align:left;border-bottom:1px solid #333}"
        "tr.failed{color:#f0464e}tr.rejected{color:#f0a030}tr.accepted{color:#7bd88f}"
        "pre{background:#1b1b1b;padding:10px;white-space:pre-wrap}</style></head><body>"
        f"<h1>Scoreloom Training Monitor</h1><p>{escape(root)}</p>"
        f"<table><thead><tr>{header}</tr></thead><tbody>{rows}</tbody></table>"
        f"<h2>Worker log</h2><pre>{escape(log_tail(root))}</pre></body></html>\n")


class MonitorHandler(http.server.BaseHTTPRequestHandler):
    server_version = "ScoreloomTrainingMonitor"
    root = None

    def log_message(self, *_):
        pass

    def send_text(self, code, body, content_type="text/html; charset=utf-8"):
        data = body.encode("utf-8")
        self.send_response(code)
        self.send_header(IDENTITY_HEADER, "1")
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def do_GET(self):
        # A page fetched under another host name came through a name that
        # resolves to the loopback address (DNS rebinding); it is not ours to answer.
        host = (self.headers.get("Host") or "").rsplit(":", 1)[0]
        if host not in ("127.0.0.1", "localhost"):
            self.send_text(403, "Forbidden\n", "text/plain; charset=utf-8")
        elif self.path != "/":
            self.send_text(404, "Not found\n", "text/plain; charset=utf-8")
        else:
            self.send_text(200, page(self.root))

    do_HEAD = do_GET

    def refuse(self):
        self.send_text(405, "The training monitor is read-only\n", "text/plain; charset=utf-8")

    do_POST = do_PUT = do_DELETE = do_PATCH = refuse


def main(arguments=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--daemon", action="store_true", help="run in a session of its own, input closed")
    parser.add_argument("--port", type=int, default=None)
    parser.add_argument("--library", default=None)
    options = parser.parse_args(arguments)
    port = options.port if options.port is not None else int(os.environ.get(PORT_VARIABLE) or DEFAULT_PORT)
    MonitorHandler.root = os.path.abspath(options.library or default_library())
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), MonitorHandler)
    except OSError as error:
        print(f"Training monitor: 127.0.0.1:{port} is not free ({error.strerror}); exiting", file=sys.stderr)
        return 1
    server.daemon_threads = True
    if options.daemon:
        try:
            os.setsid()
        except OSError:
            pass  # already leads a session or a process group
        with open(os.devnull, "rb") as null:
            os.dup2(null.fileno(), 0)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
