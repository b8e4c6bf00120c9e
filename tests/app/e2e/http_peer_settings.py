"""Starts the HTTP peer and writes a copy of the sample settings whose
hot-load switch URL points at it, answering "1" (the update is shown).

    with peer_settings(source_dir, tmp) as (settings_path, port): ...
"""
import contextlib
import json
import os
import subprocess
import sys


@contextlib.contextmanager
def peer_settings(source_dir, tmp, answer="1", **game_settings):
    peer = subprocess.Popen([sys.executable, "-u", os.path.join(source_dir, "tests/peers/http_peer.py")],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        port = int(peer.stdout.readline().split()[1])
        with open(os.path.join(source_dir, "sample/settings.json"), encoding="utf-8") as f:
            settings = json.load(f)
        settings["GameConst"]["r5vVisibleUrl"] = "http://127.0.0.1:%d/answer?text=%s" % (port, answer)
        settings["GameSettings"].update(game_settings)
        path = os.path.join(tmp, "settings.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(settings, f)
        yield path, port
    finally:
        peer.stdin.close()
        peer.wait(timeout=10)
