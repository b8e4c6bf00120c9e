// The map manager from the script: the sample map loaded through
// CS.MapMgr, its geometry, cells, window and errors.
const { FightMgr, MapMgr, MapCell, EventCenter, FightTestProbe: Probe } = CS;

async function until(cond, what, frames = 120) {
  for (let i = 0; i < frames && !cond(); ++i) await Probe.Frames(1);
  assert(cond(), what);
}

test("the sample map through the map manager", async () => {
  const map = MapMgr.Inst;
  assert(map === MapMgr.Inst, "one manager");
  assertEq(map.CurrentMapConfig, null);
  assertEq(map.RepeatX, 1);
  assertThrows(() => map.CalcPositionByXY(0, 0), "no map is loaded");
  assertEq(map.GetCurrentDynamicCellIndexs(), null);

  assert(Probe.OpenSample(), "sample package");
  const fight = FightMgr.Inst;
  fight.Init();
  await until(() => fight.FightSceneIsExist, "scene ready");
  fight.SetScale(1, true);

  const progress = [];
  const target = { name: "map script test" };
  EventCenter.Bind("ON_MAP_LOADING_PROGRESS_CHANGED", target, (t, args) => progress.push(args[0]));
  assertEq(await map.Init("Level_1", 0, 1, 0), true);
  assertEq(progress[0], 0);
  assert(Math.abs(progress[progress.length - 1] - 1) < 1e-4, "progress ends at 1");
  assertEq(map.RepeatX, 1);
  assertEq(map.cellTotalNum, 48);
  assertEq(map.CurrentMapConfig.Name, "Level_1");

  // Every cell's centre maps back to the cell.
  for (let i = 0; i < map.cellTotalNum; ++i) {
    const xy = map.GetXYByIndex(i);
    assertEq(map.CalcIndexByPosition(map.CalcPositionByXY(xy.x, xy.y)), i);
  }
  assertEq(map.GetIndexByXY(map.MapSizeX, 0), -1);
  assertEq(map.CalcIndexByPosition({ x: map.CornerTop.x, y: map.CornerTop.y + 10 }), -1);

  const cell = map.GetMapCell(0);
  assert(cell instanceof MapCell, "a map cell");
  assertEq(cell.index, 0);
  assert(cell.TypeImageDict[1] !== undefined, "the floor image");
  assertEq(map.GetMapCell(-1), null);
  assertEq(MapCell.CellTypeSortingOrder[1], 1);
  assertEq(MapCell.CellTypeCoverRelation[3][0], 4);
  cell.ShowCanWalkView(false);
  assertThrows(() => cell.SetEditorConfigSync(null, false, null), "config is null");

  // Dynamic: the window around the camera's cell.
  fight.FightSceneMapDynamicEnabled = true;
  assertEq(await map.Init("Level_1", 0, 0, 1), true);
  const p = map.CalcPositionByXY(2, 2);
  fight.SetCameraPos(p.x, p.y, true);
  map.TryDynamicUpdate(true);
  const window = map.GetCurrentDynamicCellIndexs();
  assert(window.length > 0, "cells drawn");
  assert(map.InDynamicCellIndexs(map.GetIndexByXY(2, 2)), "the centre is drawn");
  assertEq(map.GetMapCell(map.GetIndexByXY(2, 2)).index, map.GetIndexByXY(2, 2));

  map.Dispose();
  assertEq(map.CurrentMapConfig, null);
  EventCenter.Unbind("ON_MAP_LOADING_PROGRESS_CHANGED", target);
  fight.Dispose();
  await until(() => !fight.FightSceneIsExist, "unloaded");
});
