// Penner's easing equations. Arithmetic stays in float so the values match
// what the script computed before; trigonometry, powers and roots are taken
// in double and rounded to float, and the bounce bounds compare in double.
#include "src/shell/tween.h"

#include <cmath>

namespace Utils {
namespace {

// The angles are built in float and only then widened, so Cos(kHalfPi) is about -4.4e-8 and not 0,
// and EaseInSine can end a rounding step away from b + c.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Asin(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
float Sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }
float Pow(float x, float y) {
  return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}

// Shared guards of the elastic curves: fills the period, amplitude and phase.
void ElasticParams(float c, float d, float& a, float& p, float& s) {
  // A period of exactly 0 means the default, 0.3 of the duration: d = 2 gives 0.6. The references
  // point at the curve's own parameter copies, so its formula goes on with the filled values.
  if (p == 0.0f) p = d * 0.3f;
  // An amplitude below the size of the change would put c / a outside -1 to 1, where Asin yields
  // NaN. It is raised to c, sign included, with a phase of a quarter period: c = 10 and a = 5 give
  // a = 10 and s = p / 4. A negative amplitude takes this branch too.
  if (a == 0.0f || a < std::fabs(c)) {
    a = c;
    s = p / 4.0f;
  } else {
    // This phase makes the sine equal -c / a at time 0. With c = 10 and a = 20, Asin(0.5) gives s
    // = p / 12, and a times the sine is -10, which cancels the c that EaseOutElastic adds.
    s = p / kTwoPi * Asin(c / a);
  }
}

// Indexed by the numeric value of TweenFunction, so the order must follow the enum; a name out of
// place would mislabel the errors thrown by NotFound.
const char* const kNames[] = {
    "Linear",           "EaseInQuad",  "EaseOutQuad",  "EaseInOutQuad",  "EaseInCubic",   "EaseOutCubic",
    "EaseInOutCubic",   "EaseInQuart", "EaseOutQuart", "EaseInOutQuart", "EaseInQuint",   "EaseOutQuint",
    "EaseInOutQuint",   "EaseInSine",  "EaseOutSine",  "EaseInOutSine",  "EaseInExpo",    "EaseOutExpo",
    "EaseInOutExpo",    "EaseInCirc",  "EaseOutCirc",  "EaseInOutCirc",  "EaseInElastic", "EaseOutElastic",
    "EaseInOutElastic", "EaseInBack",  "EaseOutBack",  "EaseInOutBack",  "EaseInBounce",  "EaseOutBounce",
    "EaseInOutBounce",
};
constexpr int kCount = static_cast<int>(sizeof kNames / sizeof kNames[0]);

// Being noreturn, it lets the Eval forms end on this call without a return value.
[[noreturn]] void NotFound(TweenFunction tf) {
  throw TweenError("Not found tween function. -> " + TweenFunctionName(tf));
}

}  // namespace

// The enum can carry any int32_t, for instance one cast from a number, so both ends of the table
// are checked: 30 gives "EaseInOutBounce", 31 gives "31".
std::string TweenFunctionName(TweenFunction tf) {
  int v = static_cast<int>(tf);
  if (v >= 0 && v < kCount) return kNames[v];
  return std::to_string(v);
}

// With b = 10, c = 20, d = 2 and t = 0.5 this gives 15. None of the curves clamps t, so a time
// past d runs beyond the end here, and d must not be 0.
float Tween::Linear(float t, float b, float c, float d) { return c * t / d + b; }

float Tween::EaseInQuad(float t, float b, float c, float d) {
  float u = t / d;
  return c * u * u + b;
}
float Tween::EaseOutQuad(float t, float b, float c, float d) {
  float u = t / d;
  // Equals 1 - (1 - u)^2 scaled by c, the mirror of EaseInQuad: halfway gives 0.75c where the
  // other gives 0.25c.
  return -c * u * (u - 2.0f) + b;
}
float Tween::EaseInOutQuad(float t, float b, float c, float d) {
  // Dividing by half the duration makes h run from 0 to 2, so h < 1 is the first half. The other
  // in-out curves that use h split the time the same way.
  float h = t / (d * 0.5f);
  if (h < 1.0f) return c / 2.0f * h * h + b;
  float h1 = h - 1.0f;
  // Continues from c / 2 at h1 = 0 to c at h1 = 1; h = 1.5 gives 0.875c.
  return -c / 2.0f * (h1 * (h1 - 2.0f) - 1.0f) + b;
}

