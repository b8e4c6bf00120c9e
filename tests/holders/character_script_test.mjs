// Characters from the script on the sample content: two UI characters of one
// file share one runtime copy, an outfit part is changed and restored, one
// character is shaken, an effect skeleton fades into the pool, and once the
// rest is recycled the shared cache is empty.
const { CharacterHolder, Character2Holder, CommonSpineHolder, CharacterTestProbe: Probe } = CS;

async function until(cond, what, frames = 240) {
  for (let i = 0; i < frames && !cond(); ++i) await Probe.Frames(1);
  assert(cond(), what);
}

test("two characters, an outfit, a shake, a fade, and an empty cache", async () => {
  assert(Probe.OpenSample(), "sample package");
  const a = await CharacterHolder.Create();
  const b = await CharacterHolder.Create();
  assert(a !== b, "two holders");
  assertEq(await a.InitSpine(1001, null), true);
  assertEq(await b.InitSpine(1001), true);
  assertEq(Probe.Users(1001), 2);
  assertEq(Probe.CacheCount, 1);
  assertEq(a.FileId, 1001);
  assert(a.SkeletonValid(), "a valid skeleton");
  a.PlayAni(3, 1, false, false);
  assertEq(a.CurrentAni, 3);

  // Outfit: the hat on, then every saved attachment back.
  const before = Probe.Attachment(a, "maozi");
  assertEq(await a.ChangeSlot(3, new CS.ChangeSlotCancelToken()), true);
  assertEq(Probe.Attachment(a, "maozi"), "maozi_01");
  a.RestoreSourceSlot(0);
  assertEq(Probe.Attachment(a, "maozi"), before);

  // A hit shake to the left and back to where it started.
  b.SetPos(30, 40);
  const ticking = Probe.Updates;
  b.DoHitShake(true, 1, 10);
  assertEq(Probe.Updates, ticking + 1);
  await Probe.Frames(6);
  assert(b.GetPos().x < 30, "moved left: " + b.GetPos().x);
  await until(() => Probe.Updates === ticking, "the shake ends");
  assertEq(JSON.stringify(b.GetPos()), '{"x":30,"y":40}');

  // An effect skeleton fades out into the pool.
  const parked = Probe.Parked("Prefabs/A_Common/CommonSpine.prefab");
  const fx = await CommonSpineHolder.Create();
  assertEq(await fx.InitSpine(4001), true);
  fx.DoFade(0.5, 1, 0, 1, 0);
  await until(() => fx.Recycled, "the fade recycles the effect");
  assertEq(Probe.Parked("Prefabs/A_Common/CommonSpine.prefab"), parked + 1);

  // The world character beside them, then everything recycled.
  const w = await Character2Holder.Create();
  assertEq(await w.InitSpine(1002), true);
  w.SetSortOrder(3, 100);  // its own renderer alone: no titles, no extra skeletons
  a.Recycle(false);
  assertEq(Probe.Users(1001), 1);
  b.Recycle(true);
  w.Recycle(true);
  assertEq(Probe.Users(1001), 0);
  assertEq(Probe.CacheCount, 0);
  assert(a.Recycled && b.Recycled && w.Recycled, "all recycled");
});
