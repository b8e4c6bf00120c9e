// A holder's life cycle driven from the script, through the base's bindings.
const { ScriptTestHolder: H, AbstractGameObjectHolder } = CS;

test("the abstract base cannot be constructed", () => {
  assertEq(assertThrows(() => new AbstractGameObjectHolder()), "invalid arguments to AbstractGameObjectHolder constructor");
});

test("create, place, recycle", async () => {
  const parked = H.Parked;
  const h = await H.Create();
  assert(h instanceof AbstractGameObjectHolder, "a holder");
  assertEq(h.parsed + h.started, 2);
  assert(h.head, "children found by Init");
  assertEq(h.Recycled, false);
  assertEq(h.GameObjectInvalid, false);
  assertEq(h.Name, "Body");
  h.Name = "Hero";
  assertEq(h.Name, "Hero");
  h.LocalScale_V2 = { x: 2, y: 3 };
  assertEq(JSON.stringify(h.LocalScale), '{"x":2,"y":3,"z":0}');
  h.LocalPosition = { x: 1, y: 2, z: 3 };
  assertEq(JSON.stringify(h.LocalPosition_V2), '{"x":1,"y":2}');
  h.Position_V2 = { x: 5, y: 6 };
  assertEq(JSON.stringify(h.Position), '{"x":5,"y":6,"z":0}');
  h.LocalEulerAngles = { x: 0, y: 0, z: 90 };
  assertEq(Math.round(h.EulerAngles.z), 90);
  h.Active = false;
  assertEq(h.Active, false);
  assertEq(h.ActiveInHierarchy, false);
  h.SetActive(true);
  assertEq(h.Active, true);
  h.SetLayer("UI", true);
  h.SetLayer("no such layer", false);  // a warning, nothing changes
  assertEq(h.Parent, null);
  h.Parent = null;

  assert(h.TickOn(), "registered");
  const ticking = H.Updates;
  h.Recycle(false);
  assertEq(h.Recycled, true);
  assertEq(h.GameObjectInvalid, true);
  assertEq(H.Parked, parked + 1);
  assertEq(H.Updates, ticking - 1);
  // Recycled: reads answer defaults, writes do nothing, a second recycle parks nothing.
  assertEq(h.Name, "");
  h.LocalScale_V2 = { x: 9, y: 9 };
  assertEq(h.LocalScale.x, 0);
  h.Recycle(true);
  assertEq(H.Parked, parked + 1);
  assertEq(h.Recycled, true);
});

test("destroy leaves the holder invalid and unregistered", async () => {
  const h = await H.Create();
  h.TickOn();
  const ticking = H.Updates;
  h.Destroy();
  assertEq(h.GameObjectInvalid, true);
  assertEq(h.Recycled, false);
  assertEq(H.Updates, ticking - 1);
  h.Recycle(false);  // the scene object is gone: nothing is parked
  assertEq(h.Recycled, true);
});

test("wrong calls", async () => {
  const h = await H.Create();
  h.Init(null);  // refused natively (a warning): the holder keeps its scene object
  assertEq(h.GameObjectInvalid, false);
  assertEq(h.parsed, 1);
  assertThrows(() => AbstractGameObjectHolder.prototype.Destroy.call({}), "the receiver is not a live AbstractGameObjectHolder");
  h.Destroy();
});

test("the script's references own the holders", async () => {
  const keep = await H.Create();
  let drop = await H.Create();
  drop.Destroy();
  drop = null;
  // Every holder of the earlier cases is unreachable too; only `keep` stays.
  for (let i = 0; i < 5 && H.Live > 1; ++i) {
    await null;
    H.CollectGarbage();
  }
  assertEq(H.Live, 1);
  keep.Name = "kept";
  assertEq(keep.Name, "kept");
  keep.Recycle(true);
});
