// What the script cases of the skill arrow, the bubble, the plate and the
// walking mark need besides the holders' own bindings: the sample content
// (packed unprotected for the test), waits, and reads of the pool and of
// the objects the holders drive.
#include <string>

#include "engine/js/bindings.h"
#include "engine/render/rect_transform.h"
#include "src/holders/bubble_holder.h"
#include "src/holders/light_plate_holder.h"
#include "src/holders/skill_arrow_pointer_holder.h"
#include "src/holders/walking_mark_holder.h"
#include "tests/support/script_fixture.h"

namespace arrow_script_test {

class ArrowScriptFixture {
 public:
  static bool Open() {
    return engine::Assets::GetPackage("Main") || test_support::OpenBuiltContent(ARROW_SCRIPT_CONTENT);
  }
  /// Active segments of an arrow, and their count made so far.
  static int ActiveSegments(const std::shared_ptr<GOHolder::SkillArrowPointerHolder>& h) {
    int n = 0;
    if (h)
      for (auto& s : h->Segments()) n += s && s->activeSelf();
    return n;
  }
  static int MadeSegments(const std::shared_ptr<GOHolder::SkillArrowPointerHolder>& h) {
    return h ? static_cast<int>(h->Segments().size()) : 0;
  }
  static engine::Vector3 ArrowHead(const std::shared_ptr<GOHolder::SkillArrowPointerHolder>& h) {
    engine::GameObject* a = h ? h->Arrow() : nullptr;
    return a && a->activeSelf() ? a->localPosition() : engine::Vector3{-1, -1, -1};
  }
  static float MarkArrowY(const std::shared_ptr<GOHolder::WalkingMarkHolder>& h) {
    auto* g = h ? h->SkeletonGraphicArrowShow() : nullptr;
    return g ? g->gameObject()->localPosition().y : -1;
  }
  static float BubbleWidth(const std::shared_ptr<GOHolder::BubbleHolder>& h) {
    auto* root = h ? h->GameObject() : nullptr;
    auto* rect = root ? root->GetComponent<engine::RectTransform>() : nullptr;
    return rect ? rect->sizeDelta().x : -1;
  }
  static float PlateWidth(const std::shared_ptr<GOHolder::LightPlateHolder>& h) {
    auto* bg = h ? h->ImageLightBackGround() : nullptr;
    auto* rect = bg ? bg->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    return rect && bg->sprite() ? rect->sizeDelta().x : -1;
  }
};

}  // namespace arrow_script_test

using arrow_script_test::ArrowScriptFixture;

ENGINE_JS_CLASS(ArrowScriptFixture, "ArrowScriptFixture") {
  using F = ArrowScriptFixture;
  c.StaticMethod("Open", &F::Open);
  c.StaticMethod("Wait", &test_support::WaitSeconds);
  c.StaticMethod("Parked", &test_support::Parked);
  c.StaticMethod("Live", &test_support::LiveObjects);
  c.StaticMethod("Ticking", &test_support::Updates);
  c.StaticMethod("ActiveSegments", &F::ActiveSegments);
  c.StaticMethod("MadeSegments", &F::MadeSegments);
  c.StaticMethod("ArrowHead", &F::ArrowHead);
  c.StaticMethod("MarkArrowY", &F::MarkArrowY);
  c.StaticMethod("BubbleWidth", &F::BubbleWidth);
  c.StaticMethod("PlateWidth", &F::PlateWidth);
}
