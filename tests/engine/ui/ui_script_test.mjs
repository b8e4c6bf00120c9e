// The toolkit's bound members as the script meets them, on the small test
// package (data/Demo_fui.uipkg.json) added with the script's own loader.
const { UIPackage, GRoot, GObject, GComponent, GTextField, GButton, GGraph, TextFormat, GoWrapper, UiTestProbe } = CS;

const asked = [];
function loader(name, ext, type, holder) {
  asked.push(name + ext + "|" + type + "|" + ("value" in holder));
  holder.value = 2; // the toolkit must not release what it gets
  if (ext === ".uipkg.json") return UiTestProbe.Description(name + ext);
  if (ext === ".wav") return UiTestProbe.Clip();
  return null;
}

let view = null;

test("a package added with the script's loader builds its items", () => {
  const pkg = UIPackage.AddPackage("Demo", loader);
  assertEq(asked[0], "Demo_fui.uipkg.json|TextAsset|true");
  assertEq(pkg.id, "dm01");
  assertEq(pkg.name, "Demo");
  assertEq(UIPackage.AddPackage("Demo", loader), pkg);
  assertEq(UIPackage.GetByName("Demo"), pkg);
  assertEq(UIPackage.GetItemURL("Demo", "MainView"), "ui://dm01v0");
  assertEq(UIPackage.AddPackage("Absent"), null); // not built in
  view = UIPackage.CreateObject("Demo", "MainView");
  assert(view instanceof GComponent && view instanceof GObject, "a component");
  assertEq(view.resourceURL, "ui://dm01v0");
  assertEq(UIPackage.CreateObjectFromURL("ui://dm01btn0").name, "Button");
  assertEq(UIPackage.CreateObject("Demo", "Nope"), null);
  assertEq(view.numChildren, 9);
  assertEq(view.GetChild("absent"), null);
  assert(view.GetChildAt(0) instanceof GObject, "child by index");
  assertEq(view.GetChildAt(99), null);
});

test("root, size and full screen", () => {
  UiTestProbe.SetScreen(1080, 1920, 750, 1650);
  const root = GRoot.inst;
  assertEq(GRoot.inst, root);
  assertEq(root.width, 929);
  assertEq(root.height, 1650);
  assert(Math.abs(root.contentScaleFactor - 1920 / 1650) < 1e-5, "scale " + root.contentScaleFactor);
  assertEq(root.AddChild(view), view);
  assertEq(view.parent, root);
  view.SetSize(root.width, root.height);
  view.AddRelation(root, 0);
  view.AddRelation(root, 1);
  UiTestProbe.SetScreen(1650, 3300, 750, 1650);
  assertEq(view.width, 825);
  view.MakeFullScreen();
  assertEq(view.height, 1650);
  view.SetXY(3, 4);
  assertEq(view.x + view.y, 7);
});

test("text fields and the text format by reference", () => {
  const txt = view.GetChild("txt");
  assert(txt instanceof GTextField, "a text field");
  assertEq(txt.text, "hello");
  const fmt = txt.textFormat;
  assert(fmt instanceof TextFormat, "a text format");
  assertEq(txt.textFormat, fmt);
  assertEq(fmt.size, 24);
  assertEq(fmt.multiLineForceAlignEnabled, true);
  assertEq(fmt.multiLineForceAlign, 2);
  assertEq(fmt.CWP_Enabled, true);
  assertEq(fmt.CWP_MinLetterSpacing, -2.5);
  assertEq(fmt.CWP_StretchEnabled, true);
  assertEq(JSON.stringify(fmt.multiStops), '[{"r":255,"g":0,"b":0,"a":255},{"r":0,"g":0,"b":255,"a":255}]');
  fmt.multiLineForceAlignEnabled = false;
  assertEq(UiTestProbe.AppliedForceAlign(txt), true);
  txt.text = txt.text;
  assertEq(UiTestProbe.AppliedForceAlign(txt), false);
  fmt.multiStops = [{ r: 1, g: 2, b: 3, a: 4 }];
  fmt.CWP_Enabled = false;
  fmt.CWP_MinLetterSpacing = 1.5;
  fmt.CWP_StretchEnabled = false;
  fmt.multiLineForceAlign = 1;
  assertEq(JSON.stringify([fmt.multiStops, fmt.CWP_Enabled, fmt.CWP_MinLetterSpacing, fmt.CWP_StretchEnabled,
                           fmt.multiLineForceAlign]), '[[{"r":1,"g":2,"b":3,"a":4}],false,1.5,false,1]');
  const own = new TextFormat();
  own.size = 40;
  own.multiLineForceAlignEnabled = true;
  txt.textFormat = own;
  assertEq(txt.textFormat, own);
  assertEq(UiTestProbe.AppliedForceAlign(txt), true);
});

