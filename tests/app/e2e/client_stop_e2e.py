"""A client whose script never gives the frame loop back (an endless loop
at top level or in a tick, a wait for the debugger) still stops on SIGINT
or SIGTERM, with its stop line and status 0; a script that fills its heap
is stopped, logged as an error, and the client exits with status 3."""
import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading

from dev_script import write_dev_settings

client, source_dir = sys.argv[1], sys.argv[2]

LOOP_TOP = 'CS.Log.LogInfo("[e2e] ready"); for (;;) {}\n'
LOOP_TICK = ('CS.CallTS.GlobalUpdate = () => { CS.Log.LogInfo("[e2e] ready"); for (;;) {} };\n'
             'CS.TSMain.Inst.StartTick();\n')
# The handler's loop is ended inside a native call; the script's catch
# around that call must not swallow the stop.
LOOP_GUARDED = ('CS.EventCenter.Bind("E2E_SPIN", {}, () => { for (;;) {} });\n'
                'CS.Log.LogInfo("[e2e] ready");\n'
                'for (;;) { try { CS.EventCenter.Dispatch("E2E_SPIN", []); } catch (e) {} }\n')
IDLE = 'CS.Log.LogInfo("[e2e] main script ran");\n'
FILL_HEAP = ('const keep = [];\n'
             'CS.Log.LogInfo("[e2e] filling");\n'
             'for (;;) keep.push(new Array(1000).fill(keep.length));\n')

# name, main script, extra settings, client arguments, signal, text that
# says the client is where the signal must reach it
CASES = [
    ("endless top-level loop", LOOP_TOP, {}, [], signal.SIGINT, "[e2e] ready"),
    ("endless loop in a handler, guarded", LOOP_GUARDED, {}, [], signal.SIGINT, "[e2e] ready"),
    ("endless loop in a tick", LOOP_TICK, {}, [], signal.SIGTERM, "[e2e] ready"),
    ("waiting for the debugger", IDLE, {"WaitForDebugger": True}, [], signal.SIGINT,
     "Script debugger: waiting for a debugger"),
    ("script heap filled", FILL_HEAP, {}, ["--script-heap", "48"], None, None),
]


def run(tmp, name, script, extra, args, sig, ready):
    settings_path = write_dev_settings(tmp, source_dir, script, **extra)
    proc = subprocess.Popen([client, "--settings", settings_path, "--data", os.path.join(tmp, "data"),
                             "--clock", "real"] + args,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    lines = queue.Queue()

    def read():
        for line in proc.stdout:
            lines.put(line)

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    log = []
    try:
        if ready is not None:
            while True:
                line = lines.get(timeout=60)
                log.append(line)
                if ready in line:
                    break
            proc.send_signal(sig)
        rc = proc.wait(timeout=60)
    except (queue.Empty, subprocess.TimeoutExpired):
        proc.kill()
        proc.wait()
        raise AssertionError(name + ": the client did not stop\n" + "".join(log))
    reader.join(timeout=30)  # to the end of the output
    while not lines.empty():
        log.append(lines.get())
    text = "".join(log)
    print("--- " + name + " ---\n" + text)
    assert "client: stopped after" in text, name
    assert "Fatal" not in text, name
    if sig is not None:
        assert rc == 0, (name, rc)
        assert "script stopped: interrupted by " + signal.Signals(sig).name in text, name
    else:
        assert rc == 3, (name, rc)
        assert "[error] script stopped: the script heap is exhausted" in text, name


for case in CASES:
    with tempfile.TemporaryDirectory() as tmp:
        run(tmp, *case)
print("client stop end to end: ok")
