#!/usr/bin/env python3
"""The packer refuses UI package descriptions the client would refuse, and
types good ones "UIPackage"."""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
PACK = os.path.join(ROOT, "tools", "packer", "pack.py")
DEMO = os.path.join(ROOT, "tests", "engine", "ui", "data", "Demo_fui.uipkg.json")

CASES = [
    ("not json", b"{", "is not JSON"),
    ("an array", b"[]", "is not a JSON object"),
    ("no id", b'{"name": "A", "items": []}', "id must be a name"),
    ("slash in name", b'{"id": "a1", "name": "A/B", "items": []}', "name must be a name"),
    ("no items", b'{"id": "a1", "name": "A"}', "has no items"),
    ("item without id", b'{"id": "a1", "name": "A", "items": [{"name": "x"}]}', "lacks its id"),
    ("twice one id", b'{"id": "a1", "name": "A", "items": [{"id": "x"}, {"id": "x"}]}', "have the id x"),
    ("too deep", b'{"id": "a1", "name": "A", "items": [], "x": ' + b"[" * 600 + b"]" * 600 + b"}",
     "deeper than 512"),
    ("not utf-8", b'{"id": "\xff"}', "must be UTF-8"),
]


def pack(files):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        for rel, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
            with open(os.path.join(src, rel), "wb") as f:
                f.write(data)
        out = os.path.join(tmp, "out")
        r = subprocess.run([sys.executable, PACK, "--source", src, "--out", out, "--simulate"],
                           capture_output=True, text=True)
        manifest = None
        if r.returncode == 0:
            with open(os.path.join(out, "Main_0.0.0.json"), encoding="utf-8") as f:
                manifest = json.load(f)
        return r, manifest


def main():
    failures = 0
    for what, data, error in CASES:
        r, _ = pack({"UI/A/A_fui.uipkg.json": data})
        if r.returncode == 0 or error not in r.stderr or "UI/A/A_fui.uipkg.json" not in r.stderr:
            print("FAIL %s: rc %d, %s" % (what, r.returncode, r.stderr.strip()))
            failures += 1
    with open(DEMO, "rb") as f:
        r, manifest = pack({"UI/Demo/Demo_fui.uipkg.json": f.read()})
    types = {a["location"]: a["type"] for a in (manifest or {}).get("assets", [])}
    if r.returncode != 0 or types.get("UI/Demo/Demo_fui.uipkg.json") != "UIPackage":
        print("FAIL good package: rc %d, %s, %s" % (r.returncode, r.stderr.strip(), types))
        failures += 1
    print("%d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
