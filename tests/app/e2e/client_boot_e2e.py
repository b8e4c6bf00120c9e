"""The client's whole start on the sample content: the first scene's
start-up in its order (against a golden list), with nothing listening for
the hot-load switch, with a permission the device denies once, and a quit
while the switch request is in flight.

    client_boot_e2e.py CLIENT SOURCE_DIR
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

from http_peer_settings import peer_settings

client, source_dir = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))


def run(tmp, settings, *extra, frames=600):
    out = subprocess.run([client, "--settings", settings, "--data", os.path.join(tmp, "data"), "--frames",
                          str(frames), "--clock", "manual", *extra],
                         capture_output=True, text=True, timeout=120, env=dict(os.environ, HOME=tmp))
    log = out.stdout + out.stderr
    assert out.returncode == 0, "status %d\n%s" % (out.returncode, log)
    return log


def in_order(log, lines):
    at = 0
    for line in lines:
        found = log.find(line, at)
        assert found >= 0, "missing (in this order): %r\n%s" % (line, log)
        at = found + len(line)


with tempfile.TemporaryDirectory() as tmp:
    with peer_settings(source_dir, tmp) as (settings, _):
        log = run(tmp, settings)
    with open(os.path.join(here, "boot_golden.txt"), encoding="utf-8") as f:
        in_order(log, [line.rstrip("\n") for line in f if line.strip()])
    for bad in ("[error]", "[exception]", "[warning] Boot"):
        assert bad not in log, "unexpected %r\n%s" % (bad, log)
    print("golden start: ok")

with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(source_dir, "sample/settings.json"), encoding="utf-8") as f:
        s = json.load(f)
    s["GameConst"]["r5vVisibleUrl"] = "http://127.0.0.1:1/mivesk/api.client/hotLoad"
    path = os.path.join(tmp, "settings.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(s, f)
    log = run(tmp, path)
    in_order(log, ["请求是否显示R5V，参数：", "[error] Post请求错误：", "请求是否显示R5V，结果：False, , ", "===== Ver: ",
                   "R5VMgr: loading the scene Scenes/Boot_R5V", "[TSStartup] Complete: TSMain.Init"])
    print("nothing listening: ok")

with tempfile.TemporaryDirectory() as tmp:
    with peer_settings(source_dir, tmp, RequestAndroidPermissionEnabled=True) as (settings, _):
        profile = os.path.join(tmp, "device.json")
        with open(profile, "w", encoding="utf-8") as f:
            json.dump({"permissions": {"android.permission.INTERNET": ["denied", "granted"]}}, f)
        log = run(tmp, settings, "--device", profile)
    assert log.count("Boot: asking for android.permission.INTERNET") == 2, log
    assert log.count("===== Boot.Init") == 1, log
    in_order(log, ["Boot: asking for android.permission.ACCESS_NETWORK_STATE",
                   "Boot: asking for android.permission.INTERNET", "Boot: asking for android.permission.INTERNET",
                   "Boot: asking for android.permission.READ_PHONE_STATE", "===== Boot.Init False True =====",
                   "===== Ver: ", "[TSStartup] Complete: TSMain.Init"])
    print("a permission denied once: ok")

with tempfile.TemporaryDirectory() as tmp:
    # Quitting during the switch request: the runner exits 0 at once.
    with peer_settings(source_dir, tmp) as (settings, port):
        with open(settings, encoding="utf-8") as f:
            s = json.load(f)
        s["GameConst"]["r5vVisibleUrl"] = "http://127.0.0.1:%d/delay/30" % port
        with open(settings, "w", encoding="utf-8") as f:
            json.dump(s, f)
        p = subprocess.Popen([client, "--settings", settings, "--data", os.path.join(tmp, "data")],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        log = ""
        for line in p.stdout:
            log += line
            if "请求是否显示R5V，参数：" in line:
                break
        began = time.monotonic()
        p.send_signal(signal.SIGTERM)
        rest, _ = p.communicate(timeout=30)
        log += rest
        assert p.returncode == 0, "status %d\n%s" % (p.returncode, log)
        assert time.monotonic() - began < 10, log
        assert "===== Ver: " not in log and "client: stopped after" in log, log
    print("quit during the switch request: ok")
