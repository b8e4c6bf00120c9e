// Every holder of the frame, image, drop item, bubble, plate, walking mark
// and skill arrow kinds shown from the script over the sample content, then
// recycled, with nothing left outside the pool.
const { HoldersDone: D, LabelProbe: L, ArrowScriptFixture: F } = CS;
const { CommonSFHolder, CommonImageHolder, DropItemHolder, BubbleHolder, LightPlateHolder, WalkingMarkHolder,
  SkillArrowPointerHolder } = CS;

const until = async (cond, frames = 120) => {
  for (let i = 0; i < frames && !cond(); ++i) await D.Frames(1);
  return cond();
};

test("show every holder, recycle all", async () => {
  assert(D.Open(), "the sample content and its tables");
  assertEq(await D.OpenMap("Level_1"), true);
  await D.Frames(2);
  const roots = D.ActiveRoots();
  const ticking = D.Updates();

  // A frame animation fades into the pool.
  const sf = await CommonSFHolder.Create();
  assertEq(await sf.InitSF(1, 1, 0, 0), true);
  sf.FadeOutSpeed = 6;
  sf.SetDoFadeOutCD(0.05, 1);
  const sfParked = D.Parked("Prefabs/A_Common/CommonSF.prefab");
  assert(await until(() => sf.Recycled), "the clip faded into the pool");
  assertEq(D.Parked("Prefabs/A_Common/CommonSF.prefab"), sfParked + 1);

  // An image placed by the sample map's offsets: cell 3 holds an ornament
  // offset (0.5, 0.1) at scale 1.2.
  const image = await CommonImageHolder.Create();
  assertEq(await image.InitImage("Cell/tree_01.png"), true);
  image.SetOffsetByCellIndexAndType(3, 2);
  const pivot = D.ImagePivot(image), scale = D.ImageScale(image);
  assert(Math.abs(pivot.x - 0.5) < 1e-6 && Math.abs(pivot.y - 0.1) < 1e-6, JSON.stringify(pivot));
  assert(Math.abs(scale.x - 1.2) < 1e-6 && Math.abs(scale.y - 1.2) < 1e-6, JSON.stringify(scale));

  // A drop item named with a gradient: red at the top, blue at the bottom.
  const drop = await DropItemHolder.Create();
  assertEq(await drop.SetDataWithName(5, "[gcolor=#FF0000,#0000FF]Sword[/gcolor]"), true);
  assertEq(L.Text(drop), "Sword");
  const colors = L.Colors(drop), ys = L.Ys(drop);
  assertEq(colors.length, 20);
  for (let q = 0; q < 5; ++q) {
    for (const k of [1, 2]) assertEq(JSON.stringify(colors[q * 4 + k]), '{"r":255,"g":0,"b":0,"a":255}');
    for (const k of [0, 3]) assertEq(JSON.stringify(colors[q * 4 + k]), '{"r":0,"g":0,"b":255,"a":255}');
    assert(ys[q * 4 + 1] > ys[q * 4], "red above blue");
  }

  // A bubble, a plate, a walking mark and a three-segment arrow.
  const bubble = await BubbleHolder.Create();
  bubble.Show(null, { x: 0, y: 100 }, "Hello there");
  bubble.SetScale(1);
  assertEq(JSON.stringify(bubble.LocalScale), '{"x":1,"y":1,"z":1}');
  const plate = await LightPlateHolder.Create();
  assertEq(await plate.setBg("Icon/icon_star.png"), true);
  plate.setShopName("Smithy");
  plate.SetDirection(true);
  const mark = await WalkingMarkHolder.Create();
  mark.SetPosition({ x: 20, y: 30 });
  const arrow = await SkillArrowPointerHolder.Create();
  arrow.Update();
  assertEq(F.ActiveSegments(arrow), 3);
  await D.Frames(10);
  const y = F.MarkArrowY(mark);
  assert(y >= 140 - 1e-3 && y <= 160 + 1e-3 && y !== 150, "the mark bobs: " + y);
  arrow.Update();

  // Recycle all: nothing is left outside the pool, nothing ticks.
  image.Recycle(true);
  drop.Recycle(true);
  bubble.Recycle(true);
  plate.Recycle();
  mark.Recycle(true);
  arrow.Recycle(true);
  for (const h of [sf, image, drop, bubble, plate, mark, arrow]) assertEq(h.Recycled, true);
  assertEq(D.ActiveRoots(), roots);
  assertEq(D.Updates(), ticking);
  for (const name of ["CommonImage", "DropItem", "AssetIcon", "Bubble", "LightPlate", "WalkingMark",
    "SkillArrowPointer"])
    assert(D.Parked("Prefabs/A_Common/" + name + ".prefab") >= 1, name + " parked");
});
