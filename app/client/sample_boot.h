// The sample's first-scene behaviour, until the client's own start-up
// behaviours exist: it forwards the engine's ticks to the update registry
// and parses the configuration tables from the content package.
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
};
