/*
 * Formats doubles and builds, combines and applies rotation quaternions. The Euler conversions and
 * the product work in float and do not normalise their result. The builders that take an axis or
 * directions work in double and finish in a shared normalising step, and unusable input gives the
 * identity there instead of NaN components.
 */
#include "engine/core/mathf.h"

#include <charconv>

namespace engine {

std::string FormatNumber(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // to_chars writes no terminator, so the returned end pointer sets the length.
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
  // The rightmost factor acts on a vector first. EulerAngles inverts exactly this order, so the
  // two must change together.
  return qy * qx * qz;
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler() for the y-x-z order.
  float sinx = 2.0f * (w * x - y * z);
  // Rounding can push the sine just past 1, where asin would return NaN.
  sinx = std::fmax(-1.0f, std::fmin(1.0f, sinx));
  float ax = std::asin(sinx);
  float ay = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
  float az = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  auto norm = [](float d) {
    // fmod keeps the sign of its argument, so a negative remainder needs a full turn added: -90
    // becomes 270.
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
  };
  return {norm(ax / kDeg2Rad), norm(ay / kDeg2Rad), norm(az / kDeg2Rad)};
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
  return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
          w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
}

// The conjugate equals the inverse only at unit length; a quaternion of length 2 would also scale
// the vector by 4.
Vector3 Quaternion::Rotate(Vector3 v) const {
  Quaternion p{v.x, v.y, v.z, 0};
  Quaternion inv{-x, -y, -z, w};
  Quaternion r = (*this) * p * inv;
  return {r.x, r.y, r.z};
}

/* ROTATIONS BETWEEN DIRECTIONS */

namespace {
// Computed in double: the opposite and parallel tests below compare with
// tiny thresholds that float rounding would blur.
struct D3 {
  double x, y, z;
};
D3 ToD(Vector3 v) { return {v.x, v.y, v.z}; }
double DotD(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 CrossD(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Unit vector, or false for a zero or non-finite one.
bool NormalizeD(D3& v) {
  double m = std::sqrt(DotD(v, v));
  // Written as a negated comparison so that NaN fails as well; `v` is then left as it was.
  if (!(m > 1e-15) || !std::isfinite(m)) return false;
  v = {v.x / m, v.y / m, v.z / m};
  return true;
}
Quaternion FromD(double x, double y, double z, double w) {
  double m = std::sqrt(x * x + y * y + z * z + w * w);
  if (!(m > 0) || !std::isfinite(m)) return {};
  return {static_cast<float>(x / m), static_cast<float>(y / m), static_cast<float>(z / m),
          static_cast<float>(w / m)};
}
}  // namespace

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  D3 a = ToD(axis);
  if (!NormalizeD(a)) return {};
  // Degrees to half the angle in radians: 90 gives pi / 4, so sine and cosine are both about
  // 0.7071.
  double half = static_cast<double>(deg) * 3.14159265358979323846 / 360.0;
  double s = std::sin(half);
  return FromD(a.x * s, a.y * s, a.z * s, std::cos(half));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  D3 a = ToD(from), b = ToD(to);
  if (!NormalizeD(a) || !NormalizeD(b)) return {};
  double d = DotD(a, b);
  // For opposite vectors the cross product and 1 + d both approach zero and leave no axis to
  // normalise, so a perpendicular one is chosen. A w of 0 means a half turn.
  if (d < -1.0 + 1e-12) {
    D3 axis = CrossD(a, {0, 0, 1});
    if (!NormalizeD(axis)) {
      axis = CrossD(a, {0, 1, 0});
      NormalizeD(axis);
    }
    return FromD(axis.x, axis.y, axis.z, 0);
  }
  D3 c = CrossD(a, b);
  // Cross product and 1 + d are sin t and 1 + cos t, which stand in the ratio of the half angle's
  // sine and cosine. Perpendicular vectors give 1 and 1, normalised to 0.7071 each: a 90 degree
  // turn.
  return FromD(c.x, c.y, c.z, 1.0 + d);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  D3 f = ToD(forward);
  if (!NormalizeD(f)) return {};
  D3 r = CrossD(ToD(upwards), f);
  if (!NormalizeD(r)) return FromToRotation({0, 0, 1}, forward);
  // Already unit length, since `f` and `r` are perpendicular unit vectors.
  D3 u = CrossD(f, r);
  // The matrix whose columns are r, u, f, as a quaternion.
  double m00 = r.x, m10 = r.y, m20 = r.z, m01 = u.x, m11 = u.y, m21 = u.z, m02 = f.x, m12 = f.y, m22 = f.z;
  double trace = m00 + m11 + m22;
  // Each branch takes the root for a component that is large enough to divide by. No turn has
  // trace 3, so s = 4 and w = 1; a half turn about y has trace -1 and reaches the m11 branch,
  // where s = 4 and y = 1.
  if (trace > 0) {
    double s = std::sqrt(trace + 1.0) * 2;
    return FromD((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s);
  }
  if (m00 > m11 && m00 > m22) {
    double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
    return FromD(0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
  }
  if (m11 > m22) {
    double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
    return FromD((m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s);
  }
  double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
  return FromD((m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s);
}

}  // namespace engine
