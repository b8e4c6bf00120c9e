// The sample's behaviour of the scene "Scenes/Boot_R5V", until the client's
// own second-scene start-up exists: it parses the configuration tables,
// starts the script host and forwards the engine's ticks to the update
// registry. Only the first live one works (a script may load the scene
// again beside itself).
#pragma once

#include "engine/core/scene.h"

class SampleBoot : public engine::Behaviour {
 public:
  std::string TypeName() const override { return "SampleBoot"; }
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  bool active_ = false;
};
