"""Peers the storage client talks to in tests: a real s3rver on 127.0.0.1,
a small HTTP proxy that can fail chosen requests, and helpers that run the
client and read its output the way the tool does."""

import argparse
import hashlib
import http.client
import http.server
import os
import re
import select
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import xml.etree.ElementTree as ElementTree

BUCKET = "kovrel-live"
S3RVER_KEY = "S3RVER"  # the one access key s3rver knows
SECRET = "2f1c9e0a-53b7-4d52-9d8e-6c4b1a7f0e3d"


class Config:
    client = None
    s3rver_home = None


def main():
    """Entry point of a test module: takes --client and --s3rver, hands the
    rest to unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True, help="the do3riz executable")
    parser.add_argument("--s3rver", help="folder where scripts/setup-s3rver.sh installed s3rver")
    args, rest = parser.parse_known_args()
    Config.client = args.client
    Config.s3rver_home = args.s3rver
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


# --- the client ------------------------------------------------------------

def client_environment(env_extra=None):
    env = dict(os.environ)
    for name in ("DO3RIZ_REGION", "DO3RIZ_ACCESS_KEY", "DO3RIZ_SECRET_KEY"):
        env.pop(name, None)
    env.update(env_extra or {})
    return env


def run_client(args, env_extra=None, timeout=60, unprivileged=False):
    """With `unprivileged`, a client started as root runs as nobody, so that
    file permissions hold for it."""
    prefix = []
    if unprivileged and os.geteuid() == 0:
        prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
    return subprocess.run(prefix + [Config.client] + args, capture_output=True, timeout=timeout,
                          env=client_environment(env_extra))


def start_client(args, env_extra=None):
    """The client running in the background; finish with communicate()."""
    return subprocess.Popen([Config.client] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=client_environment(env_extra))


def copy_args(local, remote, endpoint, access_key=S3RVER_KEY, parallel="20"):
    """The argument list in the order the tool passes it."""
    return ["cp", str(local), remote, "-r", "--parallel", parallel, "--accesskey", access_key,
            "--secretkey", SECRET, "--endpoint", endpoint]


# The tool's reader patterns, byte for byte.
TOTAL = re.compile(r"Total:(\d+)")
SUCCESSED = re.compile(r"(\d+) Successed")
FAILED = re.compile(r"(\d+) Failed")
SIZE = re.compile(r"Size: ([\d.]+ MB)")
SPEED = re.compile(r"Average speed  ([\d.]+ MB/s)")
ELAPSED = re.compile(r"Elapsed\s*:\s*([\d.]+)s")

SIZE_TEXT = r"(?:\d+ B|\d+\.\d\d [KMGTP]B)"
PROGRESS_UPDATE = re.compile(r"\r\|[# ]{50}\|[ \d]{2}\d%  [ \d]{4}\d/\d+  Total:(\d+)  Speed: " + SIZE_TEXT + r"/s {13}")
LOG_LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (INFO|NOTICE|ERROR) (.*)$")
DURATION = r"(?:0s|\d+(?:\.\d+)?(?:ns|µs|ms)|(?:\d+h)?(?:\d+m)?\d+(?:\.\d+)?s)"
SUMMARY_TEXTS = [
    re.compile(r"(\d+) files are being uploaded, (\d+) Successed, (\d+) Failed,Size: (" + SIZE_TEXT + ")"),
    re.compile(r"Average speed  (" + SIZE_TEXT + ")/s"),
    re.compile(r"Elapsed : (" + DURATION + ")"),
]


class Report:
    """The client's standard output taken apart."""

    def __init__(self, stdout):
        self.text = stdout.decode("utf-8")
        self.updates = [int(m.group(1)) for m in PROGRESS_UPDATE.finditer(self.text)]
        self.info, self.notices, self.errors, self.other = [], [], [], []
        levels = {"INFO": self.info, "NOTICE": self.notices, "ERROR": self.errors}
        rest = PROGRESS_UPDATE.sub("", self.text)
        for line in rest.split("\n"):
            m = LOG_LINE.match(line)
            if m:
                levels[m.group(1)].append(m.group(2))
            elif line:
                self.other.append(line)

    def reader_value(self, pattern):
        m = pattern.search(self.text)
        return m.group(1) if m else None