float Tween::EaseInCubic(float t, float b, float c, float d) {
  float u = t / d;
  return c * u * u * u + b;
}
float Tween::EaseOutCubic(float t, float b, float c, float d) {
  // Shifted to run from -1 to 0, so the cube climbs from -1 to 0 and adding 1 gives the eased
  // fraction: halfway, -0.125 + 1 = 0.875.
  float u = t / d - 1.0f;
  return c * (u * u * u + 1.0f) + b;
}
float Tween::EaseInOutCubic(float t, float b, float c, float d) {
  float h = t / (d * 0.5f);
  if (h < 1.0f) return c / 2.0f * h * h * h + b;
  float h2 = h - 2.0f;
  // h2 goes from -1 to 0, so the bracket goes from 1 to 2 and the result from c / 2 to c, joining
  // the first half without a jump.
  return c / 2.0f * (h2 * h2 * h2 + 2.0f) + b;
}

float Tween::EaseInQuart(float t, float b, float c, float d) {
  float u = t / d;
  return c * u * u * u * u + b;
}
float Tween::EaseOutQuart(float t, float b, float c, float d) {
  float u = t / d - 1.0f;
  // An even power of the negative u is positive, hence the flipped sign compared with
  // EaseOutCubic: halfway, -(0.0625 - 1) = 0.9375.
  return -c * (u * u * u * u - 1.0f) + b;
}
float Tween::EaseInOutQuart(float t, float b, float c, float d) {
  float h = t / (d * 0.5f);
  if (h < 1.0f) return c / 2.0f * h * h * h * h + b;
  float h2 = h - 2.0f;
  // The same sign flip as in EaseOutQuart: the bracket runs from -1 to -2, giving c / 2 to c.
  return -c / 2.0f * (h2 * h2 * h2 * h2 - 2.0f) + b;
}

float Tween::EaseInQuint(float t, float b, float c, float d) {
  float u = t / d;
  return c * u * u * u * u * u + b;
}
float Tween::EaseOutQuint(float t, float b, float c, float d) {
  float u = t / d - 1.0f;
  // The fifth power keeps the sign of u, so this has the form of EaseOutCubic; halfway gives
  // 0.96875c.
  return c * (u * u * u * u * u + 1.0f) + b;
}
float Tween::EaseInOutQuint(float t, float b, float c, float d) {
  float h = t / (d * 0.5f);
  if (h < 1.0f) return c / 2.0f * h * h * h * h * h + b;
  float h2 = h - 2.0f;
  return c / 2.0f * (h2 * h2 * h2 * h2 * h2 + 2.0f) + b;
}

float Tween::EaseInSine(float t, float b, float c, float d) { return c - c * Cos(t / d * kHalfPi) + b; }
float Tween::EaseOutSine(float t, float b, float c, float d) { return c * Sin(t / d * kHalfPi) + b; }
float Tween::EaseInOutSine(float t, float b, float c, float d) {
  // The cosine falls from 1 to -1 over the duration, so the factor rises from 0 to 1; a quarter of
  // the way in gives about 0.146c.
  return -c / 2.0f * (Cos(t * kPi / d) - 1.0f) + b;
}

float Tween::EaseInExpo(float t, float b, float c, float d) {
  // The power never reaches 0: at t = 0 it would still add c / 1024, so the exact start is
  // returned instead.
  if (t == 0.0f) return b;
  return c * Pow(2.0f, 10.0f * (t / d - 1.0f)) + b;
}
float Tween::EaseOutExpo(float t, float b, float c, float d) {
  // The formula would stop at c * 1023 / 1024, so the exact end is returned when t equals d.
  if (t == d) return b + c;
  return c * (1.0f - Pow(2.0f, -10.0f * t / d)) + b;
}
float Tween::EaseInOutExpo(float t, float b, float c, float d) {
  if (t == 0.0f) return b;
  if (t == d) return b + c;
  float h = t / (d * 0.5f);
  // Both halves give c / 2 at h = 1, where the power is 1. Without the two tests above, the curve
  // would start and end c / 2048 off.
  if (h < 1.0f) return c / 2.0f * Pow(2.0f, 10.0f * (h - 1.0f)) + b;
  return c / 2.0f * (2.0f - Pow(2.0f, -10.0f * (h - 1.0f))) + b;
}

