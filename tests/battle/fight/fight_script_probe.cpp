// Native helpers of the fight script test: the sample content as a real
// package, the registry ticked by the frame loop (the start-up behaviours'
// job in the client), touches and keys injected through the engine's
// input, and the camera's place.
#include "engine/input/input.h"
#include "engine/js/bindings.h"
#include "engine/render/camera.h"
#include "src/battle/fight/fight_mgr.h"
#include "tests/support/packed_sample.h"
#include "tests/support/script_fixture.h"

namespace {

struct FightTestProbe {};

bool OpenSample() {
  if (!test_support::OpenPackedSample({"Cell", "CellAtlas", "Map", "Scenes"})) return false;
  test_support::TickUpdatesEachFrame();
  return true;
}

}  // namespace

ENGINE_JS_CLASS(FightTestProbe, "FightTestProbe") {
  c.StaticMethod("OpenSample", &OpenSample);
  c.StaticMethod("Frames", &test_support::WaitFrames);
  c.StaticMethod("TouchDown", [](float x, float y) { engine::Input::InjectTouchDown(0, {x, y}); });
  c.StaticMethod("TouchMove", [](float x, float y) { engine::Input::InjectTouchMove(0, {x, y}); });
  c.StaticMethod("TouchUp", []() { engine::Input::InjectTouchUp(0); });
  c.StaticMethod("EscapeUp", []() { engine::Input::InjectKeyUp(engine::KeyCode::Escape); });
  c.StaticMethod("CameraLocal", []() -> engine::Vector3 {
    auto* cam = FightMgr::Inst()->MainCamera.Get();
    return cam ? cam->gameObject()->localPosition() : engine::Vector3{};
  });
}
