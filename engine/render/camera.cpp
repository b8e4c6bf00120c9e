/*
 * Converts points between world space and screen pixels for an orthographic view, and from the
 * screen into a rectangle's own plane. Both directions get their scale from UnitsPerPixel and
 * their frame from the camera object's world position and rotation.
 * ScreenPointToLocalPointInRectangle chains ScreenToWorldPoint with InverseTransformPoint, which
 * climbs the parents.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/screen.h"

namespace engine {

void Camera::Deserialize(const nlohmann::json& fields) {
  fields_ = fields;
  if (auto it = fields.find("orthographic"); it != fields.end() && it->is_boolean())
    orthographic = it->get<bool>();
  if (auto it = fields.find("orthographicSize"); it != fields.end() && it->is_number())
    orthographicSize = it->get<float>();
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::UnitsPerPixel() const {
  float h = static_cast<float>(pixelHeight());
  // The negated test also catches NaN. The 0 is a signal: WorldToScreenPoint checks it before
  // dividing.
  if (!(orthographicSize > 0) || !std::isfinite(orthographicSize) || h <= 0) return 0;
  // Size 5 on a screen 1000 pixels high gives 10 / 1000 = 0.01 units per pixel.
  return orthographicSize * 2 / h;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const GameObject* go = gameObject();
  Vector3 view = world;
  if (go) {
    Quaternion r = go->rotation();
    // The conjugate undoes a rotation only while the quaternion has unit length.
    Quaternion inv{-r.x, -r.y, -r.z, r.w};
    view = inv.Rotate(world - go->position());
  }
  float upp = UnitsPerPixel();
  float cx = pixelWidth() * 0.5f, cy = pixelHeight() * 0.5f;
  if (upp == 0) return {cx, cy, view.z};
  return {cx + view.x / upp, cy + view.y / upp, view.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  float upp = UnitsPerPixel();
  float cx = pixelWidth() * 0.5f, cy = pixelHeight() * 0.5f;
  Vector3 view{(screen.x - cx) * upp, (screen.y - cy) * upp, screen.z};
  const GameObject* go = gameObject();
  if (!go) return view;
  return go->position() + go->rotation().Rotate(view);
}

Vector3 InverseTransformPoint(const GameObject* go, Vector3 world) {
  if (!go) return world;
  // Parents are undone first, outermost to innermost, so p is in the parent's space before this
  // object's position, rotation and scale come off.
  Vector3 p = go->parent() ? InverseTransformPoint(go->parent(), world) : world;
  Quaternion r = go->localRotation();
  Quaternion inv{-r.x, -r.y, -r.z, r.w};
  p = inv.Rotate(p - go->localPosition());
  Vector3 s = go->localScale();
  auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
  return {div(p.x, s.x), div(p.y, s.y), div(p.z, s.z)};
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const Transform* rect, Vector2 screen,
                                                              const Camera* camera, Vector2& local) {
  if (!rect || !rect->gameObject() || !camera) return false;
  // The ray of an orthographic camera runs along its forward axis: take the
  // point where it meets the rectangle's plane (local z = 0).
  Vector3 a = InverseTransformPoint(rect->gameObject(), camera->ScreenToWorldPoint({screen.x, screen.y, 0}));
  Vector3 b = InverseTransformPoint(rect->gameObject(), camera->ScreenToWorldPoint({screen.x, screen.y, 1}));
  float dz = b.z - a.z;
  // From a.z = 4 and b.z = 3, dz is -1 and t is 4, four steps along the ray. A ray parallel to the
  // plane keeps the x and y of a.
  float t = dz == 0 ? 0 : -a.z / dz;
  local = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  return true;
}

}  // namespace engine
