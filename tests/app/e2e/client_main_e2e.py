"""Runs a development main script in the client on the sample content; the
script logs "[e2e] PASS ..." or "[e2e] FAIL ..." per check, then "[e2e] done".

    client_main_e2e.py CLIENT SOURCE_DIR MAIN_JS
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

client, source_dir, main_js = sys.argv[1], sys.argv[2], sys.argv[3]
with tempfile.TemporaryDirectory() as tmp:
    dev = os.path.join(tmp, "dev")
    os.makedirs(dev)
    shutil.copy(main_js, os.path.join(dev, "main.js"))
    settings = json.load(open(os.path.join(source_dir, "sample/settings.json"), encoding="utf-8"))
    settings["GameSettings"].update({"UseDevJS": True, "DevJSPath": dev, "ScriptDebugPort": 0})
    settings_path = os.path.join(tmp, "settings.json")
    json.dump(settings, open(settings_path, "w", encoding="utf-8"))
    out = subprocess.run([client, "--settings", settings_path, "--data", os.path.join(tmp, "data"),
                          "--frames", "120", "--clock", "manual"],
                         capture_output=True, text=True, timeout=120, env=dict(os.environ, HOME=tmp))
    log = out.stdout + out.stderr
    print(log)
    passes = log.count("[e2e] PASS")
    if out.returncode != 0 or "[e2e] done" not in log or "[e2e] FAIL" in log or passes == 0:
        sys.exit("script checks failed (status %d, %d passed)" % (out.returncode, passes))
print("%d script checks passed" % passes)
