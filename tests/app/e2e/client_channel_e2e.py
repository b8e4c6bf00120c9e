"""The client with the channel SDK (SdkType 3): the first run shows the
privacy dialog and the first scene waits there (no Boot.Init, no script),
as the device profile gives no answer;
the second run's profile agrees, so start-up goes on, logs in and pays; the
third run on the same data folder goes on at once without the dialog.

  client_channel_e2e.py CLIENT SOURCE_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

from dev_script import write_dev_settings

client, source_dir = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
PRIVACY = "ShowPrivace========来调起隐私弹窗"
BASE = {"init": [["onInitSuccess"]],
        "login": [["onLoginSuccess", {"uid": "u-77", "userName": "n"}]],
        "pay": [["onPayCancel", {"orderId": "q1", "cpOrderId": "cp-1"}]]}


def run(tmp, callbacks):
    script = open(os.path.join(here, "channel_main.js"), encoding="utf-8").read()
    settings_path = write_dev_settings(tmp, source_dir, script, SdkType=3)
    profile_path = os.path.join(tmp, "device.json")
    with open(profile_path, "w", encoding="utf-8") as f:
        json.dump({"quick": {"answers": {"userId": "u-77"}, "callbacks": callbacks}}, f)
    out = subprocess.run([client, "--settings", settings_path, "--data", os.path.join(tmp, "data"),
                          "--device", profile_path, "--frames", "120", "--clock", "manual"],
                         capture_output=True, text=True, timeout=120)
    log = out.stdout + out.stderr
    print(log)
    assert out.returncode == 0, out.returncode
    assert "[exception]" not in log
    return log


def ordered(log, expected):
    positions = [log.find(e) for e in expected]
    assert all(p >= 0 for p in positions) and positions == sorted(positions), list(zip(expected, positions))


with tempfile.TemporaryDirectory() as tmp:
    # No answer to the dialog: start-up waits the whole run.
    log = run(tmp, BASE)
    assert PRIVACY in log
    assert "===== Boot.Init" not in log and "[quick] manager type" not in log
    assert "渠道 SDK 初始化成功" not in log and "start-up went on" not in log

    # The dialog is agreed to: the SDK starts and start-up goes on.
    log = run(tmp, dict(BASE, showPrivace=[["onPrivaceAgree"]]))
    ordered(log, [PRIVACY, "用户同意隐私协议", "渠道 SDK 初始化成功", "===== Boot.Init",
                  "[quick] manager type 3 waiting false", "[quick] start-up went on",
                  "登录成功了！！", "[quick] login u-77 true", "[quick] pay cancel cp-1"])

    # Consent is stored in the data folder: no dialog, start-up goes on at once.
    log = run(tmp, BASE)
    assert PRIVACY not in log
    ordered(log, ["渠道 SDK 初始化成功", "===== Boot.Init", "[quick] manager type 3 waiting false",
                  "[quick] start-up went on", "[quick] login u-77 true"])
print("client channel SDK end to end: ok")
