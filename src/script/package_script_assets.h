// Script texts from the content package: text assets through AssetMgr, the
// tag's asset paths from the main content package's manifest.
#pragma once

#include "src/script/script_assets.h"

class PackageScriptAssets : public IScriptAssets {
 public:
  std::optional<std::string> LoadText(const std::string& location) override;
  std::vector<std::string> AssetPathsOfTag(const std::string& tag) override;
};
