// Script bindings of the loaded asset kinds and AssetMgr.
#include <algorithm>

#include "engine/js/bindings.h"
#include "engine/ui/load_resource_script.h"
#include "src/content/assets/asset_mgr.h"

// Base of the asset classes below: each names it through Base, so a script can read the name of
// any of these kinds.
ENGINE_JS_CLASS(engine::Asset, "Asset") {
  c.Base<engine::RefObject>();
  c.Property("name", [](engine::Asset& a) { return a.name(); });
}

ENGINE_JS_CLASS(engine::TextAsset, "TextAsset") {
  c.Base<engine::Asset>();
  // Builds a std::string from what text() returns, so the value handed to the script does not
  // depend on the asset's own storage.
  c.Property("text", [](engine::TextAsset& a) { return std::string(a.text()); });
  c.Property("bytes", [](engine::TextAsset& a) { return a.GetBytes(); });
}

ENGINE_JS_CLASS(engine::Texture2D, "Texture2D") {
  c.Base<engine::Asset>();
  c.Property("width", [](engine::Texture2D& t) { return t.width(); });
  c.Property("height", [](engine::Texture2D& t) { return t.height(); });
}

ENGINE_JS_CLASS(engine::AudioClip, "AudioClip") {
  c.Base<engine::Asset>();
  c.Property("length", [](engine::AudioClip& a) { return a.length(); });
  c.Property("frequency", [](engine::AudioClip& a) { return a.frequency(); });
  c.Property("channels", [](engine::AudioClip& a) { return a.channels(); });
}

// Adds no members of its own: a script can hold a template and read its name, while copies are
// made through AssetMgr's instantiate methods.
ENGINE_JS_CLASS(engine::GameObjectTemplate, "GameObjectTemplate") { c.Base<engine::Asset>(); }

// Named, not anonymous: coroutine frames of the bridge hold these types.
namespace asset_mgr_script {

// The resource loader as the script sees it: a function (name, extension,
// type, holder) whose release policy comes back in holder.value, as for
// any out parameter.
struct FairyGUILoader {
  // A distinct wrapper type, so that the conversion below is chosen for the loader property.
  engine::ui::LoadResource fn;
};

// What the script reads of a scene handle; the empty value after a failed load.
struct SceneValue {
  // The full location, and the only state kept; empty stands for a failed load.
  std::string location;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name.
  // "Scenes/Battle" gives "Battle".
  std::string name() const { return location.substr(location.rfind('/') + 1); }
  bool isLoaded() const {
    if (location.empty()) return false;
    // Asked afresh at each read, so the answer follows later loads and unloads, whereas IsValid
    // depends on the location alone and does not change with them.
    auto loaded = engine::SceneManager::LoadedScenes();
    return std::find(loaded.begin(), loaded.end(), location) != loaded.end();
  }
  bool IsValid() const { return !location.empty(); }
};

}  // namespace asset_mgr_script

using asset_mgr_script::FairyGUILoader;
using asset_mgr_script::SceneValue;

namespace engine::js {

// Carries the loader both ways: From turns a script value into a native delegate, To gives the
// script something it can call or null when no loader is set.
template <>
struct Conv<FairyGUILoader> {
  using DestroyMethod = engine::ui::DestroyMethod;
  static constexpr int kMask = kNone | kNativeObject | kFunction;
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return v->IsNullOrUndefined() || v->IsFunction(); }

  static FairyGUILoader From(CallCtx& c, v8::Local<v8::Value> v) {
    return {engine::ui::LoadResourceFromScript(c, v)};
  }

  static v8::Local<v8::Value> To(CallCtx& c, const FairyGUILoader& l) {
    if (!l.fn) return v8::Null(c.isolate);
    // A delegate that came from a script function gives back that same function, so reading the
    // property after setting it keeps its identity and adds no wrapper. This holds only within the
    // environment the function belongs to and while its reference is alive; otherwise a native
    // wrapper is built.
    if (auto r = l.fn.identity().As<ScriptValueRef>(); r && r->env() == c.env && r->alive()) return r->Get();
    // fn is captured by value, so a function the script already holds keeps calling the same
    // loader after the property is replaced.
    return NativeFunction(c, [fn = l.fn](const v8::FunctionCallbackInfo<v8::Value>& info) {
      // The call comes later, when the context c of the conversion may be gone, so a current one
      // is taken from the isolate.
      CallCtx cc = CallCtx::Current(info.GetIsolate());
      // The value the loader sees when the caller gives no holder or leaves its value undefined.
      // V8 reads a missing argument as undefined, so info[3] may be tested even in a call with
      // three arguments.
      DestroyMethod destroyMethod = DestroyMethod::Destroy;
      v8::Local<v8::Value> in;
      if (info[3]->IsObject() &&
          info[3].As<v8::Object>()->Get(cc.Ctx(), Str(cc.isolate, "value")).ToLocal(&in) &&
          !in->IsUndefined())
        destroyMethod = Conv<DestroyMethod>::From(cc, in);
      // The loader takes destroyMethod by reference and may change it, so the holder can be
      // written only after this call. The default loader, for one, turns Destroy into None.
      auto obj = fn(Conv<std::string>::From(cc, info[0]), Conv<std::string>::From(cc, info[1]),
                    Conv<std::string>::From(cc, info[2]), destroyMethod);
      if (info[3]->IsObject())
        (void)info[3]
            .As<v8::Object>()
            ->Set(cc.Ctx(), Str(cc.isolate, "value"), Conv<DestroyMethod>::To(cc, destroyMethod))
            .IsJust();
      info.GetReturnValue().Set(Conv<std::shared_ptr<engine::Asset>>::To(cc, obj));
    });
  }
};

}  // namespace engine::js

