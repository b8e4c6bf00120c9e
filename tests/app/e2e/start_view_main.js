// Development main script: the start view as the script finds it once the
// hot update has handed over (offline sample content: nothing to download).
const { UI_GameStartView, Log } = CS;
const results = [];
const check = (what, ok) => results.push((ok ? "PASS " : "FAIL ") + what);

const v = UI_GameStartView.gameStartView;
check("the start view exists", v !== null && v !== undefined);
check("its URL is the package item's", /^ui:\/\/\w+$/.test(UI_GameStartView.URL));
check("the status text is offered", v.m_txt !== null && v.m_txt !== undefined);
check("the bar starts at 0", v.Progress === 0);
v.selectIndex = 2;
check("selectIndex is kept", v.selectIndex === 2);
v.arr = [];
check("arr is kept", Array.isArray(v.arr) || v.arr.Length === 0 || v.arr.length === 0);
v.UpdateVersion();
check("UpdateVersion runs", true);
v.Progress = 0.5;
let bad = null;
try {
  new UI_GameStartView().ConstructFromXML("{}");
} catch (e) {
  bad = String(e);
}
check("a description without the children is refused: " + bad, bad !== null && bad.includes("pb"));
setTimeout(() => {
  check("Progress reached its value: " + v.Progress, Math.abs(v.Progress - 0.5) < 1e-9);
  check("the same wrapper again", UI_GameStartView.gameStartView === v);
  for (const r of results) Log.LogInfo("[e2e] " + r);
  Log.LogInfo("[e2e] done");
}, 500);
