// The earlier map's cell components as the script drives them: a test cell
// with its parts through SetConfig, SetImg and GetBeOccupied, their fields,
// and every error they raise.
const { CellCom, BaseCom, FloorCellCom, OrnamentaCom, TrapCom, LifeCom, BaseCellCom, TriggerCom, EditorBaseConfig } = CS;
const P = CS.LegacyCellProbe;

function record(type, icon, noEntry = false, isFlip = false, offsetX = 0.5, offsetY = 0.5) {
  const r = new EditorBaseConfig();
  Object.assign(r, { type, icon, noEntry, isFlip, offsetX, offsetY });
  return r;
}

async function rejects(promise, part) {
  try {
    await promise;
  } catch (e) {
    const m = String(e && e.message !== undefined ? e.message : e);
    if (!m.includes(part)) throw new Error('error "' + m + '" lacks "' + part + '"');
    return;
  }
  throw new Error('no rejection (wanted "' + part + '")');
}

test("components live on objects: the script cannot construct them", () => {
  assert(P.OpenContent(), "content packed");
  for (const [name, T] of Object.entries({ CellCom, BaseCom, FloorCellCom, OrnamentaCom, TrapCom, LifeCom,
                                           BaseCellCom, TriggerCom })) {
    assertThrows(() => new T(), "invalid arguments to " + name + " constructor");
    assert(P.Registered(name), name + " is registered by name");
  }
  assert(P.Registered("MonsterCom"), "MonsterCom is registered, though not bound");
  assertEq(CS.MonsterCom, undefined);
});

test("a test cell through SetConfig, SetImg and GetBeOccupied", async () => {
  const cell = P.MakeCell();
  assert(cell.floor instanceof FloorCellCom && cell.floor instanceof BaseCom, "floor");
  assert(cell.orn instanceof OrnamentaCom && cell.life instanceof LifeCom, "orn, life");
  assertEq(cell.GetBeOccupied(), false);  // no record anywhere
  const floor = record(1, 12, false, true, 0.25, 0.75);
  const orn = record(2, 14, true);
  cell.SetConfig(floor);
  cell.SetConfig(orn);
  assert(cell.floor.config === floor && cell.orn.config === orn, "records handed to their parts");
  assertEq(cell.GetBeOccupied(), false);  // the ornament bars entry
  cell.SetConfig(record(7, 1));  // ignored
  assertEq(cell.life.config, null);
  assertEq(await cell.SetImg(3.5), true);
  assertEq(JSON.stringify(P.Size(cell.floor)), '{"x":30,"y":20}');
  assertEq(JSON.stringify(P.Pivot(cell.floor)), '{"x":0.25,"y":0.75}');
  assertEq(P.ScaleX(cell.floor), -1);
  assertEq(P.SpriteWidth(cell.orn), 16);
  assertEq(P.ScaleX(cell.orn), 1);
  assertEq(P.SpriteWidth(cell.life), 0);  // life is not drawn
  floor.isFlip = false;
  assertEq(await cell.floor.SetImg(), true);
  assertEq(P.ScaleX(cell.floor), 1);
  cell.orn.config = null;
  assertEq(cell.GetBeOccupied(), true);  // the floor lets units in
  cell.SetConfig(record(4, 0, true));
  assertEq(cell.GetBeOccupied(), false);  // life is topmost
  assertEq(await cell.life.ChangeImg("15"), true);
  assertEq(P.SpriteWidth(cell.life), 8);
  cell.life.SetNull();
  assertEq(P.SpriteWidth(cell.life), 0);
  assertEq(await cell.orn.SetImg(), false);  // no record
  assertEq(await cell.orn.ChangeImg("absent"), true);  // no texture: untouched
  cell.showXY();
  P.DestroyCell(cell);
});

test("fields read and write", () => {
  const cell = P.MakeCell();
  assertEq(cell.floor.beOccupiedIndex, -1);
  cell.floor.beOccupiedIndex = 4;
  assertEq(cell.floor.beOccupiedIndex, 4);
  assertEq(JSON.stringify(cell.life.beOccupieds), "[]");
  cell.life.beOccupieds = [1, 2];
  assertEq(JSON.stringify(cell.life.beOccupieds), "[1,2]");
  const b = cell.baseCell;
  b.x = 3;
  b.y = 4;
  b.index = 11;
  assertEq(b.x + b.y + b.index, 18);
  assertEq(b.text, null);
  assertEq(b.image, null);
  b.image = cell.floor.img;
  assert(b.image === cell.floor.img, "an image crosses as itself");
  assertEq(cell.trigger.owner, 0);
  cell.trigger.owner = 5;
  cell.trigger.id = 9;
  assertEq(cell.trigger.owner * 10 + cell.trigger.id, 59);
  assertEq(cell.GMText, null);
  cell.floor = cell.orn;  // an ornament is no floor: it reads as none
  assertEq(cell.floor, null);
  P.DestroyCell(cell);
});

test("each error from the script", async () => {
  const cell = P.MakeCell();
  assertThrows(() => cell.SetConfig(null), "CellCom.SetConfig: config is null");
  await rejects(cell.floor.ChangeImg("12"), "FloorCellCom.ChangeImg: config is null");
  assertEq(P.SpriteWidth(cell.floor), 30);  // set before it failed
  const img = cell.orn.img;
  cell.orn.img = null;
  assertThrows(() => cell.orn.SetNull(), "OrnamentaCom.SetNull: img is null");
  cell.orn.config = record(2, 14);
  await rejects(cell.orn.SetImg(), "OrnamentaCom.SetImg: img is null");
  cell.orn.img = img;
  for (const part of ["floor", "orn", "life"]) {
    const c = P.MakeCell();
    c[part] = null;
    assertThrows(() => c.SetConfig(record(1, 12)), "CellCom.SetConfig: " + part + " is null");
    assertThrows(() => c.GetBeOccupied(), "CellCom.GetBeOccupied: " + part + " is null");
    await rejects(c.SetImg(0), "CellCom.SetImg: " + part + " is null");
    c.showXY();
    P.DestroyCell(c);
  }
  P.DestroyCell(cell);
});

test("a part destroyed while its texture loads answers false", async () => {
  const cell = P.MakeCell();
  const life = cell.life;
  const pending = life.ChangeImg("unloaded");
  P.DestroyPart(life);
  assertEq(await pending, false);
  assertEq(cell.life, null);  // the handle reads none
  await rejects(cell.SetImg(0), "CellCom.SetImg: life is null");
  P.DestroyCell(cell);
});

test("nothing alive after", async () => {
  await P.Frames(2);
  P.Close();
  assertEq(P.LiveObjects(), 0);
});
