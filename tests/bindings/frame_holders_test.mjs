// The frame-animation and image holders driven from the script over the
// sample content: clips fade into the pool, pictures load and end by their
// over options, and nothing is left outside the pool.
const { FrameHoldersProbe: P, CommonSFHolder, CommonSFHolder2, CommonImageHolder, AbstractGameObjectHolder } = CS;

assert(P.OpenSample(), "the sample packs");

const until = async (cond, frames = 120) => {
  for (let i = 0; i < frames && !cond(); ++i) await P.Frames(1);
  return cond();
};

test("a UI frame animation fades into the pool", async () => {
  assertEq(CommonSFHolder.ANIMATION_CLIP_NAME, "dft");
  const live = P.LiveObjects();
  const h = await CommonSFHolder.Create();
  assert(h instanceof AbstractGameObjectHolder, "a holder");
  assertEq(await h.InitSF(1, 1, 0, 0), true);
  assertEq(h.SFAniFileConfig.File, "fx_levelup");
  assertEq(Math.round(h.AnimatonClipDuration * 1000), 333);
  assertEq(JSON.stringify(P.AnimatorOffset(h)), '{"x":0,"y":60,"z":0}');
  assertEq(h.Alpha, 1);
  assertEq(h.CurrentPlayTimes + h.MaxPlayTimes, 0);
  assertEq(P.Updates(), 1);
  h.Alpha = 3;
  assertEq(h.Alpha, 1);
  h.Scale = { x: 2, y: 2 };
  h.DoScaleIn();
  h.FadeOutSpeed = 6;
  h.SetDoFadeOutCD(0.05, 1);
  const parked = P.Parked("Prefabs/A_Common/CommonSF");
  assert(await until(() => h.Recycled), "recycled after the fade");
  assertEq(P.Parked("Prefabs/A_Common/CommonSF"), parked + 1);
  assertEq(P.Updates(), 0);
  assertEq(P.LiveObjects(), live + 2, "root and animator, parked");
});

test("a play count is an error after the clip started", async () => {
  const h = await CommonSFHolder.Create();
  let error = "";
  try {
    await h.InitSF(4, 1, 1, 0);  // fx_coin: no offset either
  } catch (e) {
    error = String(e.message);
  }
  assert(error.includes("未实现播放次数"), error);
  assertEq(P.Updates(), 0);
  assertEq(await h.InitSF(99, 1, 0, 0), false);
  h.Recycle(true);
  assertEq(await h.InitSF(1, 1, 0, 0), false);
});

test("a world frame animation: pivot, sort order, delayed fade", async () => {
  const h = await CommonSFHolder2.Create();
  assertEq(await h.InitSF(2, 1.5, 0, 0, 1), true);
  assertEq(h.Speed, 1.5);
  assertEq(P.MaskInteraction(h), 1);
  assertEq(JSON.stringify(h.GetSpriteSize()), '{"x":48,"y":48}');
  assertEq(await h.SetPivot(0.5, 0.5), true);
  assertEq(JSON.stringify(h.Position), '{"x":0,"y":0}');
  assertEq(await h.SetPivot({ x: 0, y: 0 }), true);
  assertEq(JSON.stringify(h.Position), '{"x":-2.559999942779541,"y":-2.559999942779541}');
  h.SetSortOrder(0, 12);
  assertEq(P.SortOrder(h), 12);
  assertEq(P.Updates(), 0);
  h.SetDoFadeOutCD(0.1, 2);
  assertEq(P.Updates(), 1);
  const parked = P.Parked("Prefabs/A_Common/CommonSF2");
  assert(await until(() => h.Recycled), "recycled");
  assertEq(h.Parent, null);
  assertEq(P.Parked("Prefabs/A_Common/CommonSF2"), parked + 1);
});

test("an image loads, places and ends by its over options", async () => {
  const a = await CommonImageHolder.Create();
  assertEq(await a.InitImage("Cell/tree_01.png"), true);
  assertEq(JSON.stringify(P.ImageSize(a)), '{"x":80,"y":160}');
  assertEq(await a.InitImage("Cell/none.png"), false);
  assertEq(a.GetAlpha(), 1);
  assertEq(a.InitCfg(12345), false);
  a.SetOffsetByCellIndexAndType(-1, 1);
  a.SetDirection(true);
  assertEq(a.IsLeft, true);
  a.SetPos(3, 4);
  assertEq(JSON.stringify(a.GetPos()), '{"x":3,"y":4}');
  a.SetAlpha(-0.2);
  assertEq(a.GetAlpha(), 0);
  assertEq(await a.InitEffSpine(424242), false);
  assertEq(a.EffFileId, 0);
  assertEq(a.EffSpineHolder, null);
  a.FadeOutSpeed = 10;
  a.DoFadeOut(3);
  assert(await until(() => a.GameObjectInvalid), "destroyed");
  assertEq(a.Recycled, false);

  const b = await CommonImageHolder.Create();
  b.SetScale(1, 1);
  b.DoScaleIn();
  b.FadeOutSpeed = 10;
  b.DoFadeOut(1);
  const parked = P.Parked("Prefabs/A_Common/CommonImage");
  assert(await until(() => b.Recycled), "recycled");
  assertEq(P.Parked("Prefabs/A_Common/CommonImage"), parked + 1);
  assertEq(P.Updates(), 0);
});
