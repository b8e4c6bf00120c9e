// Native helpers of the character script test: the sample content as a real
// package with its tables, the registry ticked by the frame loop (the
// start-up behaviours' job in the client), the hit shake curve the second
// scene would give, and a look into the shared skeleton data cache.
#include <filesystem>
#include <memory>

#include "engine/core/application.h"
#include "engine/js/bindings.h"
#include "src/config/config_mgr.h"
#include "src/config/config_utility.h"
#include "src/content/assets/asset_mgr.h"
#include "src/content/pools/game_object_pool.h"
#include "src/holders/character_holder.h"
#include "src/holders/hit_shake_curve.h"
#include "src/holders/spine_mgr.h"
#include "src/shell/updatable_mgr.h"
#include "tests/engine/assets/content_fixture.h"

namespace {

namespace fs = std::filesystem;

struct CharacterTestProbe {};

bool OpenSample() {
  static std::unique_ptr<content_test::ContentDir> dir;
  dir = std::make_unique<content_test::ContentDir>();
  const fs::path res = fs::path(CLIENT_SOURCE_DIR) / "sample/Assets/Res";
  for (const auto& entry : fs::directory_iterator(res))
    if (entry.is_directory() && entry.path().filename() != "Scripts" && entry.path().filename() != "Sounds")
      fs::copy(entry.path(), dir->src() / entry.path().filename(), fs::copy_options::recursive);
  dir->Rules(content_test::ReadFile(fs::path(CLIENT_SOURCE_DIR) / "sample/content_rules.json"));
  if (dir->Pack() != 0) return false;
  content_test::OpenOffline(dir->out());
  ConfigMgr::Parse_Unpacked(
      ConfigUtility::DecodeBase64(content_test::ReadFile(res / "Config/Config_Unpacked.txt")));
  GOHolder::SpineMgr::Instance()->Init();
  GOHolder::HitShakeCurveSlot::Set(std::make_shared<engine::AnimationCurve>(
      std::vector<engine::Keyframe>{{0, 0, 0, 0}, {0.1f, 1, 0, 0}, {0.2f, -0.5f, 0, 0}, {0.3f, 0, 0, 0}}));
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    engine::Application::Get().AddPhaseHook(
        engine::FramePhase::Update, [] { Updatable::UpdatableMgr::Inst()->Update(engine::Time::deltaTime); });
  }
  return true;
}

engine::Task<void> Frames(int n) { co_await engine::Frames(n); }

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
  c.StaticMethod("Frames", &Frames);
  c.StaticMethod("Users", &Users);
  c.StaticProperty("CacheCount",
                   [] { return static_cast<int>(GOHolder::CharacterHolder::SharedSpineDataCache().size()); });
  c.StaticMethod("Parked", [](const std::string& path) {
    return static_cast<int>(GameObjectPool::Instance()->ParkedCount(path));
  });
  c.StaticProperty("Updates",
                   [] { return static_cast<int>(Updatable::UpdatableMgr::Inst()->UpdateCount()); });
  c.StaticMethod("Attachment", [](std::shared_ptr<GOHolder::CharacterHolder> h, const std::string& slot) {
    engine::SkeletonGraphic* r = h ? h->GetSkeletonGraphic() : nullptr;
    engine::Slot* s = r && r->skeleton() ? r->skeleton()->FindSlot(slot) : nullptr;
    if (!s) return std::string("<no slot>");
    return s->attachment() ? s->attachment()->name() : std::string();
  });
}
