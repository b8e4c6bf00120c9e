// A renderer of a mesh in the scene, with sorting. Each renderer draws with
// its own copy of the shared material, made the first time it is asked
// for, so changing one renderer's colour leaves the others alone.
#pragma once

#include <memory>

#include "engine/core/scene.h"
#include "engine/render/material.h"

namespace engine {

class MeshRenderer : public Behaviour {
 public:
  std::string TypeName() const override { return "MeshRenderer"; }
  /// Fields: "material" {"shader", "properties", "keywords"}, "color" [r,g,b,a],
  /// "sortingLayerID", "sortingOrder".
  void Deserialize(const nlohmann::json& fields) override;

  /// The material shared with other renderers (may be null).
  const std::shared_ptr<Material>& sharedMaterial() const { return shared_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  /// This renderer's own material: a copy of the shared one on first use
  /// (a new material of "Sprites/Default" without one).
  const std::shared_ptr<Material>& material();
  bool hasOwnMaterial() const { return own_ != nullptr; }

  int sortingLayerID = 0;
  int sortingOrder = 0;

 private:
  std::shared_ptr<Material> shared_, own_;
};

}  // namespace engine
