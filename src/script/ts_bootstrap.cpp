#include "src/script/ts_bootstrap.h"

#include "engine/core/log.h"
#include "src/script/package_script_assets.h"
#include "src/script/ts_main.h"

ENGINE_REGISTER_COMPONENT(TSBootstrap, "TSBootstrap")

void TSBootstrap::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  if (fields.contains("contentRoot") && fields["contentRoot"].is_string())
    contentRoot = fields["contentRoot"];
  if (fields.contains("mainScript") && fields["mainScript"].is_string()) mainScript = fields["mainScript"];
}

void TSBootstrap::Start() {
  if (started_) return;
  started_ = true;
  if (!assets && !contentRoot.empty())
    assets = std::make_shared<FolderScriptAssets>(
        contentRoot, std::map<std::string, std::vector<std::string>>{{"ts", {mainScript}}});
  if (!assets && !TSMain::Assets()) assets = std::make_shared<PackageScriptAssets>();
  if (assets) TSMain::SetAssets(assets);
  try {
    TSMain::Inst()->Init();
  } catch (const std::exception& e) {
    // Already traced to the start-up log; the start stops here.
    engine::LogException(std::string("TSMain.Init failed: ") + e.what());
  }
}
