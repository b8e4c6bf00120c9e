// The generic skeletal holders driven from the script over the sample content.
const { SpineScriptFixture: F, CommonSpineHolder, CommonSpine2Holder, CustomSpineData, ChangeSlotCancelToken } = CS;
const UI = "Prefabs/A_Common/CommonSpine.prefab";
const WORLD = "Prefabs/A_Common/CommonSpine2.prefab";

test("the sample content opens", () => {
  assert(F.Open(), "package and configuration");
  assertEq(CommonSpineHolder.MaterialPropertySourceName, "CanvasGroup Compatible");
});

test("load, play, face, dress and fade a UI skeleton into the pool", async () => {
  const h = await CommonSpineHolder.Create();
  assert(h instanceof CS.AbstractGameObjectHolder, "a holder");
  assertEq(await h.InitSpine(2001), true);
  assertEq(h.FileId, 2001);
  assertEq(h.CurrentAni, 7);
  assertEq(F.Playing(h), "idle");
  assertEq(Math.round(h.GetAniDuration(3) * 10), 6);
  h.SetDirection(true);
  assertEq(h.IsLeft, true);
  h.SetSkin("no such skin");  // logged, not stored
  assertEq(h.Skin, null);
  h.SetSkin("default");
  assertEq(h.Skin, "default");
  h.SetPos({ x: 3, y: 4 });
  assertEq(JSON.stringify(h.GetPos()), '{"x":3,"y":4}');
  const parked = F.Parked(UI);
  h.DoFade(0.5, 1, 0, 1, 0);
  assertEq(F.Alpha(h), 1);
  await F.Wait(0.7);
  assertEq(h.Recycled, true);
  assertEq(F.Parked(UI), parked + 1);
  assertEq(h.FileId, 0);
});

test("an animation that recycles its holder when it ends, and an effect skeleton", async () => {
  const h = await CommonSpineHolder.Create();
  assertEq(await h.InitSpine(4001), true);
  assertEq(h.CurrentAni, 0);  // the chest does not play by itself
  assertEq(await h.InitEffSpine(2001), true);
  const eff = h.EffSpineHolder;
  assert(eff, "the effect holder");
  assertEq(h.EffFileId, 2001);
  const parked = F.Parked(UI);
  h.PlayAni(3, 1, false, true, false);
  assertEq(F.Playing(h), "open");
  await F.Wait(1.0);
  assertEq(h.Recycled, true);
  assertEq(eff.Recycled, true);
  assertEq(h.EffSpineHolder, null);
  assertEq(F.Parked(UI), parked + 2);
});

test("a UI skeleton shown from another holder's renderer", async () => {
  const a = await CommonSpineHolder.Create();
  assertEq(await a.InitSpine(2001), true);
  const b = await CommonSpineHolder.Create();
  b.InitSpineByAnother(a.GetSkeletonGraphic(), 2001);
  assertEq(b.FileId, 2001);
  assertEq(F.Playing(b), "idle");
  b.SetFreeze(true);
  a.Recycle(false);
  b.Recycle(false);
  b.InitSpineByAnother(null, 2001);  // recycled: nothing
  assertEq(b.FileId, 0);
});

test("a load overtaken by a recycle answers false", async () => {
  const h = await CommonSpineHolder.Create();
  const load = h.InitSpine(3001);
  h.Recycle(false);
  assertEq(await load, false);
  assertEq(h.Recycled, true);
});

test("a world skeleton: size, grey, facing and a fade that detaches it", async () => {
  const w = await CommonSpine2Holder.Create();
  w.SetGray(true);  // no skeleton yet: nothing
  assertEq(await w.InitSpine(1001), true);
  assertEq(JSON.stringify(w.GetSkeletonSize()), '{"x":180,"y":260}');
  w.SetDirection(false);
  assertEq(F.ScaleX(w) < 0, true);
  w.SetDirection(true);
  assertEq(F.ScaleX(w) > 0, true);
  w.SetColor({ r: 1, g: 1, b: 1, a: 0.5 });
  assertEq(F.Alpha2(w), 0.5);
  const parked = F.Parked(WORLD);
  w.DoFade(0.2, 1, 0, 2, 32);
  await F.Wait(0.4);
  assertEq(w.Recycled, true);
  assertEq(F.Parked(WORLD), parked + 1);
});

test("the shared records", async () => {
  const d = new CustomSpineData();
  d.type = 3;
  d.spineFileId = 2001;
  d.holder = await CommonSpineHolder.Create();
  d.holder2 = await CommonSpine2Holder.Create();
  const h = d.holder, h2 = d.holder2;
  assertEq(d.spineFileCfg, null);
  d.Clear();
  assertEq(h.Recycled && h2.Recycled, true);
  assertEq(d.holder, null);
  assertEq(d.type, 3);
  const t = new ChangeSlotCancelToken();
  assertEq(t.IsCancel, false);
  t.IsCancel = true;
  assertEq(t.IsCancel, true);
  assertEq(F.SharedCopies(), 0);  // the generic holders share nothing
  assertEq(F.SharedUsers(), 0);
});