def size_text(count):
    if count < 1024:
        return f"{count} B"
    for power, unit in enumerate(["KB", "MB", "GB", "TB"], start=1):
        if count < 1024 ** (power + 1):
            return f"{count / 1024 ** power:.2f} {unit}"
    return f"{count / 1024 ** 5:.2f} PB"


# --- s3rver ----------------------------------------------------------------

class S3rver:
    """s3rver on 127.0.0.1 on a port of its own choosing, with a fresh data
    folder and the bucket configured; stopped and removed on close()."""

    def __init__(self):
        home = Config.s3rver_home
        script = os.path.join(home or "", "node_modules", "s3rver", "bin", "s3rver.js")
        if not home or not os.path.isfile(script):
            raise RuntimeError(f"s3rver is not installed at {home!r}; run scripts/setup.sh")
        node = shutil.which("node") or "/usr/bin/node"
        self._data = tempfile.TemporaryDirectory(prefix="s3rver-")
        self._process = subprocess.Popen(
            [node, script, "-d", self._data.name, "-a", "127.0.0.1", "-p", "0", "--silent",
             "--configure-bucket", BUCKET],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            self.port = self._read_port(deadline=time.monotonic() + 20)
        except BaseException:
            self.close()
            raise
        threading.Thread(target=self._process.stdout.read, daemon=True).start()
        self.endpoint = f"http://127.0.0.1:{self.port}"

    def _read_port(self, deadline):
        seen = b""
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self._process.stdout], [], [], 0.2)
            if ready:
                chunk = os.read(self._process.stdout.fileno(), 4096)
                if not chunk:
                    break
                seen += chunk
                m = re.search(rb"S3rver listening on 127\.0\.0\.1:(\d+)", seen)
                if m:
                    return int(m.group(1))
            if self._process.poll() is not None:
                break
        raise RuntimeError(f"s3rver did not start: {seen!r}")

    def close(self):
        if self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        self._process.stdout.close()
        self._data.cleanup()

    def get(self, key):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            conn.request("GET", f"/{BUCKET}/" + urllib.parse.quote(key, safe="/~"))
            response = conn.getresponse()
            return response.status, response.getheader("Content-Type"), response.read()
        finally:
            conn.close()

    def keys(self, prefix):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            conn.request("GET", f"/{BUCKET}?prefix=" + urllib.parse.quote(prefix, safe=""))
            body = conn.getresponse().read()
        finally:
            conn.close()
        ns = {"s3": "http://doc.s3.amazonaws.com/2006-03-01/"}
        return {k.text for k in ElementTree.fromstring(body).findall("s3:Contents/s3:Key", ns)}


def share_s3rver(case):
    """For a test class's setUpClass: case.s3rver, an s3rver from
    SLIVENTA_S3RVER_HOME, stopped by the class's clean-up."""
    Config.s3rver_home = os.environ.get("SLIVENTA_S3RVER_HOME")
    case.s3rver = S3rver()
    case.addClassCleanup(case.s3rver.close)


# --- fault proxy -----------------------------------------------------------

