"""The client runs a development main script on the manual clock; the
script's own lines ("[case] ...") and the client's log are checked.

  client_script_e2e.py CLIENT SOURCE_DIR CASE
"""
import os
import subprocess
import sys
import tempfile

from dev_script import START_FRAMES, write_dev_settings

client, source_dir, case = sys.argv[1], sys.argv[2], sys.argv[3]

TICKS = """
const { CallTS, TSMain, Log } = CS;
let ticks = 0;
const say = (t) => Log.LogInfo("[case] " + t);
CallTS.GlobalUpdate = () => { ticks++; say("tick " + ticks); };
TSMain.Inst.StartTick();
"""

# name: (main script, frames, lines that must appear in this order,
#        texts that must not appear, a text after which no "[case]" line comes)
CASES = {
    "dispose_from_tick": (TICKS + """
CallTS.GlobalLateUpdate = () => say("late " + ticks);
setInterval(() => say("timer " + ticks), 1);
const tick = CallTS.GlobalUpdate;
CallTS.GlobalUpdate = (dt) => {
  tick(dt);
  if (ticks === 3) {
    TSMain.Inst.Dispose();
    TSMain.Inst.StartTick();  // too late: the environment is going
    say("disposed, the tick goes on");
  }
};
""", 10, ["[case] tick 3", "[case] disposed, the tick goes on", "client: stopped after 10 frames"],
        ["Disposing the isolate", "[case] tick 4"], "[case] disposed, the tick goes on"),
    "dispose_from_timer": (TICKS + """
setTimeout(() => { TSMain.Inst.Dispose(); say("disposed in a timer"); }, 40);
""", 10, ["[case] tick 2", "[case] disposed in a timer", "client: stopped after 10 frames"],
        ["Disposing the isolate"], "[case] disposed in a timer"),
    "dispose_from_main": (TICKS + """
TSMain.Inst.Dispose();
say("main goes on");
""", 5, ["[case] main goes on", "Complete: TSMain.Init", "client: stopped after 5 frames"],
        ["Disposing the isolate", "[case] tick"], "[case] main goes on"),
    "init_from_main": (TICKS + """
TSMain.Inst.Init();
say("after init");
""", 3, ["TSMain.Init refused: a script environment is already running", "[case] after init",
         "Complete: TSMain.Init", "[case] tick 1", "client: stopped after 3 frames"],
        ["Disposing the isolate", "FAILED at"], None),
    "top_level_throw": ("""throw new Error("thrown at the top");""", 2,
        ["FAILED at 执行游戏入口脚本\nError: thrown at the top", "client: stopped after 2 frames"],
        ["Unhandled promise rejection"], None),
    "top_level_await_rejects": ("""await Promise.reject(new Error("awaited and rejected"));""", 2,
        ["FAILED at 执行游戏入口脚本\nError: awaited and rejected", "client: stopped after 2 frames"],
        ["Unhandled promise rejection"], None),
    "syntax_error": ("""const a = 1;\nlet x = ;\n""", 2,
        ["FAILED at 执行游戏入口脚本\nSyntaxError: Unexpected token ';'\n    at DEV/main.js:2:9\nlet x = ;\n        ^"],
        [], None),
    "asset_wrappers": ("""
const { AssetMgr, Log } = CS;
const say = (t) => Log.LogInfo("[case] " + t);
(async () => {
  // The untyped load first, then the typed one; and the reverse.
  const a = AssetMgr.Inst.LoadAsset("Config/Config_Unpacked.txt");
  const b = await AssetMgr.Inst.LoadTextAssetAsync("Config/Config_Unpacked.txt");
  say("untyped first: same " + (a === b) + ", text " + typeof a.text + ", " + a.constructor.name);
  const c = await AssetMgr.Inst.LoadTextAssetAsync("Map/Level_1.json");
  const d = AssetMgr.Inst.LoadAsset("Map/Level_1.json");
  say("typed first: same " + (c === d) + ", text " + typeof d.text + ", " + d.constructor.name);
  say("an asset still: " + (a instanceof CS.Asset) + ", name " + a.name);
})();
""", 3, ["[case] untyped first: same true, text string, TextAsset",
         "[case] typed first: same true, text string, TextAsset",
         "[case] an asset still: true, name Config/Config_Unpacked.txt"], ["[exception]"], None),
    "lone_surrogate": ("""
const { ConfigUtility, Log } = CS;
Log.LogInfo("[case] " + ConfigUtility.EncodeBase64("\\uD800") + " " + ConfigUtility.EncodeBase64("a\\uDC00b"));
""", 2, ["[case] 77+9 Ye+/vWI="], [], None),
    # 60 frames a second on the manual clock: the timers count frames, not
    # the wall clock (the run takes a few milliseconds).
    "timers_on_the_manual_clock": (TICKS.replace('say("tick " + ticks);', "") + """
const start = ticks;
setTimeout(() => say("timeout of 1000 ms after " + (ticks - start) + " ticks"), 1000);
let fired = 0;
const id = setInterval(() => { fired++; if (fired === 4) { say("4th interval of 250 ms after " + (ticks - start) + " ticks"); clearInterval(id); } }, 250);
setTimeout(() => say("zero delay after " + (ticks - start) + " ticks"), 0);
""", 90, ["[case] zero delay after 1 ticks", "[case] timeout of 1000 ms after 61 ticks",
          "[case] 4th interval of 250 ms after 61 ticks", "client: stopped after 90 frames"], [], None),
}

main, frames, expected, forbidden, quiet_after = CASES[case]
# The counts above are of frames after the start-up.
stopped = "client: stopped after %d frames" % frames
frames += START_FRAMES
expected = [e.replace(stopped, "client: stopped after %d frames" % frames) for e in expected]
with tempfile.TemporaryDirectory() as tmp:
    settings_path = write_dev_settings(tmp, source_dir, main, debug_port=-1)
    dev = os.path.join(tmp, "dev")
    out = subprocess.run([client, "--settings", settings_path, "--data", os.path.join(tmp, "data"),
                          "--frames", str(frames), "--clock", "manual"],
                         capture_output=True, text=True, timeout=120)
    log = out.stdout + out.stderr
    print(log)
    assert out.returncode == 0, f"status {out.returncode}"
    at = 0
    for e in expected:
        e = e.replace("DEV", dev)
        found = log.find(e, at)
        assert found >= 0, f"missing (in this order): {e!r}"
        at = found + len(e)
    for e in forbidden:
        assert e not in log, f"unexpected: {e!r}"
    if quiet_after:
        tail = log[log.index(quiet_after) + len(quiet_after):]
        assert "[case]" not in tail, "the script ran after it was disposed:\n" + tail
print(f"client script case {case}: ok")
