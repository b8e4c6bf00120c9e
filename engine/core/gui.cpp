/*
 * Holds two independent parts: a CPU texture with a written and an applied pixel buffer, and the
 * label and gizmo passes. A pass clears its own record, gathers handles to the behaviours in the
 * scene and calls their hooks, which append through Label or DrawLine. The records stay readable
 * until the next pass or an application reset.
 */
#include "engine/core/gui.h"

#include "engine/core/application.h"

namespace engine {

// Negative sizes become 0. The buffers are sized from the clamped members, so width_ and height_
// must stay declared before them.
PixelTexture::PixelTexture(int width, int height)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * height_),
      applied_(pixels_.size()) {}

void PixelTexture::SetPixel(int x, int y, Color c) {
  if (destroyed_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Rows are stored one after another: at width 4, pixel (1, 2) is index 9.
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

Color PixelTexture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void PixelTexture::Apply() {
  if (destroyed_) return;
  applied_ = pixels_;
  ++applies_;
}

Color PixelTexture::AppliedPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return applied_[static_cast<size_t>(y) * width_ + x];
}

namespace {

struct State {
  std::vector<GUILabel> labels;
  std::vector<GizmoLine> lines;
};
// The static initialiser registers the reset hook once, on first use.
State& S() {
  static State s;
  static const bool hooked = [] {
    Application::AddResetHook([] {
      S() = State();
      Gizmos::color = Color{1, 1, 1, 1};
    });
    return true;
  }();
  (void)hooked;
  return s;
}

// Depth first: an object's own behaviours come before those of its children.
void Collect(GameObject* go, std::vector<Handle<GUIBehaviour>>& out) {
  for (auto& c : go->components())
    if (auto* b = dynamic_cast<GUIBehaviour*>(c.get())) out.emplace_back(b);
  for (auto* ch : go->children()) Collect(ch, out);
}

// Handles first: a hook may destroy objects, its own included.
std::vector<Handle<GUIBehaviour>> AllBehaviours() {
  std::vector<Handle<GUIBehaviour>> out;
  for (auto* root : GameObject::Roots()) Collect(root, out);
  return out;
}

}  // namespace

void GUI::Label(Rect rect, std::string text, std::shared_ptr<GUIStyle> style) {
  S().labels.push_back({rect, std::move(text), std::move(style)});
}

void GUI::RunPass() {
  S().labels.clear();
  for (auto& h : AllBehaviours())
    if (auto* b = h.Get(); b && b->isActiveAndEnabled()) b->OnGUI();
}

const std::vector<GUILabel>& GUI::labels() { return S().labels; }

Color Gizmos::color{1, 1, 1, 1};

// The current colour is copied into the line, so changing it later affects only later lines.
void Gizmos::DrawLine(Vector3 from, Vector3 to) { S().lines.push_back({from, to, color}); }

// Unlike GUI::RunPass, this also calls inactive or disabled behaviours.
void Gizmos::RunPass() {
  S().lines.clear();
  for (auto& h : AllBehaviours())
    if (auto* b = h.Get()) b->OnDrawGizmos();
}

const std::vector<GizmoLine>& Gizmos::lines() { return S().lines; }

}  // namespace engine
