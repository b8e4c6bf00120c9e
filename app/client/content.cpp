#include "app/client/content.h"

#include <filesystem>

#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/tasks/task.h"
#include "src/content/bundles/stable_bundle_protection.h"
#include "src/shell/game_settings.h"

namespace {
std::shared_ptr<engine::ResourcePackage> g_package;
std::string g_first_scene_error;
}  // namespace

// The runner opens the package "Main" from the content folder, as the
// offline play mode would from the app's streaming assets; the hot update
// takes this over once it exists.
std::string OpenContent(const std::string& dir, const GameSettings& settings) {
  engine::Application::Get().SetStreamingAssetsPath(dir);
  engine::Assets::Initialize();
  g_package = engine::Assets::CreatePackage("Main");
  engine::InitializeParameters params;
  switch (settings.AssetPlayMode) {
    case 0:
      params.playMode = engine::EPlayMode::EditorSimulateMode;
      return "play mode 0 (editor simulation) needs a simulated manifest; use the offline mode (1) with "
             "--content";
    case 1:
      params.playMode = engine::EPlayMode::OfflinePlayMode;
      params.decryptionServices = std::make_shared<MyFileStreamDecryption>();
      break;
    default:
      return "play mode " + std::to_string(settings.AssetPlayMode) +
             " needs the hot update, which the client does not do yet; use the offline mode (1)";
  }
  // The package folder is named after the package, inside the content folder.
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(fs::path(dir) / "Main", ec)) {
    if (fs::exists(fs::path(dir) / "Main.version", ec))
      return dir + " is the package folder Main itself; --content takes the folder that holds Main/";
    return "content folder " + dir + " holds no package folder Main/";
  }
  // The bundle key comes first: the package's bundles may be protected.
  try {
    StableBundleProtection::Initialize();
  } catch (const std::exception& e) {
    return std::string("cannot set up bundle protection: ") + e.what();
  }
  auto r = g_package->Initialize(params);
  if (!r.success) return "cannot open the content package in " + dir + ": " + r.error;
  engine::Assets::SetDefaultPackage(g_package);
  GlobalVar::MainAssetsPackage = g_package;
  return "";
}

std::string LoadFirstScene() {
  const auto* manifest = g_package ? g_package->manifest() : nullptr;
  if (!manifest || manifest->firstScene.empty()) return "the content package names no first scene";
  auto op = g_package->LoadSceneAsync(manifest->firstScene, engine::LoadSceneMode::Single);
  // Scene loads advance with the frame loop; the first frames finish it.
  engine::Spawn([](std::shared_ptr<engine::SceneOperation> op, std::string name) -> engine::Task<void> {
    auto r = co_await op->task();
    if (r.success) co_return;
    // Without its first scene the client has nothing to run: end the loop
    // and let the runner exit with the reason.
    g_first_scene_error = "first scene " + name + " did not load: " + r.error;
    engine::LogError(g_first_scene_error);
    engine::Application::Get().Quit();
  }(op, manifest->firstScene));
  return "";
}

const std::string& FirstSceneError() { return g_first_scene_error; }
