"""Runs a command with the sample settings pointed at the HTTP peer: the
argument "{settings}" becomes the settings copy's path. Prints the
command's output and exits with its status.

    with_http_peer.py SOURCE_DIR COMMAND...
"""
import subprocess
import sys
import tempfile

from http_peer_settings import peer_settings

source_dir, command = sys.argv[1], sys.argv[2:]
with tempfile.TemporaryDirectory() as tmp:
    with peer_settings(source_dir, tmp) as (settings, _):
        out = subprocess.run([settings if a == "{settings}" else a for a in command], capture_output=True, text=True,
                             timeout=600)
sys.stdout.write(out.stdout + out.stderr)
sys.exit(out.returncode)
