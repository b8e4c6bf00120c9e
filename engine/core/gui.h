// Immediate-mode GUI and editor gizmos, headless: a pass calls the hooks of
// every active GUI behaviour and records what they drew (labels, outline
// lines), which is all a test can look at. Nothing is shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/core/scene.h"

namespace engine {

/// A small texture whose pixels are written on the CPU and applied.
class PixelTexture : public RefObject {
 public:
  PixelTexture(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  /// Out-of-range pixels are ignored (answered clear).
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  /// Uploads the written pixels; what a draw would show.
  void Apply();
  Color AppliedPixel(int x, int y) const;
  int applies() const { return applies_; }
  /// Releases the texture; a destroyed one is not drawn and not written.
  void Destroy() { destroyed_ = true; }
  bool destroyed() const { return destroyed_; }

 private:
  int width_, height_;
  std::vector<Color> pixels_, applied_;
  int applies_ = 0;
  bool destroyed_ = false;
};

/// True when the texture is there and not destroyed.
inline bool IsAlive(const std::shared_ptr<PixelTexture>& t) { return t && !t->destroyed(); }

class GUIStyle : public RefObject {
 public:
  struct State {
    std::shared_ptr<PixelTexture> background;
    Color textColor{0, 0, 0, 1};
  };
  State normal;
  int fontSize = 0;
};

/// A behaviour with the GUI pass and gizmo hooks.
class GUIBehaviour : public Behaviour {
 public:
  virtual void OnGUI() {}
  virtual void OnDrawGizmos() {}
};

struct GUILabel {
  Rect rect;
  std::string text;
  std::shared_ptr<GUIStyle> style;
};

struct GUI {
  /// Records a label in the current pass.
  static void Label(Rect rect, std::string text, std::shared_ptr<GUIStyle> style = nullptr);
  /// Calls OnGUI of every active and enabled GUI behaviour; the labels of
  /// the previous pass are dropped first.
  static void RunPass();
  static const std::vector<GUILabel>& labels();
};

struct GizmoLine {
  Vector3 from, to;
  Color color;
};

struct Gizmos {
  static Color color;
  static void DrawLine(Vector3 from, Vector3 to);
  /// Calls OnDrawGizmos of every GUI behaviour; the lines of the previous
  /// pass are dropped first.
  static void RunPass();
  static const std::vector<GizmoLine>& lines();
};

}  // namespace engine
