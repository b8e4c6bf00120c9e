// Development main script: AssetMgr's scene loads and its UI resource
// loader as the script sees them, on the sample content.
const { AssetMgr, Log } = CS;
const results = [];
const check = (what, ok) => results.push((ok ? "PASS " : "FAIL ") + what);

async function run() {
  const m = AssetMgr.Inst;
  const scene = await m.LoadSceneAsync("Scenes/Boot_R5V", 1);
  check("a loaded scene is answered", scene !== null && typeof scene === "object");
  check("its name", scene.name === "Boot_R5V");
  check("its path", scene.path === "Scenes/Boot_R5V");
  // The start stores its click sound for the UI toolkit without waiting.
  await new Promise((r) => setTimeout(r, 200));
  const click = m.GetFairyGUIAsset("UI/Public/Public_nqxb17.wav");
  Log.LogInfo("[e2e] click sound: " + (click === null ? "null" : click.constructor.name));
  check("the start stored the click sound", click instanceof CS.AudioClip);
  check("it is loaded", scene.isLoaded === true);
  check("it is valid", scene.IsValid() === true);
  const none = await m.LoadSceneAsync("Scenes/Nope");
  check("a failed load answers the empty scene", none !== null && none.IsValid() === false);
  check("the empty scene is not loaded", none.isLoaded === false && none.name === "" && none.path === "");

  // The resource loader: read, called with a holder, replaced and restored.
  const loader = AssetMgr.LoadFairyGUIAsset;
  check("the loader is a function", typeof loader === "function");
  const text = m.LoadAsset("Config/Config_Unpacked.txt");
  m.ManualAddFairyGUIRes("UI/Config/Config_fui.bytes", text);
  // The start stores the real click sound; another key holds the null.
  m.ManualAddFairyGUIRes("UI/Public/Public_nothing.wav", null);
  const holder = { value: 0 };
  check("a stored resource is answered", loader("Config_fui", ".bytes", "", holder) === text);
  check("the release policy comes back as none (2)", holder.value === 2);
  const h1 = { value: 0 };
  check("a resource stored as null answers null", loader("Public_nothing", ".wav", "", h1) === null);
  const mine = (name, ext, type, dm) => {
    dm.value = 1;
    return null;
  };
  AssetMgr.LoadFairyGUIAsset = mine;
  check("a script loader reads back as itself", AssetMgr.LoadFairyGUIAsset === mine);
  AssetMgr.LoadFairyGUIAsset = loader;
  const h2 = { value: 0 };
  AssetMgr.LoadFairyGUIAsset("NoUnderscore", ".png", "", h2);
  check("the restored loader runs the name mapping", h2.value === 2);
}

run()
  .catch((e) => check("no exception: " + e, false))
  .then(() => {
    for (const r of results) Log.LogInfo("[e2e] " + r);
    Log.LogInfo("[e2e] done");
  });
