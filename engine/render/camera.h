// Orthographic cameras: a view of `orthographicSize` world units from the
// centre to the top edge, the width following the screen's aspect, centred
// on the camera's world position and turned with its world rotation.
// Nothing is drawn; the conversions are what input and UI placement use.
#pragma once

#include "engine/core/mathf.h"
#include "engine/core/scene.h"

namespace engine {

class RectTransform;

class Camera : public Behaviour {
 public:
  std::string TypeName() const override { return "Camera"; }
  void Deserialize(const nlohmann::json& fields) override;

  bool orthographic = true;
  /// Half the view's height in world units; a non-positive or non-finite
  /// size makes every conversion answer the screen centre (or the camera).
  float orthographicSize = 5;

  int pixelWidth() const;
  int pixelHeight() const;

  /// Screen pixels (x right, y up from the bottom left); z is the distance
  /// in front of the camera.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  /// The world point at screen pixels (x, y), z units in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;

 private:
  float UnitsPerPixel() const;
};

/// Local position of a transform for a world point (the inverse of its
/// chain of local positions, rotations and scales). A zero scale maps to 0.
Vector3 InverseTransformPoint(const GameObject* go, Vector3 world);

struct RectTransformUtility {
  /// The point of `rect`'s plane under screen point `screen` seen through
  /// `camera`, in `rect`'s local space; false (local untouched) without a
  /// rect or camera.
  static bool ScreenPointToLocalPointInRectangle(const Transform* rect, Vector2 screen, const Camera* camera,
                                                 Vector2& local);
};

}  // namespace engine
