#!/usr/bin/env python3
"""An HTTP peer for tests. Binds 127.0.0.1 on a free port, prints
"PORT <n>" and serves until stdin closes.

  any path          answers 200 with a JSON echo of the request:
                    {"method", "path", "headers": {lower-case name: value},
                     "body_hex"}
  /status/<code>    answers <code> with the body "failure body <code>"
  /delay/<seconds>  waits, then answers 200 "late"
  /text             answers 200 with a UTF-8 body holding non-ASCII text
"""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TEXT = "你好，世界 ✓ ok"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def answer(self, code, body: bytes, ctype="application/octet-stream"):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n) if n else b""
        if self.path.startswith("/status/"):
            code = int(self.path.split("/")[2])
            self.answer(code, ("failure body %d" % code).encode())
            return
        if self.path.startswith("/delay/"):
            time.sleep(float(self.path.split("/")[2]))
            try:
                self.answer(200, b"late")
            except OSError:
                pass
            return
        if self.path == "/text":
            self.answer(200, TEXT.encode("utf-8"), "text/plain; charset=utf-8")
            return
        echo = {
            "method": self.command,
            "path": self.path,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body_hex": body.hex(),
        }
        self.answer(200, json.dumps(echo).encode(), "application/json")

    do_GET = handle_any
    do_POST = handle_any


def main():
    srv = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    srv.daemon_threads = True
    print("PORT %d" % srv.server_address[1], flush=True)
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
