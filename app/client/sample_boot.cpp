/*
 * Lets one SampleBoot at a time do the start-up and drive the update registry. The first to start
 * claims g_active and sets its own active_; one that finds the claim taken returns at once, and
 * its tick and quit methods then do nothing. A failure in the configuration text or in the script
 * host's Init is logged, and the object goes on ticking.
 */
#include "app/client/sample_boot.h"

#include "engine/assets/asset.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/config/config_errors.h"
#include "src/config/config_mgr.h"
#include "src/config/config_utility.h"
#include "src/content/assets/asset_mgr.h"
#include "src/net/net_mgr.h"
#include "src/script/package_script_assets.h"
#include "src/script/ts_main.h"
#include "src/shell/game_settings.h"
#include "src/shell/updatable_mgr.h"

ENGINE_REGISTER_COMPONENT(SampleBoot, "SampleBoot")

namespace {
// Not an owner: it points to the behaviour that holds the claim, and OnDestroy clears it so that a
// later instance can start.
SampleBoot* g_active = nullptr;
}

void SampleBoot::Start() {
  if (g_active) return;  // the scene was loaded again beside the running one
  g_active = this;
  active_ = true;
  engine::GameObject::DontDestroyOnLoad(gameObject());
  auto text = AssetMgr::Inst()->LoadAssetSync<engine::TextAsset>("Config/Config_Unpacked.txt");
  if (text) {  // else AssetMgr has logged the failure
    try {
      ConfigMgr::Parse_Unpacked(ConfigUtility::DecodeBase64(text->text()));
      engine::LogInfo("SampleBoot: configuration tables parsed");
    } catch (const ConfigError& e) {
      engine::LogError(std::string("SampleBoot: configuration text: ") + e.what());
    }
  }
  // A source set earlier is kept; either way one is in place before Init runs.
  if (!TSMain::Assets()) TSMain::SetAssets(std::make_shared<PackageScriptAssets>());
  try {
    TSMain::Inst()->Init();
  } catch (const std::exception& e) {
    // Already traced to the start-up log; the start stops here.
    engine::LogException(std::string("TSMain.Init failed: ") + e.what());
  }
}

void SampleBoot::Update() {
  if (active_) Updatable::UpdatableMgr::Inst()->Update(engine::Time::deltaTime);
}
void SampleBoot::LateUpdate() {
  if (active_) Updatable::UpdatableMgr::Inst()->LateUpdate(engine::Time::deltaTime);
}
void SampleBoot::FixedUpdate() {
  if (active_) Updatable::UpdatableMgr::Inst()->FixedUpdate(engine::Time::fixedDeltaTime);
}
void SampleBoot::OnApplicationQuit() {
  if (active_) NetMgr::Instance()->DisconnectAll();
}
void SampleBoot::OnDestroy() {
  // A duplicate being destroyed must not release the claim of the running one.
  if (g_active == this) g_active = nullptr;
}
