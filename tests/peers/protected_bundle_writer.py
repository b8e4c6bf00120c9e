#!/usr/bin/env python3
"""Writes a protected bundle from its documented layout, with every digest,
MAC and cipher done by the openssl command-line tool; Python only places the
bytes. It shares no code with the client, so the client's writer and reader
can be checked against it.

usage: protected_bundle_writer.py PLAIN KEY_HEX NAME OUT
"""
import os
import struct
import subprocess
import sys
import tempfile

PREFIX = "KQZTAB/v1/"
CHUNK = 65536


def run(args, data):
    return subprocess.run(["openssl"] + args, input=data, stdout=subprocess.PIPE, check=True).stdout


def sha256(data):
    return run(["dgst", "-sha256", "-binary"], data)


def hmac(key, data):
    return run(["mac", "-digest", "SHA256", "-macopt", "hexkey:" + key.hex(), "-binary", "HMAC"], data)


def derive(key, purpose, salt=b""):
    return hmac(key, (PREFIX + purpose + "/").encode("ascii") + salt)


def main():
    plain_path, key_hex, name, out_path = sys.argv[1:5]
    plain = open(plain_path, "rb").read()
    key = bytes.fromhex(key_hex)
    assert len(key) == 32
    h = sha256(plain)
    nonce = hmac(key, (PREFIX + "nonce/" + name.replace("\\", "/")).encode("utf-8") + h)[:16]
    head = b"KQZTAB01" + struct.pack("<IIq", 1, CHUNK, len(plain)) + sha256(key)[:16] + nonce
    head += hmac(derive(key, "content"), h) + bytes(8)
    header_tag = hmac(derive(key, "header"), head)
    head += header_tag
    enc_key = derive(key, "encryption", nonce)
    auth_key = derive(key, "authentication", nonce)
    # The counter block of block b is 8 zero bytes and b big-endian, so the
    # whole body is one CTR stream from an all-zero counter.
    cipher = run(["enc", "-aes-256-ctr", "-nosalt", "-K", enc_key.hex(), "-iv", "00" * 16], plain)
    body = b""
    for i in range(0, len(plain), CHUNK):
        piece = cipher[i:i + CHUNK]
        body += piece + hmac(auth_key, header_tag + struct.pack("<Q", i // CHUNK) + piece)
    with open(out_path, "wb") as f:
        f.write(head + body)


if __name__ == "__main__":
    main()
