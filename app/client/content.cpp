#include "app/client/content.h"

#include "app/client/builtin_data.h"

#include <filesystem>

#include "engine/assets/builtin.h"
#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/ui.h"
#include "src/content/bundles/stable_bundle_protection.h"
#include "src/content/update/r5v_mgr.h"
#include "src/shell/game_settings.h"

namespace {
std::string g_first_scene_error;

void FailScene(const std::string& error) {
  if (!g_first_scene_error.empty()) return;
  // Without its scene the client has nothing to run: end the loop and let
  // the runner exit with the reason.
  g_first_scene_error = error;
  engine::LogError(error);
  engine::Application::Get().Quit();
}
}  // namespace

std::string OpenContent(const std::string& dir, const GameSettings& settings) {
  if (settings.AssetPlayMode == 0)
    return "play mode 0 (editor simulation) needs a simulated manifest; use the offline mode (1) with "
           "--content";
  engine::Application::Get().SetStreamingAssetsPath(dir);
  // The package folder is named after the package, inside the content folder.
  namespace fs = std::filesystem;
  std::error_code ec;
  if (settings.AssetPlayMode == 1 && !fs::is_directory(fs::path(dir) / "Main", ec)) {
    if (fs::exists(fs::path(dir) / "Main.version", ec))
      return dir + " is the package folder Main itself; --content takes the folder that holds Main/";
    return "content folder " + dir + " holds no package folder Main/";
  }
  // The hot update opens the package; a bad key profile is the runner's to
  // report before anything starts.
  try {
    StableBundleProtection::Initialize();
  } catch (const std::exception& e) {
    return std::string("cannot set up bundle protection: ") + e.what();
  }
  return "";
}

std::string LoadFirstScene(const std::shared_ptr<GameSettings>& settings) {
  // The scene's Boot refers to the settings asset by this name.
  engine::DocumentAssets::Publish("GameSettings", settings);
  // The start package, compiled in for a built-in folder without it.
  if (!engine::BuiltinResources::LoadText("GameStart_fui.uipkg.json"))
    engine::ui::UIPackage::AddPackageFromText(kBuiltinGameStartPackage, "GameStart");
  auto text = engine::BuiltinResources::LoadText("Boot.scene");
  if (!text) text = kBuiltinFirstScene;
  auto json = nlohmann::json::parse(*text, nullptr, false);
  std::string bad = json.is_discarded() ? "not JSON" : engine::SceneDocument::Validate(json);
  if (!bad.empty()) return "the built-in first scene Boot.scene is broken: " + bad;
  engine::SceneManager::LoadScene("Scenes/Boot", engine::SceneDocument{json}, engine::LoadSceneMode::Single);

  R5VMgr::SceneLoadFailed = [](const std::string& scene) {
    FailScene("first scene " + scene + " did not load (the reason is logged above)");
  };
  // Once the hot update has opened the package, the scene its manifest
  // names must be there.
  auto checked = std::make_shared<bool>(false);
  engine::Application::Get().AddPhaseHook(engine::FramePhase::FrameStart, [checked] {
    auto package = GlobalVar::MainAssetsPackage;
    if (*checked || !package || !package->initialized()) return;
    *checked = true;
    const std::string& scene = package->manifest()->firstScene;
    if (scene.empty())
      FailScene("the content package names no first scene");
    else if (!package->CheckLocationValid(scene))
      FailScene("first scene " + scene + " did not load: asset not found: " + scene);
  });
  return "";
}

const std::string& FirstSceneError() { return g_first_scene_error; }
