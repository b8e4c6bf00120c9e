// Game-logic maths for the script: angles, squared distances, hit and
// critical rolls, point-in-shape tests and rotation. Arguments and results are
// 32-bit floats; trigonometry runs in double and is rounded to float.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/mathf.h"

/// The engine's random source. Tests install their own to fix the rolls.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  /// Uniform float in [min, max], both ends included.
  virtual float Range(float min, float max) = 0;
  /// Uniform integer in [min, max); min when max <= min.
  virtual int32_t Range(int32_t min, int32_t max) = 0;
};

class MathUtils {
 public:
  /* RANDOM SOURCE (main thread) */

  /// The source every roll draws from; a seeded Mersenne twister by default.
  static RandomSource& Random();
  /// Installs a source; nullptr restores the default one.
  static void SetRandomSource(std::shared_ptr<RandomSource> source);

  /* ANGLES AND DISTANCES */

  /// Radians to degrees.
  static float getAngle(float radian);
  /// Degrees to radians.
  static float getRadian(float angle);
  /// Direction from point 1 to point 2 in radians, -pi to pi.
  static float getRadian2(float p1X, float p1Y, float p2X, float p2Y);
  /// Direction from point 1 to point 2 in degrees.
  static float getAngle2(float x1, float y1, float x2, float y2);
  /// Squared distance (no square root is taken).
  static float getDistance(float p1X, float p1Y, float p2X, float p2Y);
  /// Squared distance between two vectors.
  static float getDistanceByObject(engine::Vector2 s, engine::Vector2 t);

  /* ROLLS */

  /// Uniform float in [from, end].
  static float random(float from, float end);
  /// Hit roll: r in 0..9999 hits when r <= rate (ten-thousandths).
  static bool scoreAHit(float rate);
  /// Multiplier at the first cumulative rate above the roll, else 1.
  /// Throws std::out_of_range when critMulArr is shorter than the index found.
  static float roundTableCrit(const std::vector<float>& rateArr, const std::vector<float>& critMulArr);
  /// A uniformly chosen element; std::out_of_range for an empty list.
  template <typename T>
  static T randomArray(const std::vector<T>& arr) {
    int32_t i = Random().Range(0, static_cast<int32_t>(arr.size()));
    return arr.at(static_cast<size_t>(i));
  }

  /* CONVERSIONS AND SHAPES */

  /// Floor to int; NaN gives 0 and values outside the int range saturate.
  static int32_t toInteger(float value);
  /// { -speed sin(angle), -speed cos(angle) }, angle in radians.
  static std::vector<float> AngleToXYSpeed(float angle, float speed);
  /// The point turned about the origin by rotation degrees.
  static std::vector<float> rotationPoint(float x, float y, float rotation);
  /// Strictly inside a rectangle centred on (centerX, centerY) turned by rotation degrees.
  static bool inRect(float x, float y, float width, float height, float rotation, float centerX,
                     float centerY);
  /// Inside the triangle or on its edges; a degenerate triangle holds no point.
  static bool inTriangle(float x, float y, float x1, float y1, float x2, float y2, float x3, float y3);
  /// Within distance r of the centre, edge included.
  static bool inCircle(float x, float y, float centerX, float centerY, float r);
};
