// Native helpers of the fight script test: the sample content as a real
// package, the registry ticked by the frame loop (the start-up behaviours'
// job in the client), touches and keys injected through the engine's
// input, and the camera's place.
#include <filesystem>
#include <memory>

#include "engine/core/application.h"
#include "engine/input/input.h"
#include "engine/js/bindings.h"
#include "engine/render/camera.h"
#include "src/battle/fight/fight_mgr.h"
#include "src/config/config_mgr.h"
#include "src/config/config_utility.h"
#include "src/shell/updatable_mgr.h"
#include "tests/engine/assets/content_fixture.h"

namespace {

namespace fs = std::filesystem;

struct FightTestProbe {};

bool OpenSample() {
  static std::unique_ptr<content_test::ContentDir> dir;
  dir = std::make_unique<content_test::ContentDir>();
  const fs::path res = fs::path(CLIENT_SOURCE_DIR) / "sample/Assets/Res";
  for (const char* folder : {"Cell", "CellAtlas", "Map", "Scenes"})
    fs::copy(res / folder, dir->src() / folder, fs::copy_options::recursive);
  dir->Rules(content_test::ReadFile(fs::path(CLIENT_SOURCE_DIR) / "sample/content_rules.json"));
  if (dir->Pack() != 0) return false;
  content_test::OpenOffline(dir->out());
  ConfigMgr::Parse_Unpacked(
      ConfigUtility::DecodeBase64(content_test::ReadFile(res / "Config/Config_Unpacked.txt")));
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    engine::Application::Get().AddPhaseHook(
        engine::FramePhase::Update, [] { Updatable::UpdatableMgr::Inst()->Update(engine::Time::deltaTime); });
  }
  return true;
}

engine::Task<void> Frames(int n) { co_await engine::Frames(n); }

}  // namespace

ENGINE_JS_CLASS(FightTestProbe, "FightTestProbe") {
  c.StaticMethod("OpenSample", &OpenSample);
  c.StaticMethod("Frames", &Frames);
  c.StaticMethod("TouchDown", [](float x, float y) { engine::Input::InjectTouchDown(0, {x, y}); });
  c.StaticMethod("TouchMove", [](float x, float y) { engine::Input::InjectTouchMove(0, {x, y}); });
  c.StaticMethod("TouchUp", []() { engine::Input::InjectTouchUp(0); });
  c.StaticMethod("EscapeUp", []() { engine::Input::InjectKeyUp(engine::KeyCode::Escape); });
  c.StaticMethod("CameraLocal", []() -> engine::Vector3 {
    auto* cam = FightMgr::Inst()->MainCamera.Get();
    return cam ? cam->gameObject()->localPosition() : engine::Vector3{};
  });
}
