// The transform of UI objects: a local position like any transform, plus
// the rectangle it spans (size and pivot). Anchors sit together at the
// parent's pivot, so the anchored position is the local position's x and y.
#pragma once

#include "engine/core/mathf.h"
#include "engine/core/rect.h"
#include "engine/core/scene.h"

namespace engine {

class RectTransform : public Transform {
 public:
  std::string TypeName() const override { return "RectTransform"; }
  Vector2 sizeDelta() const { return size_delta_; }
  void SetSizeDelta(Vector2 s) { size_delta_ = s; }
  /// The point of the rectangle that sits at the position, in fractions of its size.
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 p) { pivot_ = p; }

  Vector2 anchoredPosition() const {
    Vector3 p = localPosition();
    return {p.x, p.y};
  }
  void SetAnchoredPosition(Vector2 p) {
    if (auto* go = gameObject()) go->SetLocalPosition({p.x, p.y, localPosition().z});
  }
  /// The rectangle in its own local space (the pivot at the origin).
  Rect rect() const {
    return {-pivot_.x * size_delta_.x, -pivot_.y * size_delta_.y, size_delta_.x, size_delta_.y};
  }

 private:
  Vector2 size_delta_{100, 100};
  Vector2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
