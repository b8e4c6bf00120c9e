#!/usr/bin/env python3
"""Writes base64_vectors.json: Base64 and UTF-8 cases with the answers of
Python's own base64/binascii modules and UTF-8 decoder.

Validity of a Base64 text is binascii's strict mode on the text with space,
tab, CR and LF removed (those are skipped anywhere), plus a length that is a
multiple of four (strict mode alone lets a lone "=" follow a full group). Run from anywhere:
    python3 tests/config/make_base64_vectors.py
"""
import base64
import binascii
import json
import os
import random

rng = random.Random(20240611)
WHITE = " \t\r\n"


def strip_white(s):
    return "".join(c for c in s if c not in WHITE)


def decode_or_none(s):
    s = strip_white(s)
    if len(s) % 4:
        return None
    try:
        return binascii.a2b_base64(s.encode("ascii"), strict_mode=True)
    except (binascii.Error, ValueError, UnicodeEncodeError):
        return None


texts = [
    "", "a", "ab", "abc", "abcd", "Hello, world!", "1\r\n5\r\n2\r\n6\r\n#",
    "无法找到配置数据。配置名称：ChargeConfig", "skill\u00e9", "emoji \U0001F600 end",
    "\u20ac\u00a2\U00010348", "tab\tcr\rlf\n", "\ufeffbom first",
]
for _ in range(40):
    n = rng.randrange(0, 40)
    texts.append("".join(chr(rng.choice([rng.randrange(0x20, 0x7F), rng.randrange(0xA0, 0x800),
                                         rng.randrange(0x4E00, 0x9FFF), rng.randrange(0x10000, 0x10FFFF)]))
                         for _ in range(n)).replace("\ud800", ""))
encode = []
for t in texts:
    try:
        b = t.encode("utf-8")
    except UnicodeEncodeError:
        continue
    encode.append({"text_hex": b.hex(), "base64": base64.b64encode(b).decode("ascii")})

raw = [bytes(rng.randrange(256) for _ in range(rng.randrange(0, 48))) for _ in range(40)]
decode_ok = []
for b in raw:
    s = base64.b64encode(b).decode("ascii")
    decode_ok.append({"base64": s, "bytes_hex": b.hex()})
    # The same with white space sprinkled in, padding included.
    chars = list(s)
    for _ in range(rng.randrange(1, 5)):
        chars.insert(rng.randrange(0, len(chars) + 1), rng.choice(WHITE))
    w = "".join(chars)
    assert decode_or_none(w) == b
    decode_ok.append({"base64": w, "bytes_hex": b.hex()})

candidates = [
    "Q", "QQ", "QQ=", "QQ===", "Q===", "====", "=", "==QQ", "QQ==QQ==", "QUI=QQ==", "QQ=a", "QUJD=",
    "QUJDRA", "QUJDRA=", "QUJDRA==", "QR==", "QUJ=", "QU-D", "QU_D", "QU*D", "QUJD\x00", "QUJD\u00e9AAA",
    "Q Q = =", " QQ== ", "QQ==\n", "QQ\v==", "QQ\f==", "AB+/", "ab+/cd==",
]
for b in raw[:20]:
    s = base64.b64encode(b).decode("ascii")
    if s:
        i = rng.randrange(len(s))
        candidates.append(s[:i] + rng.choice("!-_.*~\"#$%&") + s[i + 1:])
        candidates.append(s[:-1])
        candidates.append(s + "=")
decode_all = []
for s in candidates:
    b = decode_or_none(s)
    decode_all.append({"base64": s, "bytes_hex": None if b is None else b.hex()})

utf8_cases = [
    b"", b"plain", "中文".encode(), b"\x80", b"\xbf\x80", b"\xc0\x80", b"\xc1\xbf", b"\xc2", b"\xc2\x41",
    b"\xe0\x80\x80", b"\xe0\xa0", b"\xe0\xa0\x41", b"\xe2\x82", b"\xe2\x82\xac", b"\xed\xa0\x80",
    b"\xed\x9f\xbf", b"\xef\xbf\xbf", b"\xf0\x80\x80\x80", b"\xf0\x90\x80", b"\xf0\x90\x80\x80",
    b"\xf4\x8f\xbf\xbf", b"\xf4\x90\x80\x80", b"\xf5\x80\x80\x80", b"\xfe\xff", b"\xff", b"a\xffb\xfec",
    b"\xe2\x82\xe2\x82\xac", b"\xf0\x9f\x98", b"\xf0\x9f\x98\x80\xf0\x9f", b"\xef\xbb\xbfbom",
    b"\xc3\xa9\xc3", b"\xe1\x80\xc0\xaf",
]
for _ in range(60):
    n = rng.randrange(0, 24)
    utf8_cases.append(bytes(rng.choice([rng.randrange(0x20, 0x7F), rng.randrange(0x80, 0x100),
                                        rng.choice([0xC2, 0xE0, 0xED, 0xF0, 0xF4, 0x80, 0xBF])])
                            for _ in range(n)))
utf8 = [{"bytes_hex": b.hex(), "text_hex": b.decode("utf-8", "replace").encode("utf-8").hex()}
        for b in utf8_cases]

out = {"encode": encode, "decode_ok": decode_ok, "decode": decode_all, "utf8": utf8}
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "base64_vectors.json")
with open(path, "w", encoding="utf-8", newline="\n") as f:
    json.dump(out, f, indent=1, ensure_ascii=True)
    f.write("\n")
