// Native helpers of the frame-animation and image holder script cases: the
// sample content as a real package with its tables, the update registry
// ticked by the frame loop (the start-up behaviours' job in the client),
// frame waits and the pool's parked counts.
#include <string>

#include "engine/js/bindings.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "src/holders/common_image_holder.h"
#include "src/holders/common_sf_holder.h"
#include "tests/support/packed_sample.h"
#include "tests/support/script_fixture.h"

namespace {

struct FrameHoldersProbe {};

bool OpenSample() {
  if (!test_support::OpenPackedSample({"Cell", "Prefabs", "Scenes", "SF"})) return false;
  test_support::TickUpdatesEachFrame();
  return true;
}

}  // namespace

ENGINE_JS_CLASS(FrameHoldersProbe, "FrameHoldersProbe") {
  c.StaticMethod("OpenSample", &OpenSample);
  c.StaticMethod("Frames", &test_support::WaitFrames);
  c.StaticMethod("Parked", [](std::string path) { return test_support::Parked(path + ".prefab"); });
  c.StaticMethod("Updates", &test_support::Updates);
  c.StaticMethod("LiveObjects", &test_support::LiveObjects);
  // The engine's components are not bound: the holder's are read here.
  c.StaticMethod("SortOrder", [](GOHolder::CommonSFHolder2* h) {
    auto* r = h ? h->SpriteRenderer() : nullptr;
    return r ? r->sortingOrder() : -1;
  });
  c.StaticMethod("MaskInteraction", [](GOHolder::CommonSFHolder2* h) {
    auto* r = h ? h->SpriteRenderer() : nullptr;
    return r ? static_cast<int>(r->maskInteraction()) : -1;
  });
  c.StaticMethod("AnimatorOffset", [](GOHolder::CommonSFHolder* h) {
    auto* a = h ? h->GetAnimator() : nullptr;
    return a ? a->gameObject()->localPosition() : engine::Vector3{};
  });
  c.StaticMethod("ImageSize", [](GOHolder::CommonImageHolder* h) {
    auto* i = h ? h->GetImage() : nullptr;
    auto* rt = i ? i->rectTransform() : nullptr;
    return rt ? rt->sizeDelta() : engine::Vector2{};
  });
}
