"""A loopback HTTPS stand-in for the product web site.

Usage: fake_site.py CERT KEY ROOT. Prints the port it listens on, then serves:
  /files/<path>          the file ROOT/<path> with its length, 200
  /unannounced/<path>    the same body without a Content-Length header
  /redirect/<path>       302 to /files/<path>
  /status/<code>/<path>  an empty answer with that status
  /announced-large/<path> a Content-Length of 1,000,000, then nothing for 30 s
  /trickle/<path>        200, then one byte every 0.1 s for 30 s
and answers POST /api/v1/<name> with ROOT/api/<name>.json, an object
{"status": int, "body": text, "headers": [[name, value], ...]}, after adding
the request {"path", "headers", "body"} as one line to ROOT/api/requests.jsonl.

As the cloud transcription service it answers POST /jobs with ROOT/cloud/upload.json
and GET /jobs/<id> with the next answer of the list ROOT/cloud/jobs/<id>.json
(the last one repeats). An answer is {"status": int, "json": any JSON value or
"body": text, "headers": [[name, value], ...], "delay": seconds}. Each request
is added to ROOT/cloud/requests.jsonl as {"method", "path", "headers": [[name,
value], ...] in the order sent, "body": text as Latin-1}.
"""

import http.server
import json
import os
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."

    def log_message(self, *arguments):
        pass

    polls = {}
    polls_lock = threading.Lock()

    def do_GET(self):
        if self.path.startswith("/jobs/"):
            return self.serve_job_status(self.path[len("/jobs/"):])
        _, kind, rest = self.path.split("/", 2)
        getattr(self, "serve_" + kind.replace("-", "_"), self.serve_missing)(rest)

    def do_POST(self):
        if self.path == "/jobs":
            return self.serve_upload()
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        api = os.path.join(self.root, "api")
        os.makedirs(api, exist_ok=True)
        with open(os.path.join(api, "requests.jsonl"), "a", encoding="utf-8") as log:
            record = {"path": self.path, "headers": dict(self.headers.items()), "body": body}
            log.write(json.dumps(record) + "\n")
        name = self.path.rsplit("/", 1)[-1]
        try:
            with open(os.path.join(api, name + ".json"), encoding="utf-8") as file:
                answer = json.load(file)
        except OSError:
            return self.answer(404, b"")
        self.answer(answer["status"], answer.get("body", "").encode("utf-8"),
                    headers=[tuple(pair) for pair in answer.get("headers", [])])

    def record_cloud_request(self, body=b""):
        cloud = os.path.join(self.root, "cloud")
        os.makedirs(cloud, exist_ok=True)
        record = {"method": self.command, "path": self.path, "headers": list(self.headers.items()),
                  "body": body.decode("latin-1")}
        with open(os.path.join(cloud, "requests.jsonl"), "a", encoding="utf-8") as log:
            log.write(json.dumps(record) + "\n")

    def cloud_answer(self, answer):
        time.sleep(answer.get("delay", 0))
        body = json.dumps(answer["json"]) if "json" in answer else answer.get("body", "")
        self.answer(answer["status"], body.encode("utf-8"),
                    headers=[tuple(pair) for pair in answer.get("headers", [])])

    def serve_upload(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.record_cloud_request(body)
        try:
            with open(os.path.join(self.root, "cloud", "upload.json"), encoding="utf-8") as file:
                answer = json.load(file)
        except OSError:
            return self.answer(404, b"")
        self.cloud_answer(answer)

    def serve_job_status(self, job):
        self.record_cloud_request()
        try:
            with open(os.path.join(self.root, "cloud", "jobs", job + ".json"), encoding="utf-8") as file:
                answers = json.load(file)
        except (OSError, ValueError):
            return self.answer(404, b"")
        with Handler.polls_lock:
            turn = Handler.polls.get(job, 0)
            Handler.polls[job] = turn + 1
        self.cloud_answer(answers[min(turn, len(answers) - 1)])

    def serve_missing(self, _rest):
        self.answer(404, b"")

    def answer(self, status, body, headers=(), announce=True):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if announce:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def body_of(self, rest):
        with open(os.path.join(self.root, rest), "rb") as file:
            return file.read()

    def serve_files(self, rest):
        self.answer(200, self.body_of(rest))

    def serve_unannounced(self, rest):
        self.close_connection = True
        self.answer(200, self.body_of(rest), announce=False)

    def serve_redirect(self, rest):
        self.answer(302, b"", headers=[("Location", "/files/" + rest)])

    def serve_status(self, rest):
        code = int(rest.split("/", 1)[0])
        self.send_response(code)
        if code not in (204, 304):
            self.send_header("Content-Length", "0")
        self.end_headers()

    def serve_announced_large(self, _rest):
        self.send_response(200)
        self.send_header("Content-Length", "1000000")
        self.end_headers()
        self.wfile.flush()
        self.stall(30)

    def serve_trickle(self, _rest):
        self.close_connection = True
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            for _ in range(300):
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(0.1)
        except OSError:
            pass

    def stall(self, seconds):
        try:
            time.sleep(seconds)
        except OSError:
            pass


def main():
    certificate, key, root = sys.argv[1:4]
    Handler.root = root
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
