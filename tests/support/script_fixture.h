// What the native helpers of the script tests share: the sample content
// opened as the default package, its tables parsed, the update registry
// ticked by the frame loop (the start-up behaviours' job in the client),
// waits, and reads of the pool and the scene.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/crypto.h"
#include "engine/core/scene.h"
#include "engine/tasks/task.h"
#include "src/config/config_mgr.h"
#include "src/content/pools/game_object_pool.h"
#include "src/shell/updatable_mgr.h"

namespace test_support {

/// Opens the package built into `root` offline as the default "Main" (null when it does not open).
inline std::shared_ptr<engine::ResourcePackage> OpenBuiltContent(const std::string& root) {
  auto p = engine::Assets::CreatePackage("Main");
  engine::InitializeParameters ip;
  ip.playMode = engine::EPlayMode::OfflinePlayMode;
  ip.buildinRoot = root;
  if (!p->Initialize(ip).success) return nullptr;
  engine::Assets::SetDefaultPackage(p);
  return p;
}

/// Parses the tables the package holds (base64 text in "Config/Config_Unpacked.txt").
inline bool ParsePackagedTables(engine::ResourcePackage& p) {
  auto text = p.LoadAssetSync("Config/Config_Unpacked.txt", engine::TextAsset::kTypeName);
  auto asset = text.success ? std::dynamic_pointer_cast<engine::TextAsset>(text.asset) : nullptr;
  std::string decoded;
  if (!asset || engine::crypto::Base64Decode(asset->text(), &decoded) != engine::crypto::Base64Result::kOk)
    return false;
  ConfigMgr::Parse_Unpacked(std::move(decoded));
  return true;
}

/// Ticks the update registry from every frame; hooked once however often it is asked.
inline void TickUpdatesEachFrame() {
  static bool hooked = false;
  if (hooked) return;
  hooked = true;
  engine::Application::Get().AddPhaseHook(
      engine::FramePhase::Update, [] { Updatable::UpdatableMgr::Inst()->Update(engine::Time::deltaTime); });
}

inline engine::Task<bool> WaitSeconds(float seconds) {
  co_await engine::Seconds(seconds);
  co_return true;
}

inline engine::Task<void> WaitFrames(int n) { co_await engine::Frames(n); }

inline int Parked(const std::string& path) {
  return static_cast<int>(GameObjectPool::Instance()->ParkedCount(path));
}

inline int Updates() { return static_cast<int>(Updatable::UpdatableMgr::Inst()->UpdateCount()); }

inline int LiveObjects() { return static_cast<int>(engine::GameObject::LiveCount()); }

/// Scene objects at the root that are active (parked ones are inactive).
inline int ActiveRoots() {
  int n = 0;
  for (engine::GameObject* go : engine::GameObject::Roots()) n += go->activeSelf();
  return n;
}

}  // namespace test_support