float Tween::EaseInCirc(float t, float b, float c, float d) {
  float u = t / d;
  // A quarter circle: u = 0.6 gives 1 - 0.8 = 0.2 of c. For t past d the root's argument turns
  // negative and the result is NaN, so callers must keep t within 0 to d.
  return -c * (Sqrt(1.0f - u * u) - 1.0f) + b;
}
float Tween::EaseOutCirc(float t, float b, float c, float d) {
  float u = t / d - 1.0f;
  return c * Sqrt(1.0f - u * u) + b;
}
float Tween::EaseInOutCirc(float t, float b, float c, float d) {
  float h = t / (d * 0.5f);
  if (h < 1.0f) return -c / 2.0f * (Sqrt(1.0f - h * h) - 1.0f) + b;
  float h2 = h - 2.0f;
  // h2 runs from -1 to 0: at t = 0.7d it is -0.6, the root is 0.8 and the result 0.9c, mirroring
  // 0.1c at t = 0.3d.
  return c / 2.0f * (Sqrt(1.0f - h2 * h2) + 1.0f) + b;
}

float Tween::EaseInElastic(float t, float b, float c, float d, float a, float p) {
  if (t == 0.0f) return b;
  float u = t / d;
  // The ends are returned exactly because the wave is still scaled by 2^-10 at t = 0, and rounding
  // in the sine could miss b + c at the end.
  if (u == 1.0f) return b + c;
  float s;
  // Both branches of ElasticParams assign s, so it is set before use; a and p may be replaced here
  // as well.
  ElasticParams(c, d, a, p, s);
  float u1 = u - 1.0f;
  return -(a * Pow(2.0f, 10.0f * u1) * Sin((u1 * d - s) * kTwoPi / p)) + b;
}
float Tween::EaseOutElastic(float t, float b, float c, float d, float a, float p) {
  if (t == 0.0f) return b;
  float u = t / d;
  if (u == 1.0f) return b + c;
  float s;
  ElasticParams(c, d, a, p, s);
  // The swing around b + c shrinks as u grows, down to 1 / 1024 of the amplitude near the end,
  // where the test above takes over.
  return a * Pow(2.0f, -10.0f * u) * Sin((u * d - s) * kTwoPi / p) + c + b;
}
// In over the first half of d, out over the second; the halves meet at b + c/2.
float Tween::EaseInOutElastic(float t, float b, float c, float d, float a, float p) {
  if (t == 0.0f) return b;
  if (t == d) return b + c;
  float s;
  ElasticParams(c, d, a, p, s);
  // h1 runs from -1 to 1 with 0 at the middle. There the phase makes the wave -c / a, so both
  // branches give c / 2.
  float h1 = t / (d * 0.5f) - 1.0f;
  float wave = Sin((h1 * d - s) * kTwoPi / p);
  if (h1 < 0.0f) return -0.5f * (a * Pow(2.0f, 10.0f * h1) * wave) + b;
  return a * Pow(2.0f, -10.0f * h1) * wave * 0.5f + c + b;
}

float Tween::EaseInBack(float t, float b, float c, float d, float s) {
  float u = t / d;
  // The bracket is negative while u < s / (s + 1), so the value first moves away from the target.
  // With s = 1.70158 that lasts until u is about 0.63 and reaches about -0.1c.
  return c * u * u * ((s + 1.0f) * u - s) + b;
}
float Tween::EaseOutBack(float t, float b, float c, float d, float s) {
  float u = t / d - 1.0f;
  // The mirror of EaseInBack: it passes the target by about 0.1c with the default s, then settles
  // on b + c.
  return c * (u * u * ((s + 1.0f) * u + s) + 1.0f) + b;
}
float Tween::EaseInOutBack(float t, float b, float c, float d, float s) {
  float h = t / (d * 0.5f);
  // Each half is scaled by c / 2, which would halve the overshoot too. The larger factor makes up
  // for it: 1.70158 becomes about 2.595, and the dip stays near 0.1c.
  float s2 = s * 1.525f;
  if (h < 1.0f) return c / 2.0f * (h * h * ((s2 + 1.0f) * h - s2)) + b;
  float h2 = h - 2.0f;
  return c / 2.0f * (h2 * h2 * ((s2 + 1.0f) * h2 + s2) + 2.0f) + b;
}

