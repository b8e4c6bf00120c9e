#include "engine/core/mathf.h"

#include <charconv>

namespace engine {

std::string FormatNumber(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

namespace {
constexpr float kDeg2Rad = 3.14159265358979323846f / 180.0f;
}

Quaternion Quaternion::Euler(Vector3 deg) {
  float cx = std::cos(deg.x * kDeg2Rad * 0.5f), sx = std::sin(deg.x * kDeg2Rad * 0.5f);
  float cy = std::cos(deg.y * kDeg2Rad * 0.5f), sy = std::sin(deg.y * kDeg2Rad * 0.5f);
  float cz = std::cos(deg.z * kDeg2Rad * 0.5f), sz = std::sin(deg.z * kDeg2Rad * 0.5f);
  Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
  return qy * qx * qz;
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler() for the y-x-z order.
  float sinx = 2.0f * (w * x - y * z);
  sinx = std::fmax(-1.0f, std::fmin(1.0f, sinx));
  float ax = std::asin(sinx);
  float ay = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
  float az = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  auto norm = [](float d) {
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
  };
  return {norm(ax / kDeg2Rad), norm(ay / kDeg2Rad), norm(az / kDeg2Rad)};
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
  return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
          w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
}

Vector3 Quaternion::Rotate(Vector3 v) const {
  Quaternion p{v.x, v.y, v.z, 0};
  Quaternion inv{-x, -y, -z, w};
  Quaternion r = (*this) * p * inv;
  return {r.x, r.y, r.z};
}

}  // namespace engine
