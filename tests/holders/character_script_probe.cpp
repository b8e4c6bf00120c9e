// Native helpers of the character script test: the sample content as a real
// package with its tables, the registry ticked by the frame loop (the
// start-up behaviours' job in the client), the hit shake curve the second
// scene would give, and a look into the shared skeleton data cache.
#include <memory>
#include <string>
#include <vector>

#include "engine/js/bindings.h"
#include "src/content/assets/asset_mgr.h"
#include "src/holders/character_holder.h"
#include "src/holders/hit_shake_curve.h"
#include "src/holders/spine_mgr.h"
#include "tests/support/packed_sample.h"
#include "tests/support/script_fixture.h"

namespace {

struct CharacterTestProbe {};

bool OpenSample() {
  if (!test_support::OpenPackedSample(test_support::SampleFoldersBut({"Scripts", "Sounds"}))) return false;
  GOHolder::SpineMgr::Instance()->Init();
  GOHolder::HitShakeCurveSlot::Set(std::make_shared<engine::AnimationCurve>(
      std::vector<engine::Keyframe>{{0, 0, 0, 0}, {0.1f, 1, 0, 0}, {0.2f, -0.5f, 0, 0}, {0.3f, 0, 0, 0}}));
  test_support::TickUpdatesEachFrame();
  return true;
}

/// Users of the shared copy of a file row's skeleton data (0 without one).
int Users(int fileID) {
  const SpineFileConfigItem* row = GOHolder::FindSpineFileRow(fileID, false);
  if (!row) return 0;
  // Loaded assets stay loaded: this is the source the characters acquired.
  auto source = AssetMgr::Inst()->LoadAssetSync<engine::SkeletonDataAsset>(GOHolder::SpineDataLocation(*row));
  auto& cache = GOHolder::CharacterHolder::SharedSpineDataCache();
  auto it = cache.find(source);
  return it == cache.end() ? 0 : it->second.Users;
}

}  // namespace

ENGINE_JS_CLASS(CharacterTestProbe, "CharacterTestProbe") {
  c.StaticMethod("OpenSample", &OpenSample);
  c.StaticMethod("Frames", &test_support::WaitFrames);
  c.StaticMethod("Users", &Users);
  c.StaticProperty("CacheCount",
                   [] { return static_cast<int>(GOHolder::CharacterHolder::SharedSpineDataCache().size()); });
  c.StaticMethod("Parked", &test_support::Parked);
  c.StaticProperty("Updates", [] { return test_support::Updates(); });
  c.StaticMethod("Attachment", [](std::shared_ptr<GOHolder::CharacterHolder> h, const std::string& slot) {
    engine::SkeletonGraphic* r = h ? h->GetSkeletonGraphic() : nullptr;
    engine::Slot* s = r && r->skeleton() ? r->skeleton()->FindSlot(slot) : nullptr;
    if (!s) return std::string("<no slot>");
    return s->attachment() ? s->attachment()->name() : std::string();
  });
}
