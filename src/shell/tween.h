// Easing equations (t elapsed, b start, c change, d duration), all in float
// as the script expects, plus `Eval` that picks a curve by `TweenFunction`
// and eases from a start value to a target value.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/core/mathf.h"

namespace Utils {

enum class TweenFunction : int32_t {
  Linear = 0,
  EaseInQuad = 1,
  EaseOutQuad = 2,
  EaseInOutQuad = 3,
  EaseInCubic = 4,
  EaseOutCubic = 5,
  EaseInOutCubic = 6,
  EaseInQuart = 7,
  EaseOutQuart = 8,
  EaseInOutQuart = 9,
  EaseInQuint = 10,
  EaseOutQuint = 11,
  EaseInOutQuint = 12,
  EaseInSine = 13,
  EaseOutSine = 14,
  EaseInOutSine = 15,
  EaseInExpo = 16,
  EaseOutExpo = 17,
  EaseInOutExpo = 18,
  EaseInCirc = 19,
  EaseOutCirc = 20,
  EaseInOutCirc = 21,
  EaseInElastic = 22,
  EaseOutElastic = 23,
  EaseInOutElastic = 24,
  EaseInBack = 25,
  EaseOutBack = 26,
  EaseInOutBack = 27,
  EaseInBounce = 28,
  EaseOutBounce = 29,
  EaseInOutBounce = 30,
};

/// Name of a member, or its decimal number when the value has none.
std::string TweenFunctionName(TweenFunction tf);

/// Raised by `Eval` for a curve its form does not accept.
class TweenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Tween {
 public:
  /// Overshoot of the back curves used by the plain `Eval` form.
  static constexpr float kDefaultOvershoot = 1.70158f;

  /* CURVES: (t, b, c, d) */
  static float Linear(float t, float b, float c, float d);
  static float EaseInQuad(float t, float b, float c, float d);
  static float EaseOutQuad(float t, float b, float c, float d);
  static float EaseInOutQuad(float t, float b, float c, float d);
  static float EaseInCubic(float t, float b, float c, float d);
  static float EaseOutCubic(float t, float b, float c, float d);
  static float EaseInOutCubic(float t, float b, float c, float d);
  static float EaseInQuart(float t, float b, float c, float d);
  static float EaseOutQuart(float t, float b, float c, float d);
  static float EaseInOutQuart(float t, float b, float c, float d);
  static float EaseInQuint(float t, float b, float c, float d);
  static float EaseOutQuint(float t, float b, float c, float d);
  static float EaseInOutQuint(float t, float b, float c, float d);
  static float EaseInSine(float t, float b, float c, float d);
  static float EaseOutSine(float t, float b, float c, float d);
  static float EaseInOutSine(float t, float b, float c, float d);
  static float EaseInExpo(float t, float b, float c, float d);
  static float EaseOutExpo(float t, float b, float c, float d);
  static float EaseInOutExpo(float t, float b, float c, float d);
  static float EaseInCirc(float t, float b, float c, float d);
  static float EaseOutCirc(float t, float b, float c, float d);
  static float EaseInOutCirc(float t, float b, float c, float d);
  static float EaseInBounce(float t, float b, float c, float d);
  static float EaseOutBounce(float t, float b, float c, float d);
  static float EaseInOutBounce(float t, float b, float c, float d);

  /* CURVES: elastic (t, b, c, d, amplitude a, period p); a or p of 0 picks the default */
  static float EaseInElastic(float t, float b, float c, float d, float a, float p);
  static float EaseOutElastic(float t, float b, float c, float d, float a, float p);
  static float EaseInOutElastic(float t, float b, float c, float d, float a, float p);

  /* CURVES: back (t, b, c, d, overshoot s) */
  static float EaseInBack(float t, float b, float c, float d, float s);
  static float EaseOutBack(float t, float b, float c, float d, float s);
  static float EaseInOutBack(float t, float b, float c, float d, float s);

  /* EVAL: start b, target tv; the change is tv - b */

  /// Any curve; elastic with a = p = 0, back with s = 1.70158.
  static float Eval(TweenFunction tf, float t, float b, float tv, float d);
  /// Elastic curves only.
  static float Eval(TweenFunction tf, float t, float b, float tv, float d, float a, float p);
  /// Back curves only.
  static float Eval(TweenFunction tf, float t, float b, float tv, float d, float s);

  /// The same three forms per component of 3D and 2D vectors.
  static engine::Vector3 Eval(TweenFunction tf, float t, engine::Vector3 b, engine::Vector3 tv, float d);
  static engine::Vector3 Eval(TweenFunction tf, float t, engine::Vector3 b, engine::Vector3 tv, float d,
                              float a, float p);
  static engine::Vector3 Eval(TweenFunction tf, float t, engine::Vector3 b, engine::Vector3 tv, float d,
                              float s);
  static engine::Vector2 Eval(TweenFunction tf, float t, engine::Vector2 b, engine::Vector2 tv, float d);
  static engine::Vector2 Eval(TweenFunction tf, float t, engine::Vector2 b, engine::Vector2 tv, float d,
                              float a, float p);
  static engine::Vector2 Eval(TweenFunction tf, float t, engine::Vector2 b, engine::Vector2 tv, float d,
                              float s);
};

}  // namespace Utils
