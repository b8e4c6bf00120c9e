"""The client updates its content from loopback content servers: the sample
content is the built-in package (version 1); the servers hold a newer
version 2 with three changed or new bundles.

    client_update_e2e.py CLIENT SOURCE_DIR PACKER PROTECTOR SAMPLE_CONTENT PEERS_DIR

Cases: a download confirmed with BtnY, cut by a kill and resumed with a
Range request at the next start; a second start that downloads nothing;
hidden mode (no click); BtnN (the client quits); a download that fails
(corrupt bytes: errors, no start). The runs end by a signal once the log
shows how far they got, so nothing here depends on frame counts.
"""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
from dev_script import write_dev_settings  # noqa: E402

client, source_dir, packer, protector, sample_content, peers = sys.argv[1:7]
profile = os.path.join(source_dir, "sample/builtin/KqztBundleProtectionProfile.json")
with open(profile) as f:
    channel = json.load(f)["resourceChannel"]
failures = []


def check(what, ok, out=""):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
        if out:
            print(out[-4000:])


class Peer:
    """A content server peer: its port and the request lines it printed."""

    def __init__(self, script, root, *args):
        self.p = subprocess.Popen([sys.executable, os.path.join(peers, script), "--root", root, *args],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        first = self.p.stdout.readline().split()
        assert first and first[0] == "PORT", first
        self.port = int(first[1])
        self.lines = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.p.stdout:
            self.lines.append(line.strip())

    def stop(self):
        self.p.stdin.close()
        self.p.wait(timeout=30)


def run(settings, data, *args, until=None, kill=signal.SIGTERM, timeout=120):
    """Runs the client; once a line holds `until` sends `kill`. Answers (status, log)."""
    p = subprocess.Popen([client, "--settings", settings, "--data", data, "--update-timeout", "1", *args],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         env=dict(os.environ, HOME=os.path.dirname(data)))
    lines = []
    timer = threading.Timer(timeout, p.kill)
    timer.start()
    for line in p.stdout:
        lines.append(line)
        if until and until(line):
            p.send_signal(kill)
            until = None
    timer.cancel()
    return p.wait(), "".join(lines)


def newer_content(tmp):
    src = os.path.join(tmp, "src")
    shutil.copytree(os.path.join(source_dir, "sample/Assets/Res"), src)
    with open(os.path.join(src, "Scripts/main.js.txt"), "a") as f:
        f.write("\n// content version 2\n")
    with open(os.path.join(src, "Map/Level_1.json"), "a") as f:
        f.write("\n")
    os.makedirs(os.path.join(src, "Extra"))
    with open(os.path.join(src, "Extra/big.bytes"), "wb") as f:
        f.write(random.Random(7).randbytes(3 << 20))
    root = os.path.join(tmp, "server")
    out = os.path.join(root, "hot/android/1.0.0", channel)
    subprocess.run([sys.executable, packer, "--source", src, "--out", out, "--version", "2",
                    "--rules", os.path.join(source_dir, "sample/content_rules.json"),
                    "--protect", profile, "--protector", protector], check=True, stdout=subprocess.DEVNULL)
    return root, out


def bundles(folder, version):
    with open(os.path.join(folder, "Main_%s.json" % version)) as f:
        return {b["name"]: b["sha256"] for b in json.load(f)["bundles"]}


with tempfile.TemporaryDirectory() as tmp:
    root, served = newer_content(tmp)
    old = bundles(os.path.join(sample_content, "Main"), "1")
    new = bundles(served, "2")
    changed = sorted(n for n, s in new.items() if old.get(n) != s)
    check("the newer content changes three bundles: %s" % changed, len(changed) == 3)

    main_js = "CS.Log.LogInfo('[e2e] script started');\n"
    limited = Peer("nginx_peer.py", root, "--limit-rate", "256k")
    fast = Peer("nginx_peer.py", root)

    def settings(name, port, **extra):
        d = os.path.join(tmp, name)
        os.makedirs(d)
        return write_dev_settings(d, source_dir, main_js, AssetPlayMode=2,
                                  HostServerURL="http://127.0.0.1:%d/hot/" % port, **extra), os.path.join(d, "data")

    # Confirmed, cut by a kill once some bytes are in, resumed at the next start.
    s, data = settings("resume", limited.port)
    rc, out = run(s, data, "--click", "BtnY",
                  until=lambda l: l.startswith("update: ") and not l.startswith("update: 0%"), kill=signal.SIGKILL)
    check("the dialog asks for three files", "有资源需要更新！文件数量：3" in out, out)
    check("the runner clicks BtnY", "client: clicking BtnY" in out, out)
    check("progress reaches standard error", "update: " in out and "个文件（" in out, out)
    check("killed mid-download", rc == -signal.SIGKILL and "R5V结束" not in out, out)
    limited.lines.clear()
    rc, out = run(s, data, "--click", "BtnY", until=lambda l: "[e2e] script started" in l)
    check("the next start finishes the download", "R5V结束 True" in out, out)
    with open(os.path.join(data, "prefs.json")) as f:
        prefs = f.read()
    check("the reached version is recorded", '"PPK_LocalResVer"' in prefs and '"2"' in prefs, prefs)
    check("and starts the script in Scenes/Boot_R5V",
          "loading the scene Scenes/Boot_R5V" in out and "[e2e] script started" in out, out)
    resumed = [l for l in limited.lines if "main_extra.bundle" in l and " 206 range=bytes=" in l]
    check("the cut file resumes with a Range request: %s" % resumed,
          resumed and not resumed[0].split("range=bytes=")[1].startswith("0-"), "\n".join(limited.lines))
    limited.lines.clear()
    rc, out = run(s, data, until=lambda l: "[e2e] script started" in l)
    check("a second start downloads nothing", "有资源需要更新" not in out and "[e2e] script started" in out, out)
    check("and asks the server for no bundle", not [l for l in limited.lines if ".bundle" in l],
          "\n".join(limited.lines))

    # Hidden mode confirms by itself.
    s, data = settings("hidden", fast.port, R5VHidden=True)
    rc, out = run(s, data, until=lambda l: "[e2e] script started" in l)
    check("hidden mode confirms by itself and starts",
          "------------- DelayRunR5V -------------" in out and "R5V结束 True" in out and "clicking" not in out and
          "update: " not in out and "[e2e] script started" in out, out)

    # BtnN quits.
    s, data = settings("quit", fast.port)
    rc, out = run(s, data, "--click", "BtnN")
    check("BtnN quits the client", rc == 0 and "client: clicking BtnN" in out and "R5V结束" not in out and
          "[e2e] script started" not in out, out)
    limited.stop()
    fast.stop()

    # Wrong bytes: every file fails its retries, the update stops on its screen.
    corrupt = Peer("content_peer.py", root, "--corrupt")
    s, data = settings("corrupt", corrupt.port)
    rc, out = run(s, data, "--click", "BtnY", until=lambda l: "R5V结束 " in l)
    check("a failed download logs its errors and ends",
          out.count("R5V失败 ") == 3 and "R5V结束 False" in out, out)
    check("and the game does not start", "loading the scene" not in out and "[e2e] script started" not in out, out)
    corrupt.stop()

sys.exit(1 if failures else 0)
