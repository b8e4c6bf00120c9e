// What the script tests of the skeletal holders need besides the holders'
// own bindings: the sample content (packed unprotected for the test) and
// configuration opened, waits, and reads of the renderers and the pool.
#include <string>

#include "engine/js/bindings.h"
#include "src/holders/common_spine_holder.h"
#include "src/holders/spine_mgr.h"
#include "tests/support/script_fixture.h"

namespace spine_script_test {

// Opens the sample content for the skeletal holder scripts and reads what those holders currently
// show. Open must return true first, since it also parses the tables and initialises the spine
// manager. The readers go from a holder to its graphic and on to the skeleton or animation state,
// checking each step for null, while the shared copy counts come from one cache common to the
// holders.
class SpineScriptFixture {
 public:
  static bool Open() {
    auto p = test_support::OpenBuiltContent(SPINE_SCRIPT_CONTENT);
    // The tables are parsed before Init runs, and a failure in either step leaves the manager
    // uninitialised.
    if (!p || !test_support::ParsePackagedTables(*p)) return false;
    GOHolder::SpineMgr::Instance()->Init();
    return true;
  }
  static int SharedCopies() { return static_cast<int>(GOHolder::SharedSpineDataCache().size()); }
  /// Users over every shared copy.
  static int SharedUsers() {
    // Two copies with 2 and 1 users give 3, while SharedCopies gives 2.
    int n = 0;
    for (const auto& [source, rec] : GOHolder::SharedSpineDataCache()) n += rec.Users;
    return n;
  }
  static float Alpha(const std::shared_ptr<GOHolder::CommonSpineHolder>& h) {
    auto* r = h ? h->GetSkeletonGraphic() : nullptr;
    // Reads the graphic's own colour, where Alpha2 reads the skeleton's; -1 lies outside the alpha
    // range and means there was nothing to read.
    return r ? r->color.a : -1.f;
  }
  static float Alpha2(const std::shared_ptr<GOHolder::CommonSpine2Holder>& h) {
    auto* r = h ? h->GetSkeletonGraphic() : nullptr;
    return r && r->skeleton() ? r->skeleton()->color.a : -1.f;
  }
  static std::string Playing(const std::shared_ptr<GOHolder::CommonSpineHolder>& h) {
    auto* r = h ? h->GetSkeletonGraphic() : nullptr;
    // Only track 0 is looked at; an empty name means no animation is current there.
    auto e = r && r->state() ? r->state()->GetCurrent(0) : nullptr;
    return e ? e->animationName() : "";
  }
  static float ScaleX(const std::shared_ptr<GOHolder::CommonSpine2Holder>& h) {
    auto* r = h ? h->GetSkeletonGraphic() : nullptr;
    // The fallback is 0 because -1 is a valid scale, that of a mirrored skeleton.
    return r && r->skeleton() ? r->skeleton()->scaleX : 0.f;
  }
};

}  // namespace spine_script_test

using spine_script_test::SpineScriptFixture;

ENGINE_JS_CLASS(SpineScriptFixture, "SpineScriptFixture") {
  c.StaticMethod("Open", &SpineScriptFixture::Open);
  c.StaticMethod("Wait", &test_support::WaitSeconds);
  c.StaticMethod("Parked", &test_support::Parked);
  c.StaticMethod("SharedCopies", &SpineScriptFixture::SharedCopies);
  c.StaticMethod("SharedUsers", &SpineScriptFixture::SharedUsers);
  c.StaticMethod("Alpha", &SpineScriptFixture::Alpha);
  c.StaticMethod("Alpha2", &SpineScriptFixture::Alpha2);
  c.StaticMethod("Playing", &SpineScriptFixture::Playing);
  c.StaticMethod("ScaleX", &SpineScriptFixture::ScaleX);
}
