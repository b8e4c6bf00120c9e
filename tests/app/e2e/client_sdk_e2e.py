"""The client with the publisher's SDK: a device profile scripts the SDK, the
development main script calls setSDKListener and login and gets
"ZorvSDKLoginSuccessCall", and the BI peer receives a signed activation
report. The first run's report fails (500) and goes again, with the second
run's, in the next run.

  client_sdk_e2e.py CLIENT SOURCE_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

from dev_script import write_dev_settings

client, source_dir = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
KEY = "0123456789abcdefghijklmnopqrstuv"
SECRET = "E2E-SECRET-TOKEN"
PROFILE = {
    "activity": {"getDeviceUID": "e2e-udid", "getChannelID": 5, "getDeviceIDRandom": "r-1", "isLogged": True},
    "sdk": {"callbacks": {
        "setSDKListener": [["onReceiveCode", "1"]],
        "login": [["loginSuccess", json.dumps({"success": True, "userId": 77, "token": SECRET})]]}},
}


def run(tmp, answers):
    peer = subprocess.Popen(
        [sys.executable, os.path.join(source_dir, "tests/peers/bi_report_peer.py"), "--key", KEY,
         "--answers", answers], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        line = peer.stdout.readline().strip()
        assert line.startswith("PORT "), line
        port = int(line.split()[1])
        script = open(os.path.join(here, "sdk_main.js"), encoding="utf-8").read()
        settings_path = write_dev_settings(tmp, source_dir, script.replace("KEY_PLACEHOLDER", KEY), SdkType=2)
        with open(settings_path, encoding="utf-8") as f:
            settings = json.load(f)
        settings["build"]["ZorvBiUrlDev"] = "http://127.0.0.1:%d/data/report" % port
        with open(settings_path, "w", encoding="utf-8") as f:
            json.dump(settings, f)
        profile_path = os.path.join(tmp, "device.json")
        with open(profile_path, "w", encoding="utf-8") as f:
            json.dump(PROFILE, f)
        out = subprocess.run([client, "--settings", settings_path, "--data", os.path.join(tmp, "data"),
                              "--device", profile_path, "--frames", "240", "--clock", "real"],
                             capture_output=True, text=True, timeout=120)
        log = out.stdout + out.stderr
        print(log)
        assert out.returncode == 0, out.returncode
    finally:
        peer.stdin.close()
        reports = [l for l in peer.stdout.read().splitlines() if l.startswith("REPORT ")]
        peer.wait(timeout=10)
    return log, reports


with tempfile.TemporaryDirectory() as tmp:
    log, reports = run(tmp, "500")
    expected = ["[sdk] manager type 2 tag qmvtor key hidden true", "[sdk] code 1", "[sdk] login success true 77",
                "[sdk] after a bad token 77", "[sdk] token true false 0",
                "[sdk] isLogged true true", "[sdk] base Login false 999999999", "Zorv Activation BI Submit Fail========"]
    positions = [log.find(e) for e in expected]
    assert all(p >= 0 for p in positions), list(zip(expected, positions))
    assert SECRET not in log and KEY not in log
    assert "[exception]" not in log
    assert len(reports) == 1 and " sig=ok " in reports[0], reports
    first = json.loads(reports[0][reports[0].index("{"):])
    assert first["event"] == "Activation" and len(first["data"]) == 1, first
    assert first["data"][0]["udid"] == "e2e-udid" and first["data"][0]["channel_id"] == 5, first

    log, reports = run(tmp, "200")
    assert "Zorv Activation BI Submit Success========" in log
    assert len(reports) == 1 and " sig=ok " in reports[0], reports
    second = json.loads(reports[0][reports[0].index("{"):])
    assert len(second["data"]) == 2, second
    assert second["data"][0] == first["data"][0], (second, first)
print("client sdk end to end: ok")
