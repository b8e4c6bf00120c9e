// The facade through which the client loads content by location: assets,
// object templates, text assets, skeleton data and scenes, all from the
// default package of the asset-package system. Every failure is logged with
// its location and the package's error text and answered with null (the
// empty scene for scenes). Loaded assets stay loaded for the process.
//
// Beside the loads it keeps the UI-package file dictionary from which the UI
// toolkit takes the files of its packages through LoadFairyGUIAsset.
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/package.h"
#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/tasks/task.h"
#include "engine/ui/gloader.h"

/// An asset that is not of the type asked for.
class InvalidCastError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A list of locations that names one location twice.
class DuplicateKeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using OnAssetLoadCallback =
    engine::Delegate<void(const std::string& path, std::shared_ptr<engine::Asset> obj)>;
using AssetMap = std::map<std::string, std::shared_ptr<engine::Asset>>;

class AssetMgr {
 public:
  static constexpr const char* kSyncError = "加载资源（同步）出错，路径：";
  static constexpr const char* kAsyncError = "加载资源（异步）出错，路径：";
  static constexpr const char* kSceneError = "加载场景（异步）出错，路径：";
  static constexpr const char* kSkeletonDataType = "SkeletonData";

  /// The single manager, created on first use.
  static AssetMgr* Inst();
  /// Drops the manager and its dictionary (Application::Reset calls it).
  static void ResetInst();

  /// The UI package resource loader (see MapFairyGUIAsset); settable.
  static engine::ui::LoadResource LoadFairyGUIAsset;
  /// The name mapping behind the default LoadFairyGUIAsset.
  static std::shared_ptr<engine::Asset> MapFairyGUIAsset(const std::string& name,
                                                         const std::string& extension,
                                                         const std::string& type,
                                                         engine::ui::DestroyMethod& destroyMethod);
  /// "UI/<package>/<name><extension>" for a resource name, or nullopt when
  /// the name has no "\w+_" part.
  static std::optional<std::string> FairyGUILocation(const std::string& name, const std::string& extension);

  /* SYNCHRONOUS */

  /// Typed load; null after a logged failure; raises InvalidCastError for
  /// an object of another type.
  template <class T>
  std::shared_ptr<T> LoadAssetSync(const std::string& path) {
    return Cast<T>(LoadSyncByType(path, T::kTypeName), path);
  }
  std::shared_ptr<engine::Asset> LoadAsset(const std::string& path) {
    return LoadSyncByType(path, engine::Asset::kTypeName);
  }
  /// Loads each location in order; failures are logged and left out. A
  /// location that loads twice raises DuplicateKeyError at its second load
  /// (the earlier ones have loaded); one that fails twice is only logged twice.
  AssetMap LoadAssetsSync(const std::vector<std::string>& paths);
  /// A new copy of the template; raises engine::InstantiateError when it did not load.
  engine::GameObject* InstantiateGameObjectSync(const std::string& path);

  /* AWAITABLE */

  template <class T>
  engine::Task<std::shared_ptr<T>> LoadAssetAsync(std::string path, OnAssetLoadCallback callback = nullptr) {
    auto obj = co_await LoadAsyncByType(path, T::kTypeName, callback);
    co_return Cast<T>(std::move(obj), path);
  }
  engine::Task<std::shared_ptr<engine::Asset>> LoadAssetAsync(std::string path) {
    return LoadAsyncByType(std::move(path), engine::Asset::kTypeName, nullptr);
  }
  engine::Task<AssetMap> LoadAssetsAsync(std::vector<std::string> paths);
  engine::Task<std::shared_ptr<engine::GameObjectTemplate>> LoadPrefabAsync(std::string path);
  /// Ends with engine::InstantiateError when the template did not load.
  engine::Task<engine::GameObject*> InstantiateGameObjectAsync(std::string path);
  engine::Task<std::shared_ptr<engine::TextAsset>> LoadTextAssetAsync(std::string path);
  /// Skeleton data of the skeletal runtime (type "SkeletonData").
  engine::Task<std::shared_ptr<engine::Asset>> LoadSkeletonDataAssetAsync(std::string path);
  engine::Task<AssetMap> LoadSkeletonDataAssetsAsync(std::vector<std::string> paths);
  /// Loads and builds a scene; the empty scene after a logged failure.
  engine::Task<engine::LoadedScene> LoadSceneAsync(
      std::string location, engine::LoadSceneMode sceneMode = engine::LoadSceneMode::Single,
      bool suspendLoad = false, uint32_t priority = 100);

  /* UI PACKAGE FILES */

  engine::Task<std::shared_ptr<engine::TextAsset>> LoadFairyGUIBytesAssetAsync(std::string path);
  engine::Task<std::shared_ptr<engine::Texture2D>> LoadFairyGUITextureAssetAsync(std::string path);
  /// Stores obj under path unless path is already a key.
  void ManualAddFairyGUIRes(const std::string& path, std::shared_ptr<engine::Asset> obj);
  /// Whether path is a key (also when its value is null).
  bool FairyGUIAssetIsLoaded(const std::string& path) const;
  std::shared_ptr<engine::Asset> GetFairyGUIAsset(const std::string& path) const;

  /* BUILDING BLOCKS (any type name) */

  std::shared_ptr<engine::Asset> LoadSyncByType(const std::string& path, std::string_view type);
  engine::Task<std::shared_ptr<engine::Asset>> LoadAsyncByType(std::string path, std::string type,
                                                               OnAssetLoadCallback callback);

 private:
  template <class T>
  static std::shared_ptr<T> Cast(std::shared_ptr<engine::Asset> obj, const std::string& path) {
    if (!obj) return nullptr;
    auto t = std::dynamic_pointer_cast<T>(obj);
    if (!t)
      throw InvalidCastError(std::string("asset ") + path + " is a " + obj->TypeName() + ", not a " +
                             T::kTypeName);
    return t;
  }
  void StoreFairyGUI(const std::string& path, std::shared_ptr<engine::Asset> obj);

  std::optional<AssetMap> _fairyGUIAssetDict;
};