float Tween::EaseInBounce(float t, float b, float c, float d) {
  // EaseOutBounce played backwards and turned upside down. It gets a start of 0 so that b is added
  // only once.
  return c - EaseOutBounce(d - t, 0.0f, c, d) + b;
}
float Tween::EaseOutBounce(float t, float b, float c, float d) {
  float u = t / d;
  // The arc is chosen by the unshifted fraction; u itself is moved only inside the branch that
  // returns.
  double ud = u;
  // The first arc reaches c at u = 1 / 2.75, since 7.5625 is 2.75 squared.
  if (ud < 1.0 / 2.75) return c * (7.5625f * u * u) + b;
  if (ud < 2.0 / 2.75) {
    // Centres the parabola on the middle of its arc, where the value drops to 0.75c; at both edges
    // it is 0.25 + 0.75, so the arcs join at c. The next two work alike with lows of 0.9375c and
    // 0.984375c.
    u -= 1.5f / 2.75f;
    return c * (7.5625f * u * u + 0.75f) + b;
  }
  if (ud < 2.5 / 2.75) {
    u -= 2.25f / 2.75f;
    return c * (7.5625f * u * u + 0.9375f) + b;
  }
  u -= 2.625f / 2.75f;
  return c * (7.5625f * u * u + 0.984375f) + b;
}
float Tween::EaseInOutBounce(float t, float b, float c, float d) {
  // Each half plays a whole bounce at double speed and half height: t = d / 4 gives (1 - 0.765625)
  // / 2, about 0.117 of c.
  if (t < d * 0.5f) return (c - EaseOutBounce(d - t * 2.0f, 0.0f, c, d)) * 0.5f + b;
  return EaseOutBounce(t * 2.0f - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
}

float Tween::Eval(TweenFunction tf, float t, float b, float tv, float d) {
  // The curves take a change, not a target; it may be negative, so b = 100 and tv = 40 ease
  // downwards with c = -60.
  float c = tv - b;
  switch (tf) {
    case TweenFunction::Linear:
      return Linear(t, b, c, d);
    case TweenFunction::EaseInQuad:
      return EaseInQuad(t, b, c, d);
    case TweenFunction::EaseOutQuad:
      return EaseOutQuad(t, b, c, d);
    case TweenFunction::EaseInOutQuad:
      return EaseInOutQuad(t, b, c, d);
    case TweenFunction::EaseInCubic:
      return EaseInCubic(t, b, c, d);
    case TweenFunction::EaseOutCubic:
      return EaseOutCubic(t, b, c, d);
    case TweenFunction::EaseInOutCubic:
      return EaseInOutCubic(t, b, c, d);
    case TweenFunction::EaseInQuart:
      return EaseInQuart(t, b, c, d);
    case TweenFunction::EaseOutQuart:
      return EaseOutQuart(t, b, c, d);
    case TweenFunction::EaseInOutQuart:
      return EaseInOutQuart(t, b, c, d);
    case TweenFunction::EaseInQuint:
      return EaseInQuint(t, b, c, d);
    case TweenFunction::EaseOutQuint:
      return EaseOutQuint(t, b, c, d);
    case TweenFunction::EaseInOutQuint:
      return EaseInOutQuint(t, b, c, d);
    case TweenFunction::EaseInSine:
      return EaseInSine(t, b, c, d);
    case TweenFunction::EaseOutSine:
      return EaseOutSine(t, b, c, d);
    case TweenFunction::EaseInOutSine:
      return EaseInOutSine(t, b, c, d);
    case TweenFunction::EaseInExpo:
      return EaseInExpo(t, b, c, d);
    case TweenFunction::EaseOutExpo:
      return EaseOutExpo(t, b, c, d);
    case TweenFunction::EaseInOutExpo:
      return EaseInOutExpo(t, b, c, d);
    case TweenFunction::EaseInCirc:
      return EaseInCirc(t, b, c, d);
    case TweenFunction::EaseOutCirc:
      return EaseOutCirc(t, b, c, d);
    case TweenFunction::EaseInOutCirc:
      return EaseInOutCirc(t, b, c, d);
    case TweenFunction::EaseInElastic:
      // The zeros make ElasticParams choose an amplitude of c and a period of 0.3d.
      return EaseInElastic(t, b, c, d, 0.0f, 0.0f);
    case TweenFunction::EaseOutElastic:
      return EaseOutElastic(t, b, c, d, 0.0f, 0.0f);
    case TweenFunction::EaseInOutElastic:
      return EaseInOutElastic(t, b, c, d, 0.0f, 0.0f);
    case TweenFunction::EaseInBack:
      return EaseInBack(t, b, c, d, kDefaultOvershoot);
    case TweenFunction::EaseOutBack:
      return EaseOutBack(t, b, c, d, kDefaultOvershoot);
    case TweenFunction::EaseInOutBack:
      return EaseInOutBack(t, b, c, d, kDefaultOvershoot);
    case TweenFunction::EaseInBounce:
      return EaseInBounce(t, b, c, d);
    case TweenFunction::EaseOutBounce:
      return EaseOutBounce(t, b, c, d);
    case TweenFunction::EaseInOutBounce:
      return EaseInOutBounce(t, b, c, d);
  }
  // Reached only by a value that is no enum member, since each member returns above. A new member
  // needs its own case here.
  NotFound(tf);
}

float Tween::Eval(TweenFunction tf, float t, float b, float tv, float d, float a, float p) {
  float c = tv - b;
  switch (tf) {
    case TweenFunction::EaseInElastic:
      return EaseInElastic(t, b, c, d, a, p);
    case TweenFunction::EaseOutElastic:
      return EaseOutElastic(t, b, c, d, a, p);
    case TweenFunction::EaseInOutElastic:
      return EaseInOutElastic(t, b, c, d, a, p);
    // Curves without an amplitude and period are refused rather than run with the extra arguments
    // ignored; Linear throws here.
    default:
      NotFound(tf);
  }
}

float Tween::Eval(TweenFunction tf, float t, float b, float tv, float d, float s) {
  float c = tv - b;
  switch (tf) {
    case TweenFunction::EaseInBack:
      return EaseInBack(t, b, c, d, s);
    case TweenFunction::EaseOutBack:
      return EaseOutBack(t, b, c, d, s);
    case TweenFunction::EaseInOutBack:
      return EaseInOutBack(t, b, c, d, s);
    default:
      NotFound(tf);
  }
}

// Each component is eased on its own with its own change.
engine::Vector3 Tween::Eval(TweenFunction tf, float t, engine::Vector3 b, engine::Vector3 tv, float d) {
  return {Eval(tf, t, b.x, tv.x, d), Eval(tf, t, b.y, tv.y, d), Eval(tf, t, b.z, tv.z, d)};
}
engine::Vector3 Tween::Eval(TweenFunction tf, float t, engine::Vector3 b, engine::Vector3 tv, float d,
                            float a, float p) {
  // The one amplitude is checked against each component's own change: with a = 10 and changes of
  // 20 and 5, the first uses 20 and the second keeps 10.
  return {Eval(tf, t, b.x, tv.x, d, a, p), Eval(tf, t, b.y, tv.y, d, a, p), Eval(tf, t, b.z, tv.z, d, a, p)};
}
engine::Vector3 Tween::Eval(TweenFunction tf, float t, engine::Vector3 b, engine::Vector3 tv, float d,
                            float s) {
  // The overshoot scales with each component's change, so a component whose start equals its
  // target stays put.
  return {Eval(tf, t, b.x, tv.x, d, s), Eval(tf, t, b.y, tv.y, d, s), Eval(tf, t, b.z, tv.z, d, s)};
}
engine::Vector2 Tween::Eval(TweenFunction tf, float t, engine::Vector2 b, engine::Vector2 tv, float d) {
  return {Eval(tf, t, b.x, tv.x, d), Eval(tf, t, b.y, tv.y, d)};
}
engine::Vector2 Tween::Eval(TweenFunction tf, float t, engine::Vector2 b, engine::Vector2 tv, float d,
                            float a, float p) {
  return {Eval(tf, t, b.x, tv.x, d, a, p), Eval(tf, t, b.y, tv.y, d, a, p)};
}
engine::Vector2 Tween::Eval(TweenFunction tf, float t, engine::Vector2 b, engine::Vector2 tv, float d,
                            float s) {
  return {Eval(tf, t, b.x, tv.x, d, s), Eval(tf, t, b.y, tv.y, d, s)};
}

}  // namespace Utils
