#!/usr/bin/env python3
"""Writes small real media files for content and tests (stdlib only).

    make_media.py png OUT WIDTH HEIGHT [R G B A]   an RGBA PNG of one colour
    make_media.py wav OUT SECONDS [RATE [CHANNELS]] a 16-bit PCM WAV (a 440 Hz tone)
"""
import math
import struct
import sys
import zlib


def png(width, height, rgba=(255, 255, 255, 255)):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\0" + bytes(rgba) * width
    raw = row * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def wav(seconds, rate=22050, channels=1):
    frames = int(round(seconds * rate))
    samples = bytearray()
    for i in range(frames):
        v = int(8000 * math.sin(2 * math.pi * 440 * i / rate))
        samples += struct.pack("<h", v) * channels
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + bytes(samples)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main(argv):
    if len(argv) >= 4 and argv[0] == "png":
        rgba = tuple(int(x) for x in argv[4:8]) if len(argv) >= 8 else (255, 255, 255, 255)
        data = png(int(argv[2]), int(argv[3]), rgba)
    elif len(argv) >= 3 and argv[0] == "wav":
        data = wav(float(argv[2]), int(argv[3]) if len(argv) > 3 else 22050, int(argv[4]) if len(argv) > 4 else 1)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
