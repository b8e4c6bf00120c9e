// The fight scene from the script: the sample scene and map (static, then
// dynamic), the camera moved, and taps injected through the engine's input
// reaching the script as cell events.
const { FightMgr, InputMgr, MapMgr, EventCenter, FightTestProbe: Probe } = CS;

const seen = [];
const target = { name: "fight script test" };
for (const key of ["ClickCellDown", "ClickCellUp", "LongTapCell", "ON_KEY_UP_ESCAPE",
                   "ON_FIGHT_SCENE_LOAD_COMPLETE", "ON_FIGHT_SCENE_UNLOAD_COMPLETE"])
  EventCenter.Bind(key, target, (t, args) => seen.push(args.length ? key + " " + args.join(",") : key));

async function until(cond, what, frames = 120) {
  for (let i = 0; i < frames && !cond(); ++i) await Probe.Frames(1);
  assert(cond(), what);
}

async function tapCell(index) {
  const s = FightMgr.Inst.WorldToScreenPoint(MapMgr.Inst.GetWorldPositionByIndex(index));
  seen.length = 0;
  Probe.TouchDown(s.x, s.y);
  await Probe.Frames(2);
  Probe.TouchUp();
  await Probe.Frames(2);
  return seen.join("|");
}

test("the fight scene loads, the camera moves and taps reach the script", async () => {
  assert(Probe.OpenSample(), "sample package");
  const fight = FightMgr.Inst;
  assert(fight === FightMgr.Inst, "one manager");
  fight.Init();
  await until(() => fight.FightSceneIsExist, "scene ready");
  assertEq(seen.join("|"), "ON_FIGHT_SCENE_LOAD_COMPLETE");
  fight.SetScale(1, true);

  // Static: every cell built at once.
  assertEq(await MapMgr.Inst.Init("Level_1", 0, 1, 1), true);
  assertEq(MapMgr.Inst.cellTotalNum, 48);
  assertEq(await tapCell(0), "ClickCellDown 0|ClickCellUp 0");
  assertEq(await tapCell(13), "ClickCellDown 13|ClickCellUp 13");

  // The camera eases toward its target, 5 % a frame, and stops.
  const p = MapMgr.Inst.GetPositionByIndex(20);
  fight.SetCameraPos(p.x, p.y);
  assertEq(fight.CameraPositionScaled.x, p.x);
  await Probe.Frames(2);
  assert(fight.CameraMoving, "moving");
  await until(() => !fight.CameraMoving, "camera arrived", 400);
  assert(Math.abs(Probe.CameraLocal().x - p.x) < 0.02, "camera at its target");
  assertEq(await tapCell(20), "ClickCellDown 20|ClickCellUp 20");

  // Dynamic: the window follows the camera.
  fight.FightSceneMapDynamicEnabled = true;
  assertEq(fight.FightSceneMapDynamicEnabled, true);
  assertEq(await MapMgr.Inst.Init("Level_1", 0, 1, 1), true);
  assert(MapMgr.Inst.InDynamicCellIndexs(20), "the camera's cell is drawn");
  const q = MapMgr.Inst.GetPositionByIndex(5);
  fight.SetCameraPos(q.x, q.y, true);
  assert(MapMgr.Inst.InDynamicCellIndexs(5), "the new centre is drawn");
  assertEq(await tapCell(5), "ClickCellDown 5|ClickCellUp 5");

  // Held: a long press, its release swallowed.
  const s = fight.WorldToScreenPoint(MapMgr.Inst.GetWorldPositionByIndex(5));
  seen.length = 0;
  Probe.TouchDown(s.x, s.y);
  await Probe.Frames(40);
  Probe.TouchUp();
  await Probe.Frames(2);
  assertEq(seen.join("|"), "ClickCellDown 5|LongTapCell 5");

  // Escape, once the key input runs.
  InputMgr.Inst.Init();
  seen.length = 0;
  Probe.EscapeUp();
  await Probe.Frames(2);
  assertEq(seen.join("|"), "ON_KEY_UP_ESCAPE");

  assertThrows(() => fight.AddToDynamicSortLayer(null, 6), "AddToDynamicSortLayer");
  assertThrows(() => fight.SetCameraPos("x"), "invalid arguments to SetCameraPos");

  seen.length = 0;
  fight.Dispose();
  await until(() => !fight.FightSceneIsExist, "unloaded");
  assertEq(seen.join("|"), "ON_FIGHT_SCENE_UNLOAD_COMPLETE");
  assertEq(fight.Scale, 1);  // kept without a scene
  assertThrows(() => fight.WorldToScreenPoint({ x: 0, y: 0, z: 0 }), "no fight camera");
});
