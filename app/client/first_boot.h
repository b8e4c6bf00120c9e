// The sample's first-scene behaviour, until the client's own first-scene
// start-up exists: it sets up the UI (design size, loader class, fonts),
// adds the start package, binds its views and shows the first of them,
// and forwards the engine's ticks to the update registry until the hot
// update loads the next scene.
#pragma once

#include "engine/core/scene.h"

class SampleFirstBoot : public engine::Behaviour {
 public:
  std::string TypeName() const override { return "SampleFirstBoot"; }
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
};
