/*
 * Passes content loads to the default package through LoadSyncByType and LoadAsyncByType, with
 * scenes taking a similar path of their own. A success hands back the package's object, which the
 * typed wrappers then cast or instantiate; a failure is logged and becomes null. Beside this
 * stands a dictionary of UI package files. It must be filled beforehand, by awaiting the FairyGUI
 * loads or through ManualAddFairyGUIRes, because the default resource loader only looks files up
 * there and starts no load itself.
 */
#include "src/content/assets/asset_mgr.h"

#include "engine/core/application.h"
#include "engine/core/singletons.h"

using engine::Asset;
using engine::Task;

namespace {

bool IsWordByte(unsigned char c) {
  // Bytes of non-ASCII UTF-8 characters count as word characters, as letters
  // of any script are.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

// Starting value of the error text in the loads: it stands when there is no default package and
// gives way to the package's own error when a load was tried and failed.
std::string NoPackageError() { return "no default package"; }

// A location is added once it loaded; loading it again and adding it a
// second time is the caller's error (a failed location is never added).
void AddLoaded(AssetMap& out, const std::string& path, std::shared_ptr<Asset> obj) {
  if (!out.emplace(path, std::move(obj)).second)
    throw DuplicateKeyError("the location list names " + path + " twice");
}

}  // namespace

engine::ui::LoadResource AssetMgr::LoadFairyGUIAsset = &AssetMgr::MapFairyGUIAsset;

AssetMgr* AssetMgr::Inst() { return engine::SingletonSlot<AssetMgr>::GetOrMake(); }

void AssetMgr::ResetInst() {
  engine::SingletonSlot<AssetMgr>::Reset();
  // The loader is a static outside the manager, so it is put back separately; otherwise a
  // replacement set by a script would outlast the reset.
  LoadFairyGUIAsset = &AssetMgr::MapFairyGUIAsset;
}

/* UI PACKAGE RESOURCE LOADER */

std::optional<std::string> AssetMgr::FairyGUILocation(const std::string& name, const std::string& extension) {
  // The first match of \w+_ : from the first word character whose run holds
  // a later underscore, up to the last underscore of that run.
  const size_t n = name.size();
  // Example: "Bag_atlas0_1" is one run with its last underscore at index 10, so the text becomes
  // "Bag_atlas0"; the _atlas step takes 7 characters off and leaves "Bag". With the extension
  // ".png" the answer is "UI/Bag/Bag_atlas0_1.png".
  size_t start = std::string::npos, last_us = std::string::npos;
  for (size_t p = 0; p < n && start == std::string::npos;) {
    if (!IsWordByte(static_cast<unsigned char>(name[p]))) {
      ++p;
      continue;
    }
    size_t e = p;
    while (e < n && IsWordByte(static_cast<unsigned char>(name[e]))) ++e;
    size_t us = name.rfind('_', e - 1);
    // Strictly greater than p, because \w+ needs a character before the underscore. rfind may also
    // answer an underscore of an earlier run, which lies below p and is refused by the same test.
    if (us != std::string::npos && us > p) {
      start = p;
      last_us = us;
    } else if (us == p) {
      // "_x..." with no later underscore: no match in this run.
    }
    p = e;
  }
  if (start == std::string::npos) return std::nullopt;
  std::string text = name.substr(start, last_us - start);  // the match without its last character
  // The first match of _atlas\d+ : that many characters come off the end.
  for (size_t i = text.find("_atlas"); i != std::string::npos; i = text.find("_atlas", i + 1)) {
    size_t d = i + 6;
    while (d < text.size() && text[d] >= '0' && text[d] <= '9') ++d;
    // At least one digit is required: "Bag_atlas" keeps its full length.
    if (d > i + 6) {
      text.resize(text.size() - (d - i));
      break;
    }
  }
  return "UI/" + text + "/" + name + extension;
}

std::shared_ptr<Asset> AssetMgr::MapFairyGUIAsset(const std::string& name, const std::string& extension,
                                                  const std::string& type,
                                                  engine::ui::DestroyMethod& destroyMethod) {
  (void)type;
  // Set before the lookup can fail, so both outcomes report the same policy; the dictionary goes
  // on sharing the asset after the toolkit is done with it.
  destroyMethod = engine::ui::DestroyMethod::None;
  auto location = FairyGUILocation(name, extension);
  if (!location) {
    engine::LogError("找不到FGUI资源：" + name);
    return nullptr;
  }
  // A lookup only: a file that was not stored beforehand comes back as null, with no log entry.
  return Inst()->GetFairyGUIAsset(*location);
}

/* LOADS */

std::shared_ptr<Asset> AssetMgr::LoadSyncByType(const std::string& path, std::string_view type) {
  auto pkg = engine::Assets::DefaultPackage();
  std::string error = NoPackageError();
  if (pkg) {
    auto r = pkg->LoadAssetSync(path, type);
    if (r.success) return r.asset;
    error = r.error;
  }
  engine::LogError(kSyncError + path + ", " + error);
  return nullptr;
}

Task<std::shared_ptr<Asset>> AssetMgr::LoadAsyncByType(std::string path, std::string type,
                                                       OnAssetLoadCallback callback) {
  auto pkg = engine::Assets::DefaultPackage();
  std::string error = NoPackageError();
  if (pkg) {
    auto r = co_await pkg->LoadAssetAsync(path, type, 0);
    if (r.success) {
      // Runs after a success only, and before the task completes, so the callback has seen the
      // asset by the time an awaiting caller resumes.
      if (callback) callback(path, r.asset);
      co_return r.asset;
    }
    error = r.error;
  }
  engine::LogError(kAsyncError + path + ", " + error);
  co_return nullptr;
}

AssetMap AssetMgr::LoadAssetsSync(const std::vector<std::string>& paths) {
  AssetMap out;
  for (auto& p : paths) {
    if (auto obj = LoadAsset(p)) AddLoaded(out, p, std::move(obj));
  }
  return out;
}

Task<AssetMap> AssetMgr::LoadAssetsAsync(std::vector<std::string> paths) {
  AssetMap out;
  for (auto& p : paths) {
    // Each load is awaited before the next one starts, so the paths load one after another. Inst()
    // is asked anew each time because the manager may have been reset during a wait.
    auto obj = co_await Inst()->LoadAsyncByType(p, Asset::kTypeName, nullptr);
    if (obj) AddLoaded(out, p, std::move(obj));
  }
  co_return out;
}

engine::GameObject* AssetMgr::InstantiateGameObjectSync(const std::string& path) {
  auto tpl = LoadAssetSync<engine::GameObjectTemplate>(path);
  if (!tpl) throw engine::InstantiateError("the template to instantiate did not load: " + path);
  return engine::InstantiateAsset(tpl);
}

Task<std::shared_ptr<engine::GameObjectTemplate>> AssetMgr::LoadPrefabAsync(std::string path) {
  return LoadAssetAsync<engine::GameObjectTemplate>(std::move(path));
}

Task<engine::GameObject*> AssetMgr::InstantiateGameObjectAsync(std::string path) {
  auto tpl = co_await LoadAssetAsync<engine::GameObjectTemplate>(path);
  if (!tpl) throw engine::InstantiateError("the template to instantiate did not load: " + path);
  co_return engine::InstantiateAsset(tpl);
}

Task<std::shared_ptr<engine::TextAsset>> AssetMgr::LoadTextAssetAsync(std::string path) {
  return LoadAssetAsync<engine::TextAsset>(std::move(path));
}

Task<std::shared_ptr<Asset>> AssetMgr::LoadSkeletonDataAssetAsync(std::string path) {
  return LoadAsyncByType(std::move(path), kSkeletonDataType, nullptr);
}

Task<AssetMap> AssetMgr::LoadSkeletonDataAssetsAsync(std::vector<std::string> paths) {
  // Goes through the plain list load, so these are requested under Asset::kTypeName and not under
  // kSkeletonDataType.
  return LoadAssetsAsync(std::move(paths));
}

Task<engine::LoadedScene> AssetMgr::LoadSceneAsync(std::string location, engine::LoadSceneMode sceneMode,
                                                   bool suspendLoad, uint32_t priority) {
  auto pkg = engine::Assets::DefaultPackage();
  std::string error = NoPackageError();
  if (pkg) {
    auto op = pkg->LoadSceneAsync(location, sceneMode, suspendLoad, priority);
    auto r = co_await op->task();
    if (r.success) co_return r.scene;
    error = r.error;
  }
  engine::LogError(kSceneError + location + ", " + error);
  co_return engine::LoadedScene{};
}

/* UI PACKAGE FILES */

void AssetMgr::StoreFairyGUI(const std::string& path, std::shared_ptr<Asset> obj) {
  if (!_fairyGUIAssetDict) _fairyGUIAssetDict.emplace();
  _fairyGUIAssetDict->emplace(path, std::move(obj));  // keeps an existing entry
}

Task<std::shared_ptr<engine::TextAsset>> AssetMgr::LoadFairyGUIBytesAssetAsync(std::string path) {
  // A failed load gives null, and that null is stored too, so the path then counts as a key. An
  // object of another type throws here and stores nothing.
  auto obj = co_await LoadAssetAsync<engine::TextAsset>(path);
  // The manager may have been reset while the load was in flight.
  Inst()->StoreFairyGUI(path, obj);
  co_return obj;
}

Task<std::shared_ptr<engine::Texture2D>> AssetMgr::LoadFairyGUITextureAssetAsync(std::string path) {
  auto obj = co_await LoadAssetAsync<engine::Texture2D>(path);
  // The caller gets the object just loaded, even when the dictionary kept an earlier entry for the
  // path.
  Inst()->StoreFairyGUI(path, obj);
  co_return obj;
}

void AssetMgr::ManualAddFairyGUIRes(const std::string& path, std::shared_ptr<Asset> obj) {
  StoreFairyGUI(path, std::move(obj));
}

bool AssetMgr::FairyGUIAssetIsLoaded(const std::string& path) const {
  return _fairyGUIAssetDict && _fairyGUIAssetDict->count(path) > 0;
}

std::shared_ptr<Asset> AssetMgr::GetFairyGUIAsset(const std::string& path) const {
  if (!_fairyGUIAssetDict) return nullptr;
  auto it = _fairyGUIAssetDict->find(path);
  return it == _fairyGUIAssetDict->end() ? nullptr : it->second;
}