class FaultProxy:
    """An HTTP/1.1 server on 127.0.0.1 that records every request. A request
    whose path contains a key of `plans` takes the next action of its plan
    ("drop", "bad-etag", a status code, or "hold": set `held` and wait for
    `release` before reading the body, then go on as without a plan);
    otherwise (and once a plan is used up) it is forwarded to the upstream
    port, or, without one, answered 200 with the body's MD5 as ETag. With tls=(certfile, keyfile) it speaks
    HTTPS; `connections` counts accepted connections."""

    def __init__(self, upstream_port=None, plans=None, tls=None):
        self.upstream_port = upstream_port
        self.plans = {k: list(v) for k, v in (plans or {}).items()}
        self.requests = []
        self.connections = 0
        self.held = threading.Event()
        self.release = threading.Event()
        self._lock = threading.Lock()
        proxy = self

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def get_request(self):
                connection = super().get_request()
                with proxy._lock:
                    proxy.connections += 1
                return connection

            def handle_error(self, request, client_address):
                pass  # a client that gives up (a refused certificate) is expected

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_PUT(self):
                proxy._handle(self)

            do_GET = do_PUT

        self._server = Server(("127.0.0.1", 0), Handler)
        self.port = self._server.server_address[1]
        self.endpoint = f"http://127.0.0.1:{self.port}"
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*tls)
            self._server.socket = context.wrap_socket(self._server.socket, server_side=True,
                                                      do_handshake_on_connect=False)
            self.endpoint = f"https://127.0.0.1:{self.port}"
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self._server.shutdown()
        self._server.server_close()

    def attempts(self, path_part):
        with self._lock:
            return sum(1 for r in self.requests if path_part in urllib.parse.unquote(r["path"]))

    def _next_action(self, path):
        with self._lock:
            for part, plan in self.plans.items():
                if part in urllib.parse.unquote(path) and plan:
                    return plan.pop(0)
        return "forward"

    def _handle(self, handler):
        length = int(handler.headers.get("Content-Length", "0"))
        action = self._next_action(handler.path)
        if action == "hold":
            self.held.set()
            self.release.wait(timeout=60)
            action = "forward"
        if action == "drop":
            handler.rfile.read(length // 2)
            with self._lock:
                self.requests.append({"method": handler.command, "path": handler.path,
                                      "headers": list(handler.headers.items()), "body": None})
            handler.close_connection = True
            handler.connection.shutdown(socket.SHUT_RDWR)
            return
        body = handler.rfile.read(length)
        with self._lock:
            self.requests.append({"method": handler.command, "path": handler.path,
                                  "headers": list(handler.headers.items()), "body": body})
        if action == "forward" and self.upstream_port:
            status, headers, payload = self._forward(handler, body)
        elif action == "forward":
            status, headers, payload = 200, [("ETag", f'"{hashlib.md5(body).hexdigest()}"')], b""
        elif action == "bad-etag":
            status, headers, payload = 200, [("ETag", '"0123456789abcdef0123456789abcdef"')], b""
        else:
            status = int(action)
            payload = f"<Error><Code>Injected{status}</Code></Error>".encode()
            headers = [("Content-Type", "application/xml")]
        handler.send_response(status)
        for name, value in headers:
            handler.send_header(name, value)
        handler.send_header("Content-Length", str(len(payload)))
        handler.end_headers()
        handler.wfile.write(payload)

    def _forward(self, handler, body):
        conn = http.client.HTTPConnection("127.0.0.1", self.upstream_port, timeout=30)
        try:
            skip = {"host", "connection", "expect", "content-length"}
            headers = {k: v for k, v in handler.headers.items() if k.lower() not in skip}
            conn.request(handler.command, handler.path, body=body, headers=headers)
            response = conn.getresponse()
            payload = response.read()
            keep = [(k, v) for k, v in response.getheaders()
                    if k.lower() not in {"connection", "keep-alive", "transfer-encoding", "content-length"}]
            return response.status, keep, payload
        finally:
            conn.close()


def closed_port():
    """A port on 127.0.0.1 that nothing listens on."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def self_signed_certificate(folder, name="127.0.0.1"):
    """A certificate for the address or host name that no CA vouches for:
    (certfile, keyfile)."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    kind = "IP" if re.fullmatch(r"[\d.]+", name) else "DNS"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-days", "1", "-subj", f"/CN={name}", "-addext", f"subjectAltName={kind}:{name}",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


def write_files(root, files):
    """files: relative path -> bytes. Returns root."""
    for rel, data in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return root
