#include "src/script/package_script_assets.h"

#include "engine/assets/asset.h"
#include "engine/assets/package.h"
#include "src/content/assets/asset_mgr.h"
#include "src/shell/game_settings.h"

std::optional<std::string> PackageScriptAssets::LoadText(const std::string& location) {
  auto text = AssetMgr::Inst()->LoadAssetSync<engine::TextAsset>(location);
  if (!text) return std::nullopt;
  return std::string(text->text());
}

std::vector<std::string> PackageScriptAssets::AssetPathsOfTag(const std::string& tag) {
  std::shared_ptr<engine::ResourcePackage> package = GlobalVar::MainAssetsPackage;
  if (!package) package = engine::Assets::DefaultPackage();
  std::vector<std::string> paths;
  if (!package) return paths;
  for (const auto& info : package->GetAssetInfos(tag)) paths.push_back(info.path);
  return paths;
}
