// Development aids placed on scene objects by their authors (the client's
// code never makes them, except the destruction notifier), and a shared
// solid-colour GUI background.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/gui.h"
#include "engine/core/rect.h"
#include "engine/core/scene.h"
#include "engine/render/image.h"
#include "engine/skeleton/skeleton.h"

/// Shows the frame rate, averaged over each _UpdateInterval seconds.
class DeltaFPS : public engine::GUIBehaviour {
 public:
  std::string TypeName() const override { return "DeltaFPS"; }
  void Deserialize(const nlohmann::json& fields) override;

  void Awake() override;
  void Update() override;
  void OnGUI() override;

  float _UpdateInterval = 0.1f;
  float _Accum = 0;
  int _Frames = 0;
  float _Timeleft = 0;
  std::string _Fps;
  engine::Rect rect{10, 10, 200, 50};
  std::shared_ptr<engine::GUIStyle> bb;
};

/// Outlines two rectangles and their overlap; logs its skeleton's animations.
class TTest : public engine::GUIBehaviour {
 public:
  std::string TypeName() const override { return "TTest"; }
  void Deserialize(const nlohmann::json& fields) override;

  void Start() override;
  void OnDrawGizmos() override;
  /// c = the overlap of a and b, each reaching from (x, y) right by width
  /// and down by height; all zero when they do not meet.
  void calc();

  engine::Rect a, b, c;
  engine::Handle<engine::SkeletonAnimation> sa;
};

/// Keeps its image at its sprite's native size.
class ImportSFMgr : public engine::Behaviour {
 public:
  std::string TypeName() const override { return "ImportSFMgr"; }
  void Start() override {}
  void Update() override;

  engine::Handle<engine::Image> image;
};

/// Logs a warning naming its object when that is destroyed.
class GOOnDestroy : public engine::Behaviour {
 public:
  static constexpr const char* kMarker = "<<<GOOnDestroy.OnDestroy>>>";
  std::string TypeName() const override { return "GOOnDestroy"; }
  void OnDestroy() override;
};

/// One shared GUI style whose normal background is a 1x1 texture of a colour.
class BackgroundStyle {
 public:
  static std::shared_ptr<engine::GUIStyle> style;
  static std::shared_ptr<engine::PixelTexture> texture;
  /// Writes the colour into the texture (a new one when the old was
  /// destroyed), applies it and answers the style with it as background.
  static std::shared_ptr<engine::GUIStyle> Get(engine::Color color);
};
