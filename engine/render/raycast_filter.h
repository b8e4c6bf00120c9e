// A component that decides, for a screen point, whether its object catches
// a touch: the engine UI asks every filter on a hit object.
#pragma once

#include "engine/core/mathf.h"

namespace engine {

class Camera;

class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) = 0;
};

}  // namespace engine
