#!/usr/bin/env python3
"""A game-server peer for tests, written from the frame table:

    length  4 bytes big-endian: bytes after the field (type byte and the rest)
    type    1 byte: 1 message, 2 handshake, 3 heartbeat
    keys    type 1 only: mainKey, sonKey, 2 bytes big-endian each
    payload type 1: scrambled body; type 2: UTF-8 JSON; type 3: nothing

Scramble: the first min(n // 3, 20) payload bytes XOR one shared byte
(nothing when n < 3).

Binds 127.0.0.1 on a free port and prints "PORT <n>" on stdout, then one
line per event: CONNECTED, HANDSHAKE <json>, HB, MSG <main> <son> <hex>,
EOF, CLOSED (HB carries the peer's monotonic time). Runs until killed or stdin closes.
"""
import argparse
import json
import socket
import struct
import sys
import threading
import time


def scramble(data: bytes, key: int) -> bytes:
    n = len(data)
    if n < 3:
        return bytes(data)
    m = min(n // 3, 20)
    out = bytearray(data)
    for i in range(m):
        out[i] ^= key
    return bytes(out)


def frame(ftype: int, body: bytes) -> bytes:
    return struct.pack(">IB", len(body) + 1, ftype) + body


def message(main: int, son: int, payload: bytes, key: int) -> bytes:
    return struct.pack(">IBHH", len(payload) + 5, 1, main & 0xFFFF, son & 0xFFFF) + scramble(payload, key)


def say(line: str) -> None:
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Conn:
    def __init__(self, sock: socket.socket, args):
        self.sock = sock
        self.args = args
        self.silent = False
        self.lock = threading.Lock()

    def send(self, data: bytes) -> None:
        with self.lock:
            if self.args.split:
                for i in range(len(data)):
                    self.sock.sendall(data[i:i + 1])
                    time.sleep(0.002)
            else:
                self.sock.sendall(data)

    def recv_exact(self, n: int) -> bytes:
        buf = b""
        while len(buf) < n:
            chunk = self.sock.recv(n - len(buf))
            if not chunk:
                raise EOFError()
            buf += chunk
        return buf

    def after_handshake(self) -> None:
        key = self.args.key
        for action in filter(None, self.args.after_handshake.split(",")):
            if action == "close":
                self.sock.shutdown(socket.SHUT_RDWR)
                self.sock.close()
                raise EOFError()
            elif action == "oversize":
                self.send(struct.pack(">IB", 0x7FFFFFFF, 1))
            elif action == "badlen":
                self.send(struct.pack(">IB", 3, 1) + b"\x00\x01\x00")
            elif action == "zerolen":
                self.send(struct.pack(">IB", 0, 3))
            elif action == "type9":
                self.send(frame(9, bytes(range(10))))
            elif action == "hb":
                self.send(frame(3, b""))
            elif action == "two":
                # two messages in one write
                self.send(message(7, 1, b"first-message", key) + message(7, 2, b"second-message", key))
            elif action.startswith("msgs:"):
                n = int(action[5:])
                self.send(b"".join(message(9, i, ("m%d" % i).encode(), key) for i in range(n)))
            elif action == "silent":
                self.silent = True
            elif action.startswith("sleep:"):
                time.sleep(float(action[6:]))
            else:
                raise SystemExit("unknown action " + action)

    def run(self) -> None:
        say("CONNECTED")
        try:
            while True:
                length, ftype = struct.unpack(">IB", self.recv_exact(5))
                if length < 1:
                    say("BADLEN %d" % length)
                    return
                if ftype == 1:
                    main, son = struct.unpack(">HH", self.recv_exact(4))
                    payload = scramble(self.recv_exact(length - 5), self.args.key)
                    say("MSG %d %d %s" % (main, son, payload.hex()))
                    if self.args.echo and not self.silent:
                        self.send(message(main, son, payload, self.args.key))
                elif ftype == 2:
                    text = self.recv_exact(length - 1).decode("utf-8")
                    say("HANDSHAKE " + text)
                    if self.args.no_handshake:
                        continue
                    if self.args.handshake_raw is not None:
                        body = self.args.handshake_raw.encode("utf-8")
                    else:
                        obj = {"md5": self.args.md5}
                        if self.args.heartbeat is not None:
                            obj["heartbeat"] = self.args.heartbeat
                        body = json.dumps(obj, separators=(",", ":")).encode("utf-8")
                    self.send(frame(2, body))
                    self.after_handshake()
                elif ftype == 3:
                    self.recv_exact(length - 1)
                    say("HB %.3f" % time.monotonic())
                    if not self.args.no_hb_answer and not self.silent:
                        self.send(frame(3, b""))
                else:
                    self.recv_exact(length - 1)
                    say("OTHER %d" % ftype)
        except (EOFError, ConnectionError, OSError):
            say("EOF")
        finally:
            try:
                self.sock.close()
            except OSError:
                pass
            say("CLOSED")


def main() -> None:
    p = argparse.ArgumentParser()
    p.add_argument("--key", type=lambda s: int(s, 0), default=0)
    p.add_argument("--heartbeat", type=float, default=None)
    p.add_argument("--md5", default="peer-md5")
    p.add_argument("--handshake-raw", default=None)
    p.add_argument("--no-handshake", action="store_true")
    p.add_argument("--no-hb-answer", action="store_true")
    p.add_argument("--split", action="store_true", help="write every byte separately")
    p.add_argument("--no-echo", dest="echo", action="store_false")
    p.add_argument("--after-handshake", default="")
    p.add_argument("--port", type=int, default=0)
    args = p.parse_args()

    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", args.port))
    srv.listen(8)
    say("PORT %d" % srv.getsockname()[1])

    def accept_loop():
        while True:
            s, _ = srv.accept()
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=Conn(s, args).run, daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    # Ends when the test closes our stdin (or kills us).
    sys.stdin.read()


if __name__ == "__main__":
    main()
