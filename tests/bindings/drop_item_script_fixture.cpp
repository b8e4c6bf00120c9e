// What the script cases of the drop item and icon holders need besides the
// holders' own bindings: the sample content (packed unprotected for the
// test) and configuration opened, waits, and reads of the pool and the icon.
#include <string>

#include "engine/assets/package.h"
#include "engine/core/crypto.h"
#include "engine/core/scene.h"
#include "engine/js/bindings.h"
#include "engine/tasks/task.h"
#include "src/config/config_mgr.h"
#include "src/content/pools/game_object_pool.h"
#include "src/holders/asset_icon_holder.h"
#include "src/holders/drop_item_holder.h"
#include "src/holders/spine_mgr.h"

namespace drop_item_script_test {

class DropItemScriptFixture {
 public:
  static bool Open() {
    auto p = engine::Assets::CreatePackage("Main");
    engine::InitializeParameters ip;
    ip.playMode = engine::EPlayMode::OfflinePlayMode;
    ip.buildinRoot = DROP_ITEM_SCRIPT_CONTENT;
    if (!p->Initialize(ip).success) return false;
    engine::Assets::SetDefaultPackage(p);
    auto text = p->LoadAssetSync("Config/Config_Unpacked.txt", engine::TextAsset::kTypeName);
    if (!text.success) return false;
    auto asset = std::dynamic_pointer_cast<engine::TextAsset>(text.asset);
    std::string decoded;
    if (!asset || engine::crypto::Base64Decode(asset->text(), &decoded) != engine::crypto::Base64Result::kOk)
      return false;
    ConfigMgr::Parse_Unpacked(std::move(decoded));
    GOHolder::SpineMgr::Instance()->Init();
    return true;
  }
  static engine::Task<bool> Wait(float seconds) {
    co_await engine::Seconds(seconds);
    co_return true;
  }
  static int Parked(const std::string& path) {
    return static_cast<int>(GameObjectPool::Instance()->ParkedCount(path));
  }
  /// Scene objects at the root that are active (parked ones are inactive).
  static int ActiveRoots() {
    int n = 0;
    for (engine::GameObject* go : engine::GameObject::Roots()) n += go->activeSelf();
    return n;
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
  c.StaticMethod("Wait", &DropItemScriptFixture::Wait);
  c.StaticMethod("Parked", &DropItemScriptFixture::Parked);
  c.StaticMethod("ActiveRoots", &DropItemScriptFixture::ActiveRoots);
  c.StaticMethod("IconId", &DropItemScriptFixture::IconId);
  c.StaticMethod("ShownOverlays", &DropItemScriptFixture::ShownOverlays);
  c.StaticMethod("Playing", &DropItemScriptFixture::Playing);
}
