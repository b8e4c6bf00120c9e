#!/usr/bin/env python3
"""A BI report endpoint for tests. Binds 127.0.0.1 on a free port, prints
"PORT <n>" and serves until stdin closes.

  POST /data/report   keeps the body, recomputes the envelope's signature
                      (MD5 of event + game_tag + timestamp + key, lower-case
                      hex) and answers by the schedule: each report takes the
                      next of --answers ("200", "500" or "slow": answers 200
                      after --slow seconds, past the client's 10 s time-out);
                      once they are used up, 200.
  GET /reports        the kept bodies as a JSON list

Every report prints one line:
  REPORT <n> sig=<ok|bad|none> answer=<200|500|slow> <body as one line>
"""
import argparse
import hashlib
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ARGS = None
LOCK = threading.Lock()
REPORTS = []
ANSWERS = []


def signature_state(body):
    try:
        env = json.loads(body)
        text = "%s%s%d%s" % (env["event"], env["game_tag"], env["timestamp"], ARGS.key)
        want = hashlib.md5(text.encode("utf-8")).hexdigest()
        return "ok" if env.get("signature") == want else "bad"
    except Exception:  # not an envelope
        return "none"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def answer(self, code, body):
        try:
            self.send_response(code)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except OSError:
            pass

    def do_GET(self):
        if self.path == "/reports":
            with LOCK:
                body = json.dumps(REPORTS).encode()
            self.answer(200, body)
        else:
            self.answer(404, b"{}")

    def do_POST(self):
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n).decode("utf-8", "replace") if n else ""
        if self.path != "/data/report":
            self.answer(404, b"{}")
            return
        with LOCK:
            REPORTS.append(body)
            index = len(REPORTS)
            how = ANSWERS.pop(0) if ANSWERS else "200"
        sig = signature_state(body)
        print("REPORT %d sig=%s answer=%s %s" % (index, sig, how, body.replace("\n", " ")), flush=True)
        if how == "slow":
            time.sleep(ARGS.slow)
            how = "200"
        code = int(how)
        self.answer(code, b'{"code": %d}' % code)


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--key", required=True)
    p.add_argument("--answers", default="")
    p.add_argument("--slow", type=float, default=12.0)
    p.add_argument("--port", type=int, default=0)
    ARGS = p.parse_args()
    ANSWERS.extend(a for a in ARGS.answers.split(",") if a)
    srv = ThreadingHTTPServer(("127.0.0.1", ARGS.port), Handler)
    srv.daemon_threads = True
    print("PORT %d" % srv.server_address[1], flush=True)
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
