"""Runs a development main script in the client on the sample content; the
script logs "[e2e] PASS ..." or "[e2e] FAIL ..." per check, then "[e2e] done".

    client_main_e2e.py CLIENT SOURCE_DIR MAIN_JS
"""
import os
import subprocess
import sys
import tempfile

from dev_script import write_dev_settings

client, source_dir, main_js = sys.argv[1], sys.argv[2], sys.argv[3]
with tempfile.TemporaryDirectory() as tmp:
    with open(main_js, encoding="utf-8") as f:
        settings_path = write_dev_settings(tmp, source_dir, f.read())
    out = subprocess.run([client, "--settings", settings_path, "--data", os.path.join(tmp, "data"),
                          "--frames", "120", "--clock", "manual"],
                         capture_output=True, text=True, timeout=120, env=dict(os.environ, HOME=tmp))
    log = out.stdout + out.stderr
    print(log)
    passes = log.count("[e2e] PASS")
    if out.returncode != 0 or "[e2e] done" not in log or "[e2e] FAIL" in log or passes == 0:
        sys.exit("script checks failed (status %d, %d passed)" % (out.returncode, passes))
print("%d script checks passed" % passes)
