// AssetMgr's instantiation members as the script sees them; without a
// content package every load fails, so the template never arrives.
test("instantiation of a template that did not load fails the caller", async () => {
  const m = CS.AssetMgr.Inst;
  assertEq(typeof m.InstantiateGameObjectSync, "function");
  assertThrows(() => m.InstantiateGameObjectSync("Prefabs/A_Common/Nope.prefab"), "did not load");
  let error = null;
  try {
    await m.InstantiateGameObjectAsync("Prefabs/A_Common/Nope.prefab");
  } catch (e) {
    error = e;
  }
  assert(error !== null && String(error).includes("did not load"), "the awaiter sees the error: " + error);
});

test("list loads answer a plain object of what loaded", async () => {
  const m = CS.AssetMgr.Inst;
  assertEq(JSON.stringify(m.LoadAssetsSync(["Config/Nope.txt", "Config/Nope.txt"])), "{}");
  assertEq(JSON.stringify(await m.LoadAssetsAsync(["Config/Nope.txt"])), "{}");
  assertEq(JSON.stringify(await m.LoadSkeletonDataAssetsAsync([])), "{}");
});
