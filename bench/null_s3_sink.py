"""Not a test: a null S3 sink for the upload benchmark. It answers every PUT
with 200 and the MD5 of the body as ETag (what S3 does for a single-part
upload), stores nothing and checks no signature, so that a client's speed is
measured without a real server's storage work. Any other request gets an
empty 200. Several processes accept on one socket, each connection served by
a thread of its own; MD5 and socket reads release the GIL.

Usage: null_s3_sink.py [--processes N]; prints "listening on PORT" and the
pids of its workers, then serves until it is terminated.
"""
import argparse
import hashlib
import http.server
import os
import signal
import socket
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_PUT(self):
        remaining = int(self.headers.get("Content-Length", "0"))
        md5 = hashlib.md5()
        while remaining > 0:
            piece = self.rfile.read(min(remaining, 1 << 20))
            if not piece:
                return
            md5.update(piece)
            remaining -= len(piece)
        self.send_response(200)
        self.send_header("ETag", f'"{md5.hexdigest()}"')
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_HEAD = do_GET


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, listening):
        super().__init__(listening.getsockname(), Handler, bind_and_activate=False)
        self.socket.close()
        self.socket = listening


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--processes", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    args = parser.parse_args()
    listening = socket.socket()
    listening.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listening.bind(("127.0.0.1", 0))
    listening.listen(128)
    pids = []
    for _ in range(args.processes):
        pid = os.fork()
        if pid == 0:
            signal.signal(signal.SIGTERM, signal.SIG_DFL)
            Server(listening).serve_forever()
            os._exit(0)
        pids.append(pid)
    print(f"listening on {listening.getsockname()[1]}", flush=True)
    print("workers " + " ".join(map(str, pids)), flush=True)

    def stop(*_):
        for pid in pids:
            os.kill(pid, signal.SIGTERM)
        for pid in pids:
            os.waitpid(pid, 0)
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    while True:
        signal.pause()


if __name__ == "__main__":
    main()
