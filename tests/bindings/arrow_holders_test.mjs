// The skill arrow, the bubble, the plate and the walking mark driven from
// the script over the sample content.
const { ArrowScriptFixture: F, SkillArrowPointerHolder, BubbleHolder, LightPlateHolder, WalkingMarkHolder } = CS;
const A_COMMON = "Prefabs/A_Common/";

test("the sample content opens; constants, and what stays unbound", () => {
  assert(F.Open(), "package");
  assertEq(BubbleHolder.BubbleMaxWidth, 390);
  for (const H of [SkillArrowPointerHolder, BubbleHolder, LightPlateHolder, WalkingMarkHolder])
    assertEq(H.GameObjectPath, undefined);
});

test("a three-segment arrow, shorter and longer arcs, disabled, recycled", async () => {
  const live = F.Live();
  const h = await SkillArrowPointerHolder.Create();
  assert(h instanceof CS.AbstractGameObjectHolder, "a holder");
  assertEq(Math.round(h.Height * 100), 40);
  assertEq(Math.round(h.SegmentLength * 100), 55);
  assertEq(Math.round(h.FadeDistance * 100), 35);
  assertEq(h.Speed, 1.5);
  assertEq(JSON.stringify(h.Start), '{"x":0,"y":0,"z":0}');
  assertEq(JSON.stringify(h.End), '{"x":0,"y":1,"z":0}');
  assertEq(JSON.stringify(h.Upwards), '{"x":0,"y":0,"z":-1}');
  h.Update();
  assertEq(F.ActiveSegments(h), 3);
  assertEq(JSON.stringify(F.ArrowHead(h)), '{"x":0,"y":0,"z":1}');
  h.End = { x: 0, y: 2, z: 0 };
  h.Update();
  assertEq(F.ActiveSegments(h), 5);
  h.End = { x: 0, y: 1, z: 0 };
  h.Update();
  assertEq(F.ActiveSegments(h), 3);
  assertEq(F.MadeSegments(h), 5);
  h.Start = { x: 3, y: 3, z: 0 };
  h.End = { x: 3, y: 3, z: 0 };
  h.Update();
  assertEq(F.ActiveSegments(h), 3);
  h.Height = 0;  // hidden with a warning
  h.Update();
  assertEq(F.ActiveSegments(h), 0);
  h.Height = 0.4;
  h.Update();
  h.Disable();
  assertEq(F.ActiveSegments(h), 0);
  assertEq(F.ArrowHead(h).x, -1);
  h.Disable();
  h.Update();
  assertEq(F.ActiveSegments(h), 3);
  const parked = F.Parked(A_COMMON + "SkillArrowPointer.prefab");
  h.Recycle(false);
  assertEq(h.Recycled, true);
  assertEq(F.Parked(A_COMMON + "SkillArrowPointer.prefab"), parked + 1);
  assertEq(F.MadeSegments(h), 0);
  assertEq(F.Live(), live + 2, "the root and its pivot parked; segments and head destroyed");
  h.Update();
  assertEq(F.MadeSegments(h), 0);
});

test("a bubble sized by its text, shown by its scale", async () => {
  const h = await BubbleHolder.Create();
  // The children's component types are not bound: reading them only must not throw.
  void h.textContent;
  void h.rectTransformArrow;
  h.Show(null, { x: 10, y: 20 }, "x".repeat(60));
  assertEq(F.BubbleWidth(h), 390);
  assertEq(JSON.stringify(h.LocalScale), '{"x":0,"y":0,"z":1}');
  assertEq(h.LocalPosition_V2.x, 10);
  h.Show(null, { x: 10, y: 20 }, "Hi");
  assertEq(F.BubbleWidth(h), 24 + 40);
  h.SetScale(1);
  assertEq(JSON.stringify(h.LocalScale), '{"x":1,"y":1,"z":1}');
  h.ParsePropertys();
  h.Recycle(true);
  assertEq(h.Recycled, true);
});

test("a plate with a background, a name and a facing", async () => {
  const h = await LightPlateHolder.Create();
  assertEq(h.IsLeft, false);
  assertEq(await h.setBg("Icon/icon_star.png"), true);
  assert(F.PlateWidth(h) > 0, "native size");
  assertEq(await h.setBg("Icon/none.png"), false);
  h.setShopName("Smithy");
  h.setFontSize(30);
  h.SetDirection(true);
  assertEq(h.IsLeft, true);
  h.SetScale(2, 2);
  h.SetPos(5, 6);
  assertEq(JSON.stringify(h.GetPos()), '{"x":5,"y":6}');
  h.SetPosByV2({ x: 7, y: 8 });
  assertEq(h.Get3DPos().x, 7);
  h.SetEulerAngle(0, 0, 90);
  h.SetEulerAngle({ x: 0, y: 0, z: 30 });
  assertEq(Math.round(h.LocalEulerAngles.z), 30);
  h.SetParent(null);
  h.SetVisible(false);
  assertEq(h.Active, false);
  const parked = F.Parked(A_COMMON + "LightPlate.prefab");
  h.Recycle();
  assertEq(F.Parked(A_COMMON + "LightPlate.prefab"), parked + 1);
});

test("a walking mark bobs until recycled", async () => {
  const ticking = F.Ticking();
  const h = await WalkingMarkHolder.Create();
  assertEq(F.Ticking(), ticking + 1);
  assertEq(h.ArrowY, 150);
  h.Update(Math.PI / 20);
  assert(Math.abs(F.MarkArrowY(h) - 140) < 1e-3, "at ArrowY - 10");
  h.ArrowY = 100;
  h.Update(Math.PI / 20);  // t = pi / 10
  assert(Math.abs(F.MarkArrowY(h) - 110) < 1e-3, "at ArrowY + 10");
  h.SetPosition({ x: 1, y: 2 });
  h.SetScale(2, 3);
  assertEq(JSON.stringify(h.LocalScale), '{"x":2,"y":3,"z":1}');
  h.Recycle(false);
  assertEq(h.Recycled, true);
  assertEq(F.Ticking(), ticking);
  // A mark whose scene object is gone: Recycle leaves it as it was.
  const gone = await WalkingMarkHolder.Create();
  gone.Destroy();
  gone.Recycle(true);
  assertEq(gone.Recycled, false);
});
