"""The client runs a development main script that connects to the
game-server peer, sends a message, receives the echo in
CallTS.HandleProtoReceive and sees SocketOnOpen and SocketOnClose."""
import os
import subprocess
import sys
import tempfile

from dev_script import write_dev_settings

client, source_dir = sys.argv[1], sys.argv[2]
here = os.path.dirname(os.path.abspath(__file__))
peer = subprocess.Popen(
    [sys.executable, os.path.join(source_dir, "tests/peers/game_server_peer.py"), "--key", "90",
     "--heartbeat", "2", "--port", "0"],
    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
try:
    line = peer.stdout.readline().strip()
    assert line.startswith("PORT "), line
    port = int(line.split()[1])
    with tempfile.TemporaryDirectory() as tmp:
        script = open(os.path.join(here, "socket_main.js"), encoding="utf-8").read()
        settings_path = write_dev_settings(tmp, source_dir, script.replace("PORT_PLACEHOLDER", str(port)))
        out = subprocess.run([client, "--settings", settings_path, "--data", os.path.join(tmp, "data"),
                              "--frames", "240", "--clock", "real"],
                             capture_output=True, text=True, timeout=120)
        log = out.stdout + out.stderr
        print(log)
        assert out.returncode == 0, out.returncode
        expected = ["[e2e] connecting", "[e2e] SocketOnOpen", "[e2e] echo c_7_9 hello peer", "[e2e] SocketOnClose"]
        positions = [log.find(e) for e in expected]
        assert all(p >= 0 for p in positions), list(zip(expected, positions))
        assert positions == sorted(positions), list(zip(expected, positions))
        assert "[exception]" not in log
finally:
    peer.stdin.close()
    peer.wait(timeout=10)
print("client socket end to end: ok")