test("buttons: click listeners, the package's click sound, groups", () => {
  const yes = view.GetChild("BtnY");
  assert(yes instanceof GButton, "a button");
  assertEq(yes.title, "Yes");
  let clicks = 0;
  const onClick = () => clicks++;
  yes.onClick.Add(onClick);
  yes.onClick.Add(onClick);
  yes.FireClick();
  assertEq(clicks, 1);
  assertEq(UiTestProbe.SoundsPlayed(), 1);
  assert(asked.includes("Demo_snd0.wav|AudioClip|true"), asked.join());
  yes.onClick.Remove(onClick);
  assertEq(yes.onClick.isEmpty, true);
  yes.FireClick();
  assertEq(clicks, 1);
  // A listener that throws reaches the caller as a script error.
  yes.onClick.Add(() => { throw new Error("from the listener"); });
  assertThrows(() => yes.FireClick(), "from the listener");
  yes.onClick.Clear();
  assertEq(yes.IsShown(), true);
  view.GetChild("DialogGroup").visible = false;
  assertEq(yes.IsShown(), false);
  assertEq(yes.visible, true);
});

test("a graph shows a wrapper with stencil support", () => {
  const graph = view.GetChild("holder");
  assert(graph instanceof GGraph, "a graph");
  const w = new GoWrapper();
  w.supportStencil = true;
  w.scale = { x: 100, y: 100 };
  w.position = { x: 1, y: 2, z: 3 };
  assertEq(JSON.stringify([w.scale, w.position]), '[{"x":100,"y":100},{"x":1,"y":2,"z":3}]');
  graph.SetNativeObject(w);
  assertEq(UiTestProbe.NativeStencil(graph), true);
  w.supportStencil = false;
  assertEq(UiTestProbe.NativeStencil(graph), false);
});

test("dispose releases the view and its children once", () => {
  const yes = view.GetChild("BtnY");
  const listener = yes.onClick;
  const sounds = UiTestProbe.SoundsPlayed();
  view.Dispose();
  view.Dispose();
  assertEq(view.isDisposed, true);
  assertEq(yes.isDisposed, true);
  assertEq(view.numChildren, 0);
  assertEq(GRoot.inst.numChildren, 0);
  assertEq(listener.isEmpty, true);
  yes.FireClick(); // nothing happens
  assertEq(UiTestProbe.SoundsPlayed(), sounds);
});

test("the asset manager's resource loader serves a package and its click sound", () => {
  UIPackage.RemovePackage("Demo");
  assertEq(UIPackage.GetByName("Demo"), null);
  const m = CS.AssetMgr.Inst;
  m.ManualAddFairyGUIRes("UI/Demo/Demo_fui.uipkg.json", UiTestProbe.Description("Demo_fui.uipkg.json"));
  const pkg = UIPackage.AddPackage("Demo", CS.AssetMgr.LoadFairyGUIAsset);
  assert(pkg !== null, "added through the asset manager");
  const v = UIPackage.CreateObject("Demo", "MainView");
  const yes = v.GetChild("BtnY");
  const before = UiTestProbe.SoundsPlayed();
  yes.FireClick(); // the sound is not stored yet
  assertEq(UiTestProbe.SoundsPlayed(), before);
  m.ManualAddFairyGUIRes("UI/Demo/Demo_snd0.wav", UiTestProbe.Clip());
  yes.FireClick();
  assertEq(UiTestProbe.SoundsPlayed(), before + 1);
  v.Dispose();
});
