// Native helpers of the script that shows every holder of the frame,
// image, drop item, bubble, plate, mark and arrow kinds, then recycles them:
// the sample content with its tables and map, the update registry ticked by
// the frame loop (the start-up behaviours' job in the client), frame waits,
// and reads of what the engine's unbound components hold.
#include <string>

#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/crypto.h"
#include "engine/core/scene.h"
#include "engine/js/bindings.h"
#include "engine/render/rect_transform.h"
#include "engine/tasks/task.h"
#include "engine/render/canvas.h"
#include "src/battle/fight/fight_mgr.h"
#include "src/battle/map/map_mgr.h"
#include "src/config/config_mgr.h"
#include "src/content/pools/game_object_pool.h"
#include "src/holders/common_image_holder.h"
#include "src/holders/spine_mgr.h"
#include "src/shell/updatable_mgr.h"

namespace holders_done_test {

class HoldersDone {
 public:
  static bool Open() {
    auto p = engine::Assets::CreatePackage("Main");
    engine::InitializeParameters ip;
    ip.playMode = engine::EPlayMode::OfflinePlayMode;
    ip.buildinRoot = ARROW_SCRIPT_CONTENT;
    if (!p->Initialize(ip).success) return false;
    engine::Assets::SetDefaultPackage(p);
    auto text = p->LoadAssetSync("Config/Config_Unpacked.txt", engine::TextAsset::kTypeName);
    auto asset = text.success ? std::dynamic_pointer_cast<engine::TextAsset>(text.asset) : nullptr;
    std::string decoded;
    if (!asset || engine::crypto::Base64Decode(asset->text(), &decoded) != engine::crypto::Base64Result::kOk)
      return false;
    ConfigMgr::Parse_Unpacked(std::move(decoded));
    GOHolder::SpineMgr::Instance()->Init();
    engine::Application::Get().AddPhaseHook(
        engine::FramePhase::Update, [] { Updatable::UpdatableMgr::Inst()->Update(engine::Time::deltaTime); });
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
  static engine::Task<void> Frames(int n) { co_await engine::Frames(n); }
  static int Parked(const std::string& path) {
    return static_cast<int>(GameObjectPool::Instance()->ParkedCount(path));
  }
  static int Updates() { return static_cast<int>(Updatable::UpdatableMgr::Inst()->UpdateCount()); }
  /// Scene objects at the root that are active (parked ones are inactive).
  static int ActiveRoots() {
    int n = 0;
    for (engine::GameObject* go : engine::GameObject::Roots()) n += go->activeSelf();
    return n;
  }
  static int LiveObjects() { return static_cast<int>(engine::GameObject::LiveCount()); }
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
  c.StaticMethod("Frames", &HoldersDone::Frames);
  c.StaticMethod("Parked", &HoldersDone::Parked);
  c.StaticMethod("Updates", &HoldersDone::Updates);
  c.StaticMethod("ActiveRoots", &HoldersDone::ActiveRoots);
  c.StaticMethod("LiveObjects", &HoldersDone::LiveObjects);
  c.StaticMethod("ImagePivot", &HoldersDone::ImagePivot);
  c.StaticMethod("ImageScale", &HoldersDone::ImageScale);
}
