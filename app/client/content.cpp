#include "app/client/content.h"

#include "engine/core/application.h"
#include "src/shell/game_settings.h"

// The asset-package layer plugs in here once it lands.
std::string OpenContent(const std::string& dir, const GameSettings& settings) {
  (void)settings;
  engine::Application::Get().SetStreamingAssetsPath(dir);
  return "";
}

std::string LoadFirstScene() { return ""; }
