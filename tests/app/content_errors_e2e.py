"""The client on broken content: each case ends with a non-zero status and
the reason, never a run with nothing loaded.

    content_errors_e2e.py CLIENT SAMPLE_CONTENT
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

client, sample = sys.argv[1], sys.argv[2]


def flip_last_byte(path):
    with open(path, "r+b") as f:
        f.seek(-1, os.SEEK_END)
        b = f.read(1)
        f.seek(-1, os.SEEK_END)
        f.write(bytes([b[0] ^ 0x55]))


def manifest_path(main):
    with open(os.path.join(main, "Main.version")) as f:
        return os.path.join(main, "Main_%s.json" % f.read().strip())


def no_such_first_scene(main):
    path = manifest_path(main)
    with open(path) as f:
        m = json.load(f)
    m["firstScene"] = "Scenes/Nope"
    with open(path, "w") as f:
        json.dump(m, f)


def first_scene_bundle(main):
    with open(manifest_path(main)) as f:
        m = json.load(f)
    return next(a["bundle"] for a in m["assets"] if a["location"] == m["firstScene"])


# name, change to the copied package folder, --content relative to the copy, expected text
cases = [
    ("first scene bundle fails its check",
     lambda main: flip_last_byte(os.path.join(main, first_scene_bundle(main))), "",
     ["first scene Scenes/", "did not load", "fails its SHA-256 check"]),  # protected: no engine CRC
    ("first scene missing", no_such_first_scene, "",
     ["first scene Scenes/Nope did not load: asset not found: Scenes/Nope"]),
    ("--content names the package folder itself", None, "Main",
     ["is the package folder Main itself; --content takes the folder that holds Main/"]),
]

failed = 0
for name, change, sub, expect in cases:
    with tempfile.TemporaryDirectory() as tmp:
        content = os.path.join(tmp, "content")
        shutil.copytree(sample, content)
        if change:
            change(os.path.join(content, "Main"))
        cmd = [client, "--content", os.path.join(content, sub) if sub else content, "--frames", "600",
               "--clock", "manual", "--data", os.path.join(tmp, "data")]
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=120,
                           env=dict(os.environ, HOME=tmp))
        out = p.stdout + p.stderr
        missing = [e for e in expect if e not in out]
        if p.returncode == 0 or missing or "stopped after 600 frames" in out:
            failed += 1
            print("FAIL %s: status %d, missing %r\n%s" % (name, p.returncode, missing, out[-3000:]))
        else:
            print("ok %s: status %d" % (name, p.returncode))
sys.exit(1 if failed else 0)
