// One-call start of the script host for the runner: a scene behaviour
// (registered as "TSBootstrap") that, once the content package is open,
// points TSMain at the content and calls TSMain::Inst()->Init().
#pragma once

#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "src/script/script_assets.h"

class TSBootstrap : public engine::Behaviour {
 public:
  /// Where the script texts come from (the asset manager's adapter, or a
  /// FolderScriptAssets); without one, the folder of field "contentRoot".
  std::shared_ptr<IScriptAssets> assets;
  /// Content source folder used when `assets` is not set.
  std::string contentRoot;
  /// Asset path of the main script for a folder source.
  std::string mainScript = "Assets/Res/Scripts/main.js.txt";

  std::string TypeName() const override { return "TSBootstrap"; }
  void Deserialize(const nlohmann::json& fields) override;
  void Start() override;
  bool started() const { return started_; }

 private:
  bool started_ = false;
};
