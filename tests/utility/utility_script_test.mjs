// CommonUtilityTSOnly as the script sees it.
const U = CS.CommonUtilityTSOnly;

test("the instance is made once", () => {
  const a = U.Instance;
  assert(a !== null && a !== undefined, "an instance");
  assertEq(U.Instance, a);
});

test("MD5 of the UTF-8 bytes, lower-case hex", () => {
  assertEq(U.MD5Code(""), "d41d8cd98f00b204e9800998ecf8427e");
  assertEq(U.MD5Code("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
  assertEq(U.MD5Code("Activationqmvtor2147483648" + "0123456789abcdefghijklmnopqrstuv"),
           "10734f673f727015fdc1b8d321b84c95");
});

test("the nine collections are empty and filled by the script", () => {
  for (const name of ["CreateListString", "CreateListString_2", "CreateListInt", "CreateListInt_2"]) {
    const l = U[name]();
    assert(Array.isArray(l) && l.length === 0, name);
  }
  for (const name of ["CreateDictIntInt", "CreateDictIntFloat", "CreateDictIntString", "CreateDictIntBool",
                      "CreateDictStringString"]) {
    const d = U[name]();
    assertEq(JSON.stringify(d), "{}");
  }
  const l = U.CreateListString();
  l.push("a");
  assertEq(l.length, 1);
});

test("sorting layers, clipboard, the empty file functions and the UI scale", () => {
  assertEq(U.SortingLayerNameToID("Default"), 0);
  assertEq(U.SortingLayerNameToID("nope"), 0);
  assertEq(U.CopyToClipboard("x"), undefined);
  assertEq(U.CopyTextToClipboard("y"), undefined);
  assertEq(U.ExportText("content", "out.txt", true), undefined);
  assertEq(U.InvokeCmdForOpenFile("out.txt"), undefined);
  U.UpdateFGUIScale();
  assertEq(CS.GlobalVar.FGUIScale.x, 1);
  assertEq(CS.GlobalVar.FGUIScale.y, 1);
  assertEq(U.CreateSprite(null, { x: 0.5, y: 0.5 }), null);
  U.SetSpineSkeletonAnimationSpriteMaskInteraction(null, 1);
  U.TransformDoMove(null, { x: 1, y: 2, z: 3 }, 1);
  U.RectTransformDoMove(null, { x: 1, y: 2 }, 1);
  U.AddOnDestroyComponentToGO(null);
  U.SetWrapperSupportStencil(null, true);
});

test("SetImage answers a promise also when nothing loads", async () => {
  const p = U.SetImage(null, "UI/Icons/missing.png");
  assert(p instanceof Promise, "a promise");
  assertEq(await p, undefined);
});

test("ManualGC and QuitGame answer nothing", () => {
  assertEq(U.ManualGC(), undefined);
  assertEq(U.QuitGame(), undefined);
});

test("filled collections cross back to native code", () => {
  const d = U.CreateDictIntInt();
  d[2] = 20;
  d[-7] = 1;
  d["x"] = 5;          // not an integer key: left out
  d["99999999999"] = 1; // out of range: left out
  assertEq(CS.CollectionsProbe.IntInt(d), "-7=1,2=20");
  const b = U.CreateDictIntBool();
  b[1] = true;
  assertEq(CS.CollectionsProbe.IntBool(b), "1=1");
  const s = U.CreateDictIntString();
  s[3] = "三";
  assertEq(CS.CollectionsProbe.IntString(s), "3=三");
  const l = U.CreateListInt_2();
  l.push([1, 2], []);
  assertEq(CS.CollectionsProbe.ListListInt(l), "[1;2;][]");
  assertEq(JSON.stringify(CS.CollectionsProbe.Back({ 10: 1, 2: 3 })), '{"2":3,"10":1}');
});

test("a title wrapper comes back to set its stencil support", () => {
  const w = U.CreateTitleWrapper(null);
  assertEq(w.supportStencil, true);
  assertEq(JSON.stringify(w.position), '{"x":0,"y":0,"z":0}');
  assertEq(JSON.stringify(w.scale), '{"x":100,"y":100}');
  U.SetWrapperSupportStencil(w, false);
  assertEq(w.supportStencil, false);
  w.Dispose();
});
