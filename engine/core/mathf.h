// Small value types of the engine (vectors, colour, rotation) and the
// float-to-integer conversions every caller must use instead of a raw cast
// (a NaN or out-of-range float cast to an int is undefined behaviour).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace engine {

/* CONVERSIONS */

/// Truncates toward zero; NaN gives 0, out-of-range values saturate.
inline int32_t SaturatingToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
inline int64_t SaturatingToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

/// Shortest text that reads back as the same double ("1.5", "1E+20" style
/// is not used: plain shortest form).
std::string FormatNumber(double v);

/* VALUE TYPES */

struct Vector2 {
  float x = 0, y = 0;
  friend bool operator==(const Vector2&, const Vector2&) = default;
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vector3&, const Vector3&) = default;
  Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vector2Int {
  int x = 0, y = 0;
  friend bool operator==(const Vector2Int&, const Vector2Int&) = default;
};

/// RGBA colour, components 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

/// One key of an animation curve.
struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(const Quaternion&, const Quaternion&) = default;

  static Quaternion Identity() { return {}; }
  /// Rotation from Euler angles in degrees (z, then x, then y).
  static Quaternion Euler(Vector3 deg);
  Vector3 EulerAngles() const;
  Quaternion operator*(const Quaternion& q) const;
  Vector3 Rotate(Vector3 v) const;

  /* ROTATIONS BETWEEN DIRECTIONS */

  /// The rotation by `deg` degrees about `axis` (identity for a zero axis).
  static Quaternion AngleAxis(float deg, Vector3 axis);
  /// The shortest rotation that turns `from` onto `to`. Opposite vectors
  /// turn 180 degrees about from x +z, or about from x +y when that is zero;
  /// a zero vector gives the identity.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  /// The rotation whose +z looks along `forward` and whose +y is as close to
  /// `upwards` as possible. A zero forward gives the identity; an up axis
  /// parallel to forward (or zero) gives the from-to rotation of +z.
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = {0, 1, 0});
};

}  // namespace engine
