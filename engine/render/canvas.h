// Canvases and their scalers: the values a canvas would be drawn with. The
// scaler's factor follows the screen from its reference resolution.
#pragma once

#include "engine/core/mathf.h"
#include "engine/core/scene.h"

namespace engine {

class Camera;

enum class RenderMode : int { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
 public:
  std::string TypeName() const override { return "Canvas"; }
  void Deserialize(const nlohmann::json& fields) override;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  /// The camera of a camera-space canvas; null for an overlay.
  Handle<Camera> worldCamera;
  /// Path from the canvas to its camera in a document ("" for none).
  std::string worldCameraPath;
};

enum class ScaleMode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class CanvasScaler : public Behaviour {
 public:
  std::string TypeName() const override { return "CanvasScaler"; }
  void Deserialize(const nlohmann::json& fields) override;

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  Vector2 referenceResolution{800, 600};
  /// 0 matches the width, 1 the height, between them a blend in log space.
  float matchWidthOrHeight = 0;
  /// The factor at the current screen size (1 for a constant pixel size or
  /// a degenerate reference).
  float scaleFactor() const;
};

}  // namespace engine
