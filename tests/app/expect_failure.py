"""Runs a command that must fail: non-zero status and an expected message."""
import subprocess
import sys

expect, cmd = sys.argv[1], sys.argv[2:]
p = subprocess.run(cmd, capture_output=True, text=True, timeout=60)
out = p.stdout + p.stderr
if p.returncode == 0:
    sys.exit(f"expected a failure, got status 0:\n{out}")
if expect not in out:
    sys.exit(f"expected {expect!r} in the output:\n{out}")
print(f"status {p.returncode}: {expect}")
