// Shared pieces of the fight tests: a built fight scene and event capture.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"
#include "src/battle/fight/fight_mgr.h"
#include "src/shell/event_center.h"

namespace fight_test {

/// Every dispatch of the given keys, as "key arg,arg".
class EventLog {
 public:
  explicit EventLog(std::vector<std::string> keys) : keys_(std::move(keys)) {
    target_ = engine::Object(std::string("fight-test-listener"));
    for (const auto& k : keys_)
      EventCenter::Bind(k, target_,
                        EventHandle([this, k](const engine::Object&, const engine::ObjectArray& args) {
                          std::string line = k;
                          for (size_t i = 0; i < args.size(); ++i)
                            line += (i ? "," : " ") + args[i].ToString();
                          lines.push_back(line);
                        }));
  }
  ~EventLog() {
    for (const auto& k : keys_) EventCenter::Unbind(k, target_);
  }
  std::vector<std::string> lines;

 private:
  std::vector<std::string> keys_;
  engine::Object target_;
};

/// The objects the fight scene has, made in code and handed to the manager
/// as the scene-ready steps would.
struct BuiltScene {
  engine::GameObject* canvas;
  engine::GameObject* camera;
  engine::GameObject* staticScaler;
  engine::GameObject* dynamicSort;

  static BuiltScene Make(FightMgr& mgr) {
    using engine::GameObject;
    BuiltScene s;
    s.canvas = GameObject::Create("MainCanvas");
    mgr.MainCanvas = s.canvas->AddComponent<engine::Canvas>();
    mgr.MainCanvasScaler = s.canvas->AddComponent<engine::CanvasScaler>();
    GameObject* rig = GameObject::Create("Camera", s.canvas);
    s.camera = GameObject::Create("FightCamera", rig);
    mgr.MainCameraRect = s.camera->AddComponent<engine::RectTransform>();
    auto* cam = s.camera->AddComponent<engine::Camera>();
    cam->orthographicSize = 960;  // one world unit per pixel on the default screen
    s.camera->SetLocalPosition({0, 0, -100});
    mgr.MainCamera = cam;
    GameObject* mapCanvas = GameObject::Create("MapStaticCanvas", s.canvas);
    s.staticScaler = GameObject::Create("Scaler", mapCanvas);
    mgr.MapStaticScaler = s.staticScaler->AddComponent<engine::RectTransform>();
    GameObject* dyn = GameObject::Create("DynamicCanvas", s.canvas);
    mgr.MapMarkScaler = GameObject::Create("MapMarkScaler", dyn)->transform();
    mgr.EffectScaler = GameObject::Create("EffectScaler", dyn)->transform();
    s.dynamicSort = GameObject::Create("DynamicSortScaler", dyn);
    mgr.DynamicSortScaler = s.dynamicSort->transform();
    mgr.DropMotionScaler = GameObject::Create("DropMotionScaler", dyn)->transform();
    mgr.ElfScaler = GameObject::Create("ElfScaler", dyn)->transform();
    return s;
  }
};

}  // namespace fight_test