ENGINE_JS_CLASS(SceneValue, "Scene") {
  // A scene made by the script has an empty location, so it is neither valid nor loaded.
  c.Constructor<>();
  c.Property("name", [](SceneValue& s) { return s.name(); });
  c.Property("path", [](SceneValue& s) { return s.location; });
  c.Property("isLoaded", [](SceneValue& s) { return s.isLoaded(); });
  c.Method("IsValid", [](SceneValue& s) { return s.IsValid(); });
}

ENGINE_JS_CLASS(AssetMgr, "AssetMgr") {
  // An instance built by the script has its own file dictionary, while the default UI loader reads
  // the one of Inst(). Files meant for the toolkit therefore have to be added through Inst.
  c.Constructor<>();
  c.StaticProperty("Inst", []() { return AssetMgr::Inst(); });
  c.Method("LoadAsset", &AssetMgr::LoadAsset);
  // Maps of location to asset cross as plain objects keyed by location.
  c.Method("LoadAssetsSync", &AssetMgr::LoadAssetsSync);
  // The awaitable methods take their arguments by value, so the call copies the list into the task
  // and the script's converted argument need not outlive this lambda.
  c.Method("LoadAssetsAsync",
           [](AssetMgr& m, const std::vector<std::string>& paths) { return m.LoadAssetsAsync(paths); });
  c.Method("LoadSkeletonDataAssetsAsync", [](AssetMgr& m, const std::vector<std::string>& paths) {
    return m.LoadSkeletonDataAssetsAsync(paths);
  });
  // The lambda also settles the overload: T cannot be deduced from a path, so this is the untyped
  // load, which makes no cast.
  c.Method("LoadAssetAsync", [](AssetMgr& m, const std::string& path) { return m.LoadAssetAsync(path); });
  c.Method("InstantiateGameObjectAsync",
           [](AssetMgr& m, const std::string& path) { return m.InstantiateGameObjectAsync(path); });
  c.Method("InstantiateGameObjectSync", &AssetMgr::InstantiateGameObjectSync);
  c.Method("LoadPrefabAsync", [](AssetMgr& m, const std::string& path) { return m.LoadPrefabAsync(path); });
  c.Method("LoadTextAssetAsync",
           [](AssetMgr& m, const std::string& path) { return m.LoadTextAssetAsync(path); });
  c.Method("LoadSkeletonDataAssetAsync",
           [](AssetMgr& m, const std::string& path) { return m.LoadSkeletonDataAssetAsync(path); });
  c.Method("LoadFairyGUIBytesAssetAsync",
           [](AssetMgr& m, const std::string& path) { return m.LoadFairyGUIBytesAssetAsync(path); });
  c.Method("LoadFairyGUITextureAssetAsync",
           [](AssetMgr& m, const std::string& path) { return m.LoadFairyGUITextureAssetAsync(path); });
  c.Method("ManualAddFairyGUIRes", &AssetMgr::ManualAddFairyGUIRes);
  c.Method("FairyGUIAssetIsLoaded", &AssetMgr::FairyGUIAssetIsLoaded);
  c.Method("GetFairyGUIAsset", &AssetMgr::GetFairyGUIAsset);
  // Scene loads answer the scene, the empty one after a failure: the forms
  // with one, two and four arguments.
  c.Method(
      "LoadSceneAsync",
      [](AssetMgr& m, const std::string& location, int sceneMode, bool suspendLoad,
         int priority) -> engine::Task<std::shared_ptr<SceneValue>> {
        auto s = co_await m.LoadSceneAsync(location, static_cast<engine::LoadSceneMode>(sceneMode),
                                           suspendLoad, static_cast<uint32_t>(priority));
        // The name of the loaded scene becomes the location, which is compared with LoadedScenes()
        // and cut at its last slash for the script's name.
        co_return std::make_shared<SceneValue>(SceneValue{s.name});
      },
      engine::js::Defaults(0, false, 100));
  // The getter wraps whichever loader is set at that moment; the setter replaces it for the whole
  // process until AssetMgr::ResetInst restores the default.
  c.StaticProperty(
      "LoadFairyGUIAsset", []() { return FairyGUILoader{AssetMgr::LoadFairyGUIAsset}; },
      [](FairyGUILoader l) { AssetMgr::LoadFairyGUIAsset = std::move(l.fn); });
}
