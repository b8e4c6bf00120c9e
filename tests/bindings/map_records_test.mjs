// The map records as the script builds, reads and compares them.
const { MapConfig, CellConfig, CellOffset, PortalConfig, BubbleConfig, TriggerConfig } = CS;

function trigger(id, owner, enabled) {
  const t = new TriggerConfig();
  t.ID = id;
  t.Owner = owner;
  t.Enabled = enabled;
  return t;
}

test("fresh records carry their defaults", () => {
  const m = new MapConfig();
  assertEq(m.Name, null);
  assertEq(JSON.stringify(m.Origin), '{"x":0,"y":0}');
  assertEq(m.SizeX + m.SizeY + m.Angle + m.RotationEuler + m.CellSize, 0);
  assertEq(m.CellList.length, 0);
  assertEq(m.GlobalTriggerList.length, 0);
  const c = new CellConfig();
  assertEq(c.PassType, 1);
  assertEq(c.Portal, null);
  assertEq(c.Bubble, null);
  assertEq(JSON.stringify([c.CellIndexs, c.CellIndexRanges, c.Content, c.ContentFlip, c.ContentOffset, c.TriggerList]),
           "[[],[],{},{},{},[]]");
  const o = new CellOffset();
  assertEq(JSON.stringify([o.Offset, o.Scale]), '[{"x":0.5,"y":0.5},{"x":1,"y":1}]');
  assertEq(new PortalConfig().MoveLevelID, 0);
  assertEq(new BubbleConfig().ID, 0);
  assertEq(new TriggerConfig().Enabled, false);
});

test("fields, lists and tables round-trip; records inside stay shared", () => {
  const m = new MapConfig();
  m.Name = "m1";
  m.Origin = { x: 1.5, y: -2 };
  m.SizeX = 3.9;  // truncated
  const c = new CellConfig();
  m.CellList = [c];
  assert(m.CellList[0] === c, "the same record comes back");
  c.CellIndexs = [4, 5];
  c.CellIndexRanges = [[0, 2], [7, 9]];
  c.Content = { 1: 12, 2: 30 };
  c.ContentFlip = { 2: true };
  const off = new CellOffset();
  c.ContentOffset = { 1: off };
  off.Scale = { x: -1, y: 1 };
  c.TriggerList = [trigger(7, 2, true)];
  c.TriggerList[0].ID = 8;
  assertEq(m.Name + m.Origin.x + m.Origin.y + m.SizeX, "m11.5-23");
  assertEq(JSON.stringify([c.CellIndexs, c.CellIndexRanges, c.Content, c.ContentFlip]),
           '[[4,5],[[0,2],[7,9]],{"1":12,"2":30},{"2":true}]');
  assertEq(c.ContentOffset[1].Scale.x, -1);
  c.Content = { "-1": 3 };  // a cell type outside the enumeration keeps its number
  assertEq(JSON.stringify(c.Content), '{"-1":3}');
  c.Content = c.Content;  // and crosses back
  assertEq(c.Content[-1], 3);
  assertEq(c.TriggerList[0].ID, 8);
  c.PassType = 0;
  assertEq(c.PassType, 0);
});

test("null lists, tables and records read back as null", () => {
  const c = new CellConfig();
  c.TriggerList = null;
  c.ContentOffset = null;
  c.Portal = new PortalConfig();
  c.Portal = null;
  assertEq(c.TriggerList, null);
  assertEq(c.ContentOffset, null);
  assertEq(c.Portal, null);
  const m = new MapConfig();
  m.Name = null;
  assertEq(m.Name, null);
  // Clone needs the tables: the native error reaches the script.
  assertThrows(() => c.Clone(), "c++ exception:");
});

test("wrong values for lists and tables are refused", () => {
  const c = new CellConfig();
  assertThrows(() => { c.Content = { x: 1 }; }, "cell type key is not a number: x");
  assertThrows(() => { c.Content = { 1: "a" }; }, "value of cell type 1 has the wrong type");
  assertThrows(() => { c.CellIndexs = 5; }, "an array or null is expected");
  assertThrows(() => { c.TriggerList = [1]; }, "list element 0 has the wrong type");
  assertThrows(() => { c.ContentFlip = [true]; }, "an object keyed by cell type or null is expected");
  assertEq(JSON.stringify(c.Content), "{}");
});

test("Clone copies the data into new records and DataEqual compares it", () => {
  const c = new CellConfig();
  c.CellIndexs = [1];
  const p = new PortalConfig();
  p.Type = 2; p.MoveCellIndex = 9; p.MoveLevelID = 3;
  c.Portal = p;
  const b = new BubbleConfig();
  b.Owner = 1; b.ID = 4;
  c.Bubble = b;
  c.Content = { 1: 5 };
  c.ContentOffset = { 1: new CellOffset() };
  c.TriggerList = [trigger(1, 1, true), trigger(2, 1, false)];
  const k = c.Clone();
  assert(k !== c && k.Portal !== p && k.Bubble !== b, "new records");
  assertEq(k.CellIndexs.length, 0);
  assertEq(k.Portal.MoveCellIndex + k.Bubble.ID + k.Content[1] + k.TriggerList.length, 20);
  assert(k.DataEqual(c) && c.DataEqual(k), "equal data");
  k.ContentOffset[1].Offset = { x: 0.50005, y: 0.5 };
  assert(c.DataEqual(k), "within the tolerance");
  k.ContentOffset[1].Offset = { x: 0.5002, y: 0.5 };
  assert(!c.DataEqual(k), "beyond the tolerance");
  assertEq(c.ContentOffset[1].Offset.x, 0.5);
  assertEq(c.DataEqual(null), false);
  assertEq(new CellOffset().Clone().Scale.y, 1);
});
