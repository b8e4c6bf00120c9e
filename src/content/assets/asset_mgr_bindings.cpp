// Script bindings of the loaded asset kinds and AssetMgr.
#include "engine/js/bindings.h"
#include "src/content/assets/asset_mgr.h"

ENGINE_JS_CLASS(engine::Asset, "Asset") {
  c.Base<engine::RefObject>();
  c.Property("name", [](engine::Asset& a) { return a.name(); });
}

ENGINE_JS_CLASS(engine::TextAsset, "TextAsset") {
  c.Base<engine::Asset>();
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

ENGINE_JS_CLASS(engine::GameObjectTemplate, "GameObjectTemplate") { c.Base<engine::Asset>(); }

ENGINE_JS_CLASS(AssetMgr, "AssetMgr") {
  c.Constructor<>();
  c.StaticProperty("Inst", []() { return AssetMgr::Inst(); });
  c.Method("LoadAsset", &AssetMgr::LoadAsset);
  // Maps of location to asset cross as plain objects keyed by location.
  c.Method("LoadAssetsSync", &AssetMgr::LoadAssetsSync);
  c.Method("LoadAssetsAsync",
           [](AssetMgr& m, const std::vector<std::string>& paths) { return m.LoadAssetsAsync(paths); });
  c.Method("LoadSkeletonDataAssetsAsync", [](AssetMgr& m, const std::vector<std::string>& paths) {
    return m.LoadSkeletonDataAssetsAsync(paths);
  });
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
  // Scene loads answer whether the scene loaded: the forms with one, two and four arguments.
  c.Method(
      "LoadSceneAsync",
      [](AssetMgr& m, const std::string& location, int sceneMode, bool suspendLoad,
         int priority) -> engine::Task<bool> {
        auto s = co_await m.LoadSceneAsync(location, static_cast<engine::LoadSceneMode>(sceneMode),
                                           suspendLoad, static_cast<uint32_t>(priority));
        co_return s.IsValid();
      },
      engine::js::Defaults(0, false, 100));
}
