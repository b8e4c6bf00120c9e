// What the script cases of the drop item and icon holders need besides the
// holders' own bindings: the sample content (packed unprotected for the
// test) and configuration opened, waits, and reads of the pool and the icon.
#include <string>

#include "engine/js/bindings.h"
#include "src/holders/asset_icon_holder.h"
#include "src/holders/drop_item_holder.h"
#include "src/holders/spine_mgr.h"
#include "tests/support/script_fixture.h"

namespace drop_item_script_test {

class DropItemScriptFixture {
 public:
  static bool Open() {
    auto p = test_support::OpenBuiltContent(DROP_ITEM_SCRIPT_CONTENT);
    if (!p || !test_support::ParsePackagedTables(*p)) return false;
    GOHolder::SpineMgr::Instance()->Init();
    return true;
  }
  /// The icon's item id (0 without one) and its shown overlay count.
  static int IconId(const std::shared_ptr<GOHolder::DropItemHolder>& h) {
    auto icon = h ? h->assetIconHolder() : nullptr;
    return icon && icon->config() ? icon->config()->Id() : 0;
  }
  static int ShownOverlays(const std::shared_ptr<GOHolder::AssetIconHolder>& h) {
    int n = 0;
    if (h && h->overlayIcons())
      for (const auto& img : *h->overlayIcons()) n += img && img->gameObject()->activeSelf();
    return n;
  }
  static std::string Playing(const std::shared_ptr<GOHolder::DropItemHolder>& h) {
    auto* r = h ? h->skeletonGraphic(0) : nullptr;
    auto e = r && r->state() ? r->state()->GetCurrent(0) : nullptr;
    return e ? e->animationName() : "";
  }
};

}  // namespace drop_item_script_test

using drop_item_script_test::DropItemScriptFixture;

ENGINE_JS_CLASS(DropItemScriptFixture, "DropItemScriptFixture") {
  c.StaticMethod("Open", &DropItemScriptFixture::Open);
  c.StaticMethod("Wait", &test_support::WaitSeconds);
  c.StaticMethod("Parked", &test_support::Parked);
  c.StaticMethod("ActiveRoots", &test_support::ActiveRoots);
  c.StaticMethod("IconId", &DropItemScriptFixture::IconId);
  c.StaticMethod("ShownOverlays", &DropItemScriptFixture::ShownOverlays);
  c.StaticMethod("Playing", &DropItemScriptFixture::Playing);
}
