// What the script tests of the skeletal holders need besides the holders'
// own bindings: the sample content (packed unprotected for the test) and
// configuration opened, waits, and reads of the renderers and the pool.
#include <string>

#include "engine/assets/package.h"
#include "engine/core/crypto.h"
#include "engine/js/bindings.h"
#include "engine/tasks/task.h"
#include "src/config/config_mgr.h"
#include "src/content/pools/game_object_pool.h"
#include "src/holders/common_spine_holder.h"
#include "src/holders/spine_mgr.h"

namespace spine_script_test {

class SpineScriptFixture {
 public:
  static bool Open() {
    auto p = engine::Assets::CreatePackage("Main");
    engine::InitializeParameters ip;
    ip.playMode = engine::EPlayMode::OfflinePlayMode;
    ip.buildinRoot = SPINE_SCRIPT_CONTENT;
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
  static int SharedCopies() { return static_cast<int>(GOHolder::SharedSpineDataCache().size()); }
  /// Users over every shared copy.
  static int SharedUsers() {
    int n = 0;
    for (const auto& [source, rec] : GOHolder::SharedSpineDataCache()) n += rec.Users;
    return n;
  }
  static float Alpha(const std::shared_ptr<GOHolder::CommonSpineHolder>& h) {
    auto* r = h ? h->GetSkeletonGraphic() : nullptr;
    return r ? r->color.a : -1.f;
  }
  static float Alpha2(const std::shared_ptr<GOHolder::CommonSpine2Holder>& h) {
    auto* r = h ? h->GetSkeletonGraphic() : nullptr;
    return r && r->skeleton() ? r->skeleton()->color.a : -1.f;
  }
  static std::string Playing(const std::shared_ptr<GOHolder::CommonSpineHolder>& h) {
    auto* r = h ? h->GetSkeletonGraphic() : nullptr;
    auto e = r && r->state() ? r->state()->GetCurrent(0) : nullptr;
    return e ? e->animationName() : "";
  }
  static float ScaleX(const std::shared_ptr<GOHolder::CommonSpine2Holder>& h) {
    auto* r = h ? h->GetSkeletonGraphic() : nullptr;
    return r && r->skeleton() ? r->skeleton()->scaleX : 0.f;
  }
};

}  // namespace spine_script_test

using spine_script_test::SpineScriptFixture;

ENGINE_JS_CLASS(SpineScriptFixture, "SpineScriptFixture") {
  c.StaticMethod("Open", &SpineScriptFixture::Open);
  c.StaticMethod("Wait", &SpineScriptFixture::Wait);
  c.StaticMethod("Parked", &SpineScriptFixture::Parked);
  c.StaticMethod("SharedCopies", &SpineScriptFixture::SharedCopies);
  c.StaticMethod("SharedUsers", &SpineScriptFixture::SharedUsers);
  c.StaticMethod("Alpha", &SpineScriptFixture::Alpha);
  c.StaticMethod("Alpha2", &SpineScriptFixture::Alpha2);
  c.StaticMethod("Playing", &SpineScriptFixture::Playing);
  c.StaticMethod("ScaleX", &SpineScriptFixture::ScaleX);
}
