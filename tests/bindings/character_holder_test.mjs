// The character holders' bindings on holders made without a scene object:
// every read answers its default, every call does nothing, and the
// extra-skeleton dictionary is the holder's own, not a copy.
const { CharacterHolder, Character2Holder, CustomSpineData, CustomSpineDataDictionary } = CS;

test("a UI character without a scene object", async () => {
  const h = new CharacterHolder();
  assertEq(CharacterHolder.MaterialPropertySourceName, "CanvasGroup Compatible");
  assertEq(h.Skin, null);
  assertEq(h.IsLeft, false);
  assertEq(h.CurrentAni, 0);
  assertEq(h.Graph, null);
  assertEq(JSON.stringify(h.ScaleValue), '{"x":1,"y":1,"z":1}');
  assertEq(h.TitleHolders.length, 0);
  assertEq(h.EffSpineHolder, null);
  assertEq(h.FileId, 0);
  assertEq(h.EffFileId, 0);
  assertEq(h.SkeletonValid(), false);
  assertEq(await h.InitSpine(1001), false);
  assertEq(await h.InitEffSpine(1001), false);
  assertEq(await h.SetTitle([5, 7], 1, 0, 10, true), false);
  assertEq(await h.ChangeSlot(1), false);
  h.SetDirection(true);
  assertEq(h.IsLeft, true);
  h.DoHitShake(true, 1, 10);
  h.StopHitShake();
  h.Update(0.1);
  h.PlayAni(1, 1, true, false);
  h.SetScale(2, 2);
  assertEq(JSON.stringify(h.ScaleValue), '{"x":1,"y":1,"z":1}');
  assertEq(JSON.stringify(h.GetPos()), '{"x":0,"y":0}');
  assertEq(h.GetAniDuration(1), 0);
  assertEq(h.GetSkeletonGraphic(), null);
  assertEq(h.textNickname, null);
  h.SetNickname("hero", 20, 100, 1);
  h.RestoreSourceSlot(0);
  h.Recycle(false);
  assertEq(h.Recycled, true);
});

test("the extra-skeleton dictionary crosses live", () => {
  const h = new CharacterHolder();
  const d = h.CustomSpineDataDict;
  assert(d instanceof CustomSpineDataDictionary, "a dictionary");
  assert(d === h.CustomSpineDataDict, "the same dictionary each read");
  const entry = new CustomSpineData();
  d.set_Item(3, entry);
  assertEq(h.CustomSpineDataDict.Count, 1);
  assert(h.CustomSpineDataDict.get_Item(3) === entry, "the entry itself");
  assertEq(JSON.stringify(d.Keys), "[3]");
  h.RemoveCustomSpine(3);
  assertEq(d.Count, 0);
  assertEq(d.ContainsKey(3), false);
  const mine = new CustomSpineDataDictionary();
  h.CustomSpineDataDict = mine;
  assert(h.CustomSpineDataDict === mine, "a dictionary set by the script");
  h.CustomSpineDataDict = null;
  assertEq(h.CustomSpineDataDict.Count, 0);
});

test("a world character without a scene object", async () => {
  const w = new Character2Holder();
  assertEq(Character2Holder.MaterialPropertySourceName, "CanvasGroup Compatible");
  assertEq(w.Graph, null);
  assertEq(w.Skin, null);
  assertEq(w.FileId, 0);
  assertEq(await w.InitSpine(1001), false);
  assertEq(w.Recycled, false);
  w.SetSortOrder(3, 100);
  w.SetFreeze(true);
  assertEq(w.GetSkeletonAnimation(), null);
  assertEq(JSON.stringify(w.Get3DPos()), '{"x":0,"y":0}');
  w.Recycle(false);  // no scene object: Recycled stays as it was
  assertEq(w.Recycled, false);
});
