#!/usr/bin/env python3
"""An HTTP peer for tests. Binds 127.0.0.1 on a free port, prints
"PORT <n>" and serves until stdin closes.

  any path          answers 200 with a JSON echo of the request:
                    {"method", "path", "headers": {lower-case name: value},
                     "body_hex"}
  /status/<code>    answers <code> with the body "failure body <code>"
  /delay/<seconds>  waits, then answers 200 "late"
  /text             answers 200 with a UTF-8 body holding non-ASCII text
  /bytes/<n>        n bytes of the pattern byte(i) = (i * 7 + 3) % 251, with
                    Range support ("bytes=a-b", "bytes=a-"): 206 with
                    Content-Range, 416 past the end
  /cut/<n>/<k>      declares n pattern bytes, sends the first k, then closes
  /stream/<n>       n pattern bytes chunked, without a length; n < 0: endless
  /redirect?to=URL  answers 302 to URL
  /answer?text=T    answers 200 with the text T (URL-encoded in the query)
Every request prints "REQ <method> <path> range=<Range header or ->".
"""
import json
import sys
import urllib.parse
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TEXT = "你好，世界 ✓ ok"


def pattern(begin, end):
    return bytes((i * 7 + 3) % 251 for i in range(begin, end))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out as separate writes: without this the body
    # waits for the client's delayed acknowledgement (some 40 ms).
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):
        pass

    def answer(self, code, body: bytes, ctype="application/octet-stream"):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_bytes(self, total):
        rng = self.headers.get("Range")
        if not rng:
            self.answer(200, pattern(0, total))
            return
        a, _, b = rng[len("bytes="):].partition("-")
        begin = int(a)
        end = min(int(b) + 1, total) if b else total
        if begin >= total:
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % total)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(206)
        self.send_header("Content-Range", "bytes %d-%d/%d" % (begin, end - 1, total))
        self.send_header("Content-Length", str(end - begin))
        self.end_headers()
        self.wfile.write(pattern(begin, end))

    def send_stream(self, total):
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        sent = 0
        try:
            while total < 0 or sent < total:
                n = 65536 if total < 0 else min(65536, total - sent)
                self.wfile.write(b"%x\r\n" % n + pattern(sent, sent + n) + b"\r\n")
                sent += n
            self.wfile.write(b"0\r\n\r\n")
        except OSError:
            print("STREAM_ABORTED %d" % sent, flush=True)
            self.close_connection = True

    def handle_any(self):
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n) if n else b""
        print("REQ %s %s range=%s" % (self.command, self.path, self.headers.get("Range") or "-"), flush=True)
        parts = self.path.split("/")
        if self.path.startswith("/bytes/"):
            self.send_bytes(int(parts[2]))
            return
        if self.path.startswith("/cut/"):
            self.send_response(200)
            self.send_header("Content-Length", parts[2])
            self.end_headers()
            self.wfile.write(pattern(0, int(parts[3])))
            self.wfile.flush()
            self.close_connection = True
            return
        if self.path.startswith("/stream/"):
            self.send_stream(int(parts[2]))
            return
        if self.path.startswith("/redirect?"):
            to = urllib.parse.parse_qs(self.path.split("?", 1)[1])["to"][0]
            self.send_response(302)
            self.send_header("Location", to)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/answer?"):
            text = urllib.parse.parse_qs(self.path.split("?", 1)[1], keep_blank_values=True).get("text", [""])[0]
            self.answer(200, text.encode("utf-8"), "text/plain; charset=utf-8")
            return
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
