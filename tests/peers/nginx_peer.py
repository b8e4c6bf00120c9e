#!/usr/bin/env python3
"""A loopback nginx (with Range) for download tests and benchmarks. Serves
--root on 127.0.0.1 (a free port) with a configuration of its own in a
private folder, prints "PORT <n>", then one line per request from its access
log: "REQ <method> <path> <status> range=<Range header or -> sent=<body bytes>"
(the path with its query). Stops nginx when stdin closes.

  --limit-rate R   nginx's limit_rate per connection (e.g. "512k"); default none
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

CONF = """
daemon off;
master_process off;
worker_processes 1;
pid {d}/nginx.pid;
error_log {d}/error.log warn;
events {{ worker_connections 1024; }}
http {{
  log_format req 'REQ $request_method $request_uri $status range=$http_range sent=$body_bytes_sent';
  access_log {d}/access.log req;
  client_body_temp_path {d}/body;
  proxy_temp_path {d}/proxy;
  fastcgi_temp_path {d}/fastcgi;
  uwsgi_temp_path {d}/uwsgi;
  scgi_temp_path {d}/scgi;
  types {{ }}
  default_type application/octet-stream;
  sendfile on;
  keepalive_requests 100000;
  server {{
    listen 127.0.0.1:{port};
    root {root};
    {limit}
    location / {{ }}
  }}
}}
"""


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--limit-rate", default="")
    args = ap.parse_args()
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    d = tempfile.mkdtemp(prefix="nginx_peer_")
    proc = None
    try:
        for _ in range(10):
            port = free_port()
            limit = "limit_rate %s;" % args.limit_rate if args.limit_rate else ""
            with open(os.path.join(d, "nginx.conf"), "w") as f:
                f.write(CONF.format(d=d, port=port, root=os.path.abspath(args.root), limit=limit))
            open(os.path.join(d, "access.log"), "w").close()
            proc = subprocess.Popen([nginx, "-p", d, "-e", os.path.join(d, "error.log"), "-c",
                                     os.path.join(d, "nginx.conf")], stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            up = False
            for _ in range(200):
                if proc.poll() is not None:
                    break
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
                    up = True
                    break
                except OSError:
                    time.sleep(0.02)
            if up:
                break
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            proc = None
        if proc is None:
            sys.stderr.write(open(os.path.join(d, "error.log")).read())
            print("PORT 0", flush=True)
            return 1
        print("PORT %d" % port, flush=True)
        stop = threading.Event()

        def tail():
            with open(os.path.join(d, "access.log")) as f:
                buf = ""
                while True:
                    chunk = f.read()
                    if chunk:
                        buf += chunk
                        while "\n" in buf:
                            line, buf = buf.split("\n", 1)
                            print(line, flush=True)
                    elif stop.is_set():
                        return
                    else:
                        time.sleep(0.02)

        t = threading.Thread(target=tail, daemon=True)
        t.start()
        sys.stdin.read()
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        stop.set()
        t.join(timeout=2)
    finally:
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        shutil.rmtree(d, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
