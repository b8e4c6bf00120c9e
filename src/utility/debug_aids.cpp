/*
 * Holds small diagnostic components and a shared GUI background. Deserialize overlays JSON fields
 * on the current values, so missing or ill-typed ones change nothing. In DeltaFPS, Awake copies
 * the interval into the countdown, Update gathers rates and OnGUI draws the last finished text. In
 * TTest, calc fills the overlap that OnDrawGizmos outlines.
 */
#include "src/utility/debug_aids.h"

#include <cmath>
#include <cstdio>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace {
float Number(const nlohmann::json& j, const char* key, float fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  double v = it->get<double>();
  return std::isfinite(v) ? static_cast<float>(v) : fallback;
}
// Merges member by member: {"x": 5} over (10, 10, 200, 50) gives (5, 10, 200, 50).
engine::Rect ReadRect(const nlohmann::json& j, const char* key, engine::Rect fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_object()) return fallback;
  return {Number(*it, "x", fallback.x), Number(*it, "y", fallback.y), Number(*it, "width", fallback.width),
          Number(*it, "height", fallback.height)};
}
}  // namespace

/* DeltaFPS */

void DeltaFPS::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  _UpdateInterval = Number(fields, "_UpdateInterval", _UpdateInterval);
  rect = ReadRect(fields, "rect", rect);
}

void DeltaFPS::Awake() {
  _Accum = 0;
  _Frames = 0;
  _Timeleft = _UpdateInterval;
  bb = std::make_shared<engine::GUIStyle>();
  bb->normal.background = nullptr;
  bb->normal.textColor = {1, 0, 0, 1};
  bb->fontSize = 40;
}

void DeltaFPS::Update() {
  float dt = engine::Time::deltaTime;
  // A frame of no time (a paused clock, time scale 0) has no rate: 0/0.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  _Timeleft -= dt;
  // Dividing the scale by the scaled frame time gives the real rate: at time scale 2 and 60 real
  // frames a second, dt is 1/30 and 2 / (1/30) = 60.
  _Accum += engine::Time::timeScale / dt;
  ++_Frames;
  if (_Timeleft <= 0) {
    char buf[64];
    // Averages the rates of the frames, so 50 and 70 give "60.00". The count was just raised, so
    // it is at least 1.
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(_Accum / static_cast<float>(_Frames)));
    _Fps = buf;
    _Timeleft = _UpdateInterval;
    _Accum = 0;
    _Frames = 0;
  }
}

void DeltaFPS::OnGUI() { engine::GUI::Label(rect, _Fps, bb); }

/* TTest */

void TTest::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  a = ReadRect(fields, "a", a);
  b = ReadRect(fields, "b", b);
  c = ReadRect(fields, "c", c);
}

void TTest::Start() {
  auto* renderer = sa.Get();
  if (!renderer || !renderer->skeletonData) return;
  for (const auto& anim : renderer->skeletonData->animations) engine::LogInfo(anim.name);
}

// y is the top edge and grows upwards. With a = (0, 10, 4, 6) and b = (2, 8, 5, 5), x runs from 2
// to 4 and y from 8 down to 4, so c = (2, 8, 2, 4). Rectangles that only touch keep a zero width
// or height at the shared edge.
void TTest::calc() {
  float left = std::max(a.x, b.x);
  float right = std::min(a.x + a.width, b.x + b.width);
  float top = std::min(a.y, b.y);
  float bottom = std::max(a.y - a.height, b.y - b.height);
  float w = right - left, h = top - bottom;
  c = w < 0 || h < 0 ? engine::Rect{} : engine::Rect{left, top, w, h};
}

namespace {
void Outline(const engine::Rect& r, engine::Color color) {
  engine::Gizmos::color = color;
  engine::Vector3 p[4] = {
      {r.x, r.y, 0}, {r.x + r.width, r.y, 0}, {r.x + r.width, r.y - r.height, 0}, {r.x, r.y - r.height, 0}};
  for (int i = 0; i < 4; ++i) engine::Gizmos::DrawLine(p[i], p[(i + 1) % 4]);
}
}  // namespace

void TTest::OnDrawGizmos() {
  Outline(a, {0, 1, 1, 1});
  Outline(b, {0, 1, 1, 1});
  Outline(c, {1, 0, 0, 1});
}

/* ImportSFMgr */

void ImportSFMgr::Update() {
  if (auto* img = image.Get()) img->SetNativeSize();
}

/* GOOnDestroy */

void GOOnDestroy::OnDestroy() {
  engine::LogWarning(std::string(kMarker) + (gameObject() ? gameObject()->name() : std::string()));
}

/* BackgroundStyle */

std::shared_ptr<engine::GUIStyle> BackgroundStyle::style = std::make_shared<engine::GUIStyle>();
std::shared_ptr<engine::PixelTexture> BackgroundStyle::texture;

std::shared_ptr<engine::GUIStyle> BackgroundStyle::Get(engine::Color color) {
  if (!engine::IsAlive(texture)) texture = std::make_shared<engine::PixelTexture>(1, 1);
  texture->SetPixel(0, 0, color);
  texture->Apply();
  style->normal.background = texture;
  // Callers share this style and texture, so a later call with another colour also recolours what
  // earlier callers hold.
  return style;
}
