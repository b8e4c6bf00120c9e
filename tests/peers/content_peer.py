#!/usr/bin/env python3
"""A content server without Range support, for download tests. Serves the
files of --root on 127.0.0.1 (a free port), prints "PORT <n>" and serves
until stdin closes. Every request prints "REQ <method> <path> range=<Range
header or ->" (the path with its query).

  --cut K      a ".bundle" declares its whole length but only its first K
               bytes are sent, then the connection closes
  --corrupt    a ".bundle" is sent with one byte changed (same length)
  --silent     accepts connections and never answers
"""
import argparse
import os
import socket
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


_out = threading.Lock()


def say(line):
    # One whole line at a time: handler threads print at once.
    with _out:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--cut", type=int, default=-1)
    ap.add_argument("--corrupt", action="store_true")
    ap.add_argument("--silent", action="store_true")
    args = ap.parse_args()

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *a):
            pass

        def do_GET(self):
            say("REQ GET %s range=%s" % (self.path, self.headers.get("Range") or "-"))
            rel = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/")
            full = os.path.realpath(os.path.join(args.root, rel))
            if not full.startswith(os.path.realpath(args.root) + os.sep) or not os.path.isfile(full):
                body = b"not found"
                self.send_response(404)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            with open(full, "rb") as f:
                data = f.read()
            bundle = full.endswith(".bundle")
            if bundle and args.corrupt and data:
                i = len(data) // 2
                data = data[:i] + bytes([data[i] ^ 0x5A]) + data[i + 1:]
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if bundle and args.cut >= 0:
                self.wfile.write(data[:args.cut])
                self.wfile.flush()
                self.close_connection = True
                return
            self.wfile.write(data)

    if args.silent:
        srv = socket.socket()
        srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        srv.bind(("127.0.0.1", 0))
        srv.listen(64)
        held = []

        def accept():
            while True:
                try:
                    c, _ = srv.accept()
                except OSError:
                    return
                held.append(c)
                say("REQ CONNECT - range=-")

        threading.Thread(target=accept, daemon=True).start()
        say("PORT %d" % srv.getsockname()[1])
        sys.stdin.read()
        return

    httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    httpd.daemon_threads = True
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    say("PORT %d" % httpd.server_address[1])
    sys.stdin.read()
    httpd.shutdown()


if __name__ == "__main__":
    main()
