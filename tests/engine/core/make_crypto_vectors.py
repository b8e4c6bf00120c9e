#!/usr/bin/env python3
"""Writes data/crypto_vectors.json: digests from `openssl dgst` (checked
against hashlib), HMAC-SHA256 from Python's hmac, AES-256-CTR from
`openssl enc -aes-256-ctr` and Base64 from Python's base64. Run from anywhere:
    python3 tests/engine/core/make_crypto_vectors.py
"""
import base64
import hashlib
import hmac
import json
import os
import subprocess


def pattern(n, seed=0):
    return bytes((i * 31 + seed) % 251 for i in range(n))


def openssl(args, data):
    return subprocess.run(["openssl"] + args, input=data, capture_output=True, check=True).stdout


inputs = [b"", b"abc", "配置 ✓".encode(), pattern(55), pattern(64), pattern(1000, 7)]
digests = []
for data in inputs:
    row = {"data_hex": data.hex()}
    for name, h in (("sha256", hashlib.sha256), ("md5", hashlib.md5), ("sha1", hashlib.sha1)):
        out = openssl(["dgst", "-" + name, "-binary"], data)
        assert out == h(data).digest()
        row[name] = out.hex()
    digests.append(row)

hmacs = []
for key, data in ((b"", b""), (b"key", b"The quick brown fox jumps over the lazy dog"),
                  (pattern(64, 3), b"block-sized key"), (pattern(131, 5), pattern(300))):
    hmacs.append({"key_hex": key.hex(), "data_hex": data.hex(),
                  "mac": hmac.new(key, data, hashlib.sha256).hexdigest()})

aes = []
key = pattern(32, 9)
for iv in (bytes(16), pattern(16, 1), b"\xff" * 16, bytes(8) + b"\xff" * 7 + b"\xfe"):
    data = pattern(200, 11)
    ct = openssl(["enc", "-aes-256-ctr", "-K", key.hex(), "-iv", iv.hex(), "-nosalt"], data)
    aes.append({"key_hex": key.hex(), "iv_hex": iv.hex(), "data_hex": data.hex(), "cipher_hex": ct.hex()})

b64 = [{"bytes_hex": d.hex(), "base64": base64.b64encode(d).decode()}
       for d in (b"", b"f", b"fo", b"foo", b"foob", b"fooba", b"foobar", pattern(256), pattern(1001, 2))]

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "data", "crypto_vectors.json"), "w") as f:
    json.dump({"digests": digests, "hmac": hmacs, "aes_ctr": aes, "base64": b64}, f, indent=1)
    f.write("\n")
