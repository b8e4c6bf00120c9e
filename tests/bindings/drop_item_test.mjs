// The drop item and its icon driven from the script over the sample content.
const { DropItemScriptFixture: F, LabelProbe: L, DropItemHolder, AssetIconHolder } = CS;
const DROP = "Prefabs/A_Common/DropItem.prefab";
const ICON = "Prefabs/A_Common/AssetIcon.prefab";

test("the sample content opens; the constants, and what stays unbound", () => {
  assert(F.Open(), "package and configuration");
  assertEq(DropItemHolder.MaterialPropertySourceName, "CanvasGroup Compatible");
  assertEq(DropItemHolder.EnableSuperEffect, true);
  for (const name of ["TryParseGradientName", "ApplyNameText", "GradientNameRegex", "GameObjectPath"])
    assertEq(DropItemHolder[name], undefined);
  assertEq(CS.GradientTextEffect, undefined);
});

test("a drop item named with a gradient, loaded, played, bobbing, recycled", async () => {
  const roots = F.ActiveRoots();
  const h = await DropItemHolder.Create();
  assert(h instanceof CS.AbstractGameObjectHolder, "a holder");
  assertEq(await h.SetDataWithName(5, "[gcolor=#FF0000,#0000FF]Sword[/gcolor]"), true);
  assertEq(L.Text(h), "Sword");
  const colors = L.Colors(h), ys = L.Ys(h);
  assertEq(colors.length, 20);
  // Each character quad: vertices 1 and 2 at its top, 0 and 3 at its bottom.
  for (let q = 0; q < 5; ++q) {
    for (const k of [1, 2]) assertEq(JSON.stringify(colors[q * 4 + k]), '{"r":255,"g":0,"b":0,"a":255}');
    for (const k of [0, 3]) assertEq(JSON.stringify(colors[q * 4 + k]), '{"r":0,"g":0,"b":255,"a":255}');
    assert(ys[q * 4 + 1] > ys[q * 4], "red above blue");
  }
  assertEq(F.IconId(h), 5);

  // A plain name: the label shows it whole, without the gradient.
  assertEq(await h.SetDataWithName(1, "[gcolor=#FF0000]Sword[/gcolor]"), true);
  assertEq(L.Text(h), "[gcolor=#FF0000]Sword[/gcolor]");
  assertEq(JSON.stringify(L.Colors(h)[1]), '{"r":255,"g":255,"b":255,"a":255}');
  assertEq(F.IconId(h), 1);

  assertEq(await h.InitSpine(4001), true);
  assertEq(h.CurrentAni, 0);  // the chest does not play by itself
  h.PlayAni(7, 1, true);
  assertEq(h.CurrentAni, 7);
  assertEq(F.Playing(h), "close");
  h.PlayAni(3, 2, false);
  assertEq(F.Playing(h), "open");
  assertEq(await h.InitSpine2(999), false);  // no row: hidden
  assertEq(h.CurrentAni2, 0);
  h.SetTimeScale(0.5);
  h.SetSkeletonGraphicShowScale(2, 2);
  h.SetSkeletonGraphicShowColor(1, 1, 1, 0.5);
  h.SetPos(10, 20);
  assertEq(JSON.stringify(h.LocalPosition), '{"x":10,"y":20,"z":0}');
  h.SetPosByV2({ x: 1, y: 2 });
  h.imageY = 2;
  assertEq(h.imageY, 2);
  h.SetShake(true);
  await F.Wait(0.1);
  h.SetShake(false);

  const drops = F.Parked(DROP), icons = F.Parked(ICON);
  h.Recycle(true);
  assertEq(h.Recycled, true);
  assertEq(F.Parked(DROP), drops + 1);
  assertEq(F.Parked(ICON), icons + 1);
  assertEq(F.ActiveRoots(), roots);  // nothing left outside the pool
  h.SetShake(true);                  // recycled: nothing
  assertEq(await h.SetDataWithName(2, "x"), false);
});

test("an icon with a full overlay entry and one with a short entry", async () => {
  const icon = await AssetIconHolder.Create();
  icon.SetData(5);
  assertEq(F.ShownOverlays(icon), 1);
  icon.SetData(2);  // the sample gem row's entry lacks a size: logged, hidden
  assertEq(F.ShownOverlays(icon), 0);
  icon.ParsePropertys();
  icon.Recycle(true);
  assertEq(icon.Recycled, true);
  icon.SetData(5);  // recycled: nothing
});
