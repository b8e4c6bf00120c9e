// Native helpers of the script that shows every holder of the frame,
// image, drop item, bubble, plate, mark and arrow kinds, then recycles them:
// the sample content with its tables and map, the update registry ticked by
// the frame loop (the start-up behaviours' job in the client), frame waits,
// and reads of what the engine's unbound components hold.
#include <string>

#include "engine/js/bindings.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"
#include "src/battle/fight/fight_mgr.h"
#include "src/battle/map/map_mgr.h"
#include "src/holders/common_image_holder.h"
#include "src/holders/spine_mgr.h"
#include "tests/support/script_fixture.h"

namespace holders_done_test {

class HoldersDone {
 public:
  static bool Open() {
    auto p = test_support::OpenBuiltContent(ARROW_SCRIPT_CONTENT);
    if (!p || !test_support::ParsePackagedTables(*p)) return false;
    GOHolder::SpineMgr::Instance()->Init();
    test_support::TickUpdatesEachFrame();
    return true;
  }
  /// Loads a map under a stand-in of the fight scene's canvas.
  static engine::Task<bool> OpenMap(std::string name) {
    auto* fight = FightMgr::Inst();
    if (!fight->MapStaticScaler) {
      auto* canvas = engine::GameObject::Create("MainCanvas");
      auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
      scaler->referenceResolution = {750, 1650};
      auto* cam = engine::GameObject::Create("FightCamera", canvas);
      auto* container = engine::GameObject::Create("Scaler", canvas);
      fight->MainCanvasScaler = engine::Handle<engine::CanvasScaler>(scaler);
      fight->MainCameraRect =
          engine::Handle<engine::RectTransform>(cam->AddComponent<engine::RectTransform>());
      fight->MapStaticScaler =
          engine::Handle<engine::RectTransform>(container->AddComponent<engine::RectTransform>());
      fight->Scale = 1;
    }
    co_return co_await MapMgr::Inst()->Init(std::move(name), 0, 1, 1);
  }
  static engine::Vector2 ImagePivot(GOHolder::CommonImageHolder* h) {
    auto* i = h ? h->GetImage() : nullptr;
    auto* rt = i ? i->rectTransform() : nullptr;
    return rt ? rt->pivot() : engine::Vector2{-1, -1};
  }
  static engine::Vector3 ImageScale(GOHolder::CommonImageHolder* h) {
    auto* i = h ? h->GetImage() : nullptr;
    return i ? i->gameObject()->localScale() : engine::Vector3{};
  }
};

}  // namespace holders_done_test

using holders_done_test::HoldersDone;

ENGINE_JS_CLASS(HoldersDone, "HoldersDone") {
  c.StaticMethod("Open", &HoldersDone::Open);
  c.StaticMethod("OpenMap", &HoldersDone::OpenMap);
  c.StaticMethod("Frames", &test_support::WaitFrames);
  c.StaticMethod("Parked", &test_support::Parked);
  c.StaticMethod("Updates", &test_support::Updates);
  c.StaticMethod("ActiveRoots", &test_support::ActiveRoots);
  c.StaticMethod("LiveObjects", &test_support::LiveObjects);
  c.StaticMethod("ImagePivot", &HoldersDone::ImagePivot);
  c.StaticMethod("ImageScale", &HoldersDone::ImageScale);
}
