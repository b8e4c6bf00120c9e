// Native helpers of the frame-animation and image holder script cases: the
// sample content as a real package with its tables, the update registry
// ticked by the frame loop (the start-up behaviours' job in the client),
// frame waits and the pool's parked counts.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/js/bindings.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "src/config/config_mgr.h"
#include "src/config/config_utility.h"
#include "src/content/pools/game_object_pool.h"
#include "src/holders/common_image_holder.h"
#include "src/holders/common_sf_holder.h"
#include "src/shell/updatable_mgr.h"
#include "tests/engine/assets/content_fixture.h"

namespace {

namespace fs = std::filesystem;

struct FrameHoldersProbe {};

bool OpenSample() {
  static std::unique_ptr<content_test::ContentDir> dir;
  dir = std::make_unique<content_test::ContentDir>();
  const fs::path res = fs::path(CLIENT_SOURCE_DIR) / "sample/Assets/Res";
  for (const char* folder : {"Cell", "Prefabs", "Scenes", "SF"})
    fs::copy(res / folder, dir->src() / folder, fs::copy_options::recursive);
  dir->Rules(content_test::ReadFile(fs::path(CLIENT_SOURCE_DIR) / "sample/content_rules.json"));
  if (dir->Pack() != 0) return false;
  content_test::OpenOffline(dir->out());
  ConfigMgr::Parse_Unpacked(
      ConfigUtility::DecodeBase64(content_test::ReadFile(res / "Config/Config_Unpacked.txt")));
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    engine::Application::Get().AddPhaseHook(
        engine::FramePhase::Update, [] { Updatable::UpdatableMgr::Inst()->Update(engine::Time::deltaTime); });
  }
  return true;
}

engine::Task<void> Frames(int n) { co_await engine::Frames(n); }

}  // namespace

ENGINE_JS_CLASS(FrameHoldersProbe, "FrameHoldersProbe") {
  c.StaticMethod("OpenSample", &OpenSample);
  c.StaticMethod("Frames", &Frames);
  c.StaticMethod("Parked", [](std::string path) {
    return static_cast<int>(GameObjectPool::Instance()->ParkedCount(path + ".prefab"));
  });
  c.StaticMethod("Updates", [] { return static_cast<int>(Updatable::UpdatableMgr::Inst()->UpdateCount()); });
  c.StaticMethod("LiveObjects", [] { return static_cast<int>(engine::GameObject::LiveCount()); });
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
