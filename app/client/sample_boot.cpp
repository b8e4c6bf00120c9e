#include "app/client/sample_boot.h"

#include "engine/assets/asset.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/config/config_errors.h"
#include "src/config/config_mgr.h"
#include "src/config/config_utility.h"
#include "src/content/assets/asset_mgr.h"
#include "src/net/net_mgr.h"
#include "src/platform/factory/sdk_mgr_factory.h"
#include "src/shell/game_settings.h"
#include "src/shell/updatable_mgr.h"

ENGINE_REGISTER_COMPONENT(SampleBoot, "SampleBoot")

void SampleBoot::Start() {
  engine::GameObject::DontDestroyOnLoad(gameObject());
  // Stands in for the first-scene start-up's choice of the SDK manager.
  if (GameSettings::Inst) SDKMgrFactory::Start(GameSettings::Inst->SDKType_Int(), [] {});
  auto text = AssetMgr::Inst()->LoadAssetSync<engine::TextAsset>("Config/Config_Unpacked.txt");
  if (!text) return;  // AssetMgr has logged the failure
  try {
    ConfigMgr::Parse_Unpacked(ConfigUtility::DecodeBase64(text->text()));
    engine::LogInfo("SampleBoot: configuration tables parsed");
  } catch (const ConfigError& e) {
    engine::LogError(std::string("SampleBoot: configuration text: ") + e.what());
  }
}

void SampleBoot::Update() { Updatable::UpdatableMgr::Inst()->Update(engine::Time::deltaTime); }
void SampleBoot::LateUpdate() { Updatable::UpdatableMgr::Inst()->LateUpdate(engine::Time::deltaTime); }
void SampleBoot::FixedUpdate() { Updatable::UpdatableMgr::Inst()->FixedUpdate(engine::Time::fixedDeltaTime); }
void SampleBoot::OnApplicationQuit() { NetMgr::Instance()->DisconnectAll(); }
