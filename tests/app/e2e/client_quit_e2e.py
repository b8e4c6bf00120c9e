"""The client quits with two sockets open: a development main script that
listens to every log line opens `Main` and `Chat` against the game-server
peer, then the client stops. The quit disconnects both, the lines
logged after the script host is gone reach no script and raise nothing,
the peer sees both connections end and the client exits with status 0; once
with SIGINT (which also stops the script), once at the frame limit.

  client_quit_e2e.py CLIENT SOURCE_DIR
"""
import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading

from dev_script import write_dev_settings

client, source_dir = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))

peer = subprocess.Popen(
    [sys.executable, "-u", os.path.join(source_dir, "tests/peers/game_server_peer.py"), "--key", "90",
     "--heartbeat", "0", "--port", "0"],
    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
try:
    line = peer.stdout.readline().strip()
    assert line.startswith("PORT "), line
    port = int(line.split()[1])
    script = open(os.path.join(here, "quit_main.js"), encoding="utf-8").read().replace("PORT_PLACEHOLDER", str(port))
    # name, client arguments, signal sent once both sockets are open (None:
    # the frame limit ends the loop; 900 real-time frames leave the loopback
    # connections many seconds)
    cases = [("frame limit", ["--frames", "900"], None), ("SIGINT", [], signal.SIGINT)]
    for name, args, sig in cases:
        with tempfile.TemporaryDirectory() as tmp:
            settings_path = write_dev_settings(tmp, source_dir, script)
            proc = subprocess.Popen([client, "--settings", settings_path, "--data", os.path.join(tmp, "data"),
                                     "--clock", "real"] + args,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
            lines = queue.Queue()
            reader = threading.Thread(target=lambda: [lines.put(l) for l in proc.stdout], daemon=True)
            reader.start()
            log = []
            try:
                while True:
                    got = lines.get(timeout=90)
                    log.append(got)
                    if "[e2e] both open" in got:
                        break
                if sig is not None:
                    proc.send_signal(sig)
                rc = proc.wait(timeout=90)
            except (queue.Empty, subprocess.TimeoutExpired):
                proc.kill()
                proc.wait()
                raise AssertionError(name + ": the client did not open both sockets or did not stop\n" +
                                     "".join(log))
            reader.join(timeout=30)
            while not lines.empty():
                log.append(lines.get())
            text = "".join(log)
            print("--- " + name + " ---\n" + text)
            assert rc == 0, (name, rc)
            expected = ["[e2e] both open", "断开链接啊=Main", "断开链接啊=Chat", "client: stopped after"]
            positions = [text.find(e) for e in expected]
            assert all(p >= 0 for p in positions), (name, list(zip(expected, positions)))
            assert positions[0] < positions[1] and positions[0] < positions[2] < positions[3], \
                (name, list(zip(expected, positions)))
            # The start's own error (dev settings: no switch URL) comes before.
            # A signal may land while the script runs: that entry reports the stop.
            after = [l for l in text[positions[0]:].splitlines() if "script stopped: interrupted by" not in l]
            for bad in ["[error]", "[exception]", "[assert]", "outlived its script environment", "Fatal"]:
                assert not any(bad in l for l in after), (name, bad)
finally:
    peer.stdin.close()
    peer_out = peer.stdout.read()
    peer.wait(timeout=10)
print(peer_out)
assert peer_out.count("CONNECTED") == 4, peer_out
assert peer_out.count("EOF") + peer_out.count("CLOSED") >= 4, peer_out
print("client quit end to end: ok")
