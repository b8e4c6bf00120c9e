// The transform of UI objects: a local position like any transform, plus
// the size of the rectangle it spans.
#pragma once

#include "engine/core/mathf.h"
#include "engine/core/scene.h"

namespace engine {

class RectTransform : public Transform {
 public:
  std::string TypeName() const override { return "RectTransform"; }
  Vector2 sizeDelta() const { return size_delta_; }
  void SetSizeDelta(Vector2 s) { size_delta_ = s; }

 private:
  Vector2 size_delta_{100, 100};
};

}  // namespace engine
