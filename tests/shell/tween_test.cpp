/*
 * Checks the easing curves both through Tween::Eval, which picks a curve by its enum value, and
 * through the named functions. Eval takes the start and the target value, whereas the named
 * functions take the start and the change, so equal calls differ in that argument. The tests cover
 * end points, hand-computed values, piece boundaries, default parameters, vector forms and the
 * errors for a curve that does not fit the chosen overload.
 */
#include "src/shell/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using Utils::Tween;
using Utils::TweenError;
using Utils::TweenFunction;

namespace {

// Valid enum values run from 0 to 30; Tf also casts numbers outside that range, which the error
// test needs.
constexpr int kCurves = 31;

TweenFunction Tf(int v) { return static_cast<TweenFunction>(v); }

TEST(TweenTest, EveryCurveStartsAtBAndEndsAtBPlusC) {
  const float b = 3.0f, tv = -5.0f, d = 2.0f;
  for (int v = 0; v < kCurves; ++v) {
    SCOPED_TRACE(Utils::TweenFunctionName(Tf(v)));
    EXPECT_NEAR(Tween::Eval(Tf(v), 0.0f, b, tv, d), b, 1e-5);
    EXPECT_NEAR(Tween::Eval(Tf(v), d, b, tv, d), tv, 1e-5);
  }
}

TEST(TweenTest, ElasticEndsAreExact) {
  for (int v = 22; v <= 24; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(Tween::Eval(Tf(v), 0.0f, 0.1f, 0.7f, 0.3f), 0.1f);
    // Written as start plus change, as the curve computes it, because in float this sum need not
    // equal 0.7f exactly.
    EXPECT_EQ(Tween::Eval(Tf(v), 0.3f, 0.1f, 0.7f, 0.3f), 0.1f + (0.7f - 0.1f));
    EXPECT_EQ(Tween::Eval(Tf(v), 0.3f, 0.1f, 0.7f, 0.3f, 5.0f, 0.1f), 0.1f + (0.7f - 0.1f));
  }
}

TEST(TweenTest, SpotValues) {
  EXPECT_FLOAT_EQ(Tween::Eval(TweenFunction::Linear, 0.5f, 10.0f, 20.0f, 1.0f), 15.0f);
  // Second bounce piece: 7.5625 * (0.5 - 0.54545456)^2 + 0.75.
  EXPECT_NEAR(Tween::EaseOutBounce(0.5f, 0.0f, 1.0f, 1.0f), 0.765625f, 1e-6);
  // With the default overshoot 1.70158: 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975, below the
  // start value.
  EXPECT_NEAR(Tween::Eval(TweenFunction::EaseInBack, 0.5f, 0.0f, 1.0f, 1.0f), -0.0876975f, 1e-6);
  EXPECT_FLOAT_EQ(Tween::EaseInQuad(0.5f, 0.0f, 8.0f, 1.0f), 2.0f);
  EXPECT_FLOAT_EQ(Tween::EaseOutQuad(0.5f, 0.0f, 8.0f, 1.0f), 6.0f);
  // Time doubles to 0.5 in the first half, and half the change is 4, so 4 * 0.5^3 = 0.5.
  EXPECT_FLOAT_EQ(Tween::EaseInOutCubic(0.25f, 0.0f, 8.0f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(Tween::EaseInOutSine(0.5f, 0.0f, 8.0f, 1.0f), 4.0f);
  // 2^(10 * (0.5 - 1)) = 2^-5 = 1/32.
  EXPECT_FLOAT_EQ(Tween::EaseInExpo(0.5f, 0.0f, 1.0f, 1.0f), 1.0f / 32.0f);
  // The in-out back curve scales the overshoot by 1.525.
  EXPECT_EQ(Tween::Eval(TweenFunction::EaseInOutBack, 0.3f, 1.0f, 4.0f, 1.0f),
            Tween::EaseInOutBack(0.3f, 1.0f, 3.0f, 1.0f, 1.70158f));
  // h is the time over half the duration, 0.3 / 0.5, and s2 is 1.70158 * 1.525.
  float h = 0.6f, s2 = 2.5949094f;
  EXPECT_NEAR(Tween::EaseInOutBack(0.3f, 0.0f, 1.0f, 1.0f, 1.70158f), 0.5f * h * h * ((s2 + 1.0f) * h - s2),
              1e-6);
}

TEST(TweenTest, BounceTakesTheNextPieceAtEachBound) {
  // 4/11 in float lies just past 1/2.75, so it takes the second piece.
  float d = 11.0f, t = 4.0f;
  float u = t / d;
  ASSERT_GT(static_cast<double>(u), 1.0 / 2.75);
  // Both pieces meet at about 1 here, so a tolerance could not show which one was taken. The
  // expression repeats the curve's float steps for an exact comparison.
  float second = 1.0f * (7.5625f * (u - 0.54545456f) * (u - 0.54545456f) + 0.75f) + 0.0f;
  EXPECT_EQ(Tween::EaseOutBounce(t, 0.0f, 1.0f, d), second);
}

TEST(TweenTest, ElasticDefaultsAndInOutShape) {
  // a below |c| falls back to a = c, p = 0 to d * 0.3.
  EXPECT_EQ(Tween::EaseOutElastic(0.2f, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f),
            Tween::EaseOutElastic(0.2f, 0.0f, 2.0f, 1.0f, 0.0f, 0.3f));
  // The change is 2, so amplitude 0 becomes 2, and period 0 becomes 1 * 0.3.
  EXPECT_EQ(Tween::EaseInElastic(0.7f, 0.0f, 2.0f, 1.0f, 0.0f, 0.0f),
            Tween::EaseInElastic(0.7f, 0.0f, 2.0f, 1.0f, 2.0f, 0.3f));
  // In-out: half-way is b + c/2 from either side, and each half mirrors the
  // in and out curves on a half duration.
  float mid = Tween::EaseInOutElastic(1.0f, 1.0f, 4.0f, 2.0f, 0.0f, 0.0f);
  EXPECT_NEAR(mid, 3.0f, 1e-5);
  EXPECT_NEAR(Tween::EaseInOutElastic(0.999f, 1.0f, 4.0f, 2.0f, 0.0f, 0.0f), 3.0f, 0.05);
  for (float t : {0.2f, 0.5f, 0.8f}) {
    float early = Tween::EaseInOutElastic(t, 0.0f, 1.0f, 2.0f, 0.0f, 0.0f);
    // t and 2 - t lie equally far from the middle of the duration 2, so the two values add up to
    // the whole change, 1.
    float late = Tween::EaseInOutElastic(2.0f - t, 0.0f, 1.0f, 2.0f, 0.0f, 0.0f);
    EXPECT_NEAR(early + late, 1.0f, 1e-5) << t;  // point-symmetric about the middle
    EXPECT_LT(std::fabs(early), 0.5f);
  }
}

// Exact equality holds because a component must go through the same float calculation as the
// scalar form. The z component starts at its target, which covers a change of zero.
TEST(TweenTest, VectorFormsEaseEachComponent) {
  engine::Vector3 b{1, 2, 3}, tv{5, -2, 3};
  for (int v = 0; v < kCurves; ++v) {
    auto r = Tween::Eval(Tf(v), 0.4f, b, tv, 1.5f);
    EXPECT_EQ(r.x, Tween::Eval(Tf(v), 0.4f, b.x, tv.x, 1.5f)) << v;
    EXPECT_EQ(r.y, Tween::Eval(Tf(v), 0.4f, b.y, tv.y, 1.5f)) << v;
    EXPECT_EQ(r.z, Tween::Eval(Tf(v), 0.4f, b.z, tv.z, 1.5f)) << v;
    auto r2 = Tween::Eval(Tf(v), 0.4f, engine::Vector2{1, 2}, engine::Vector2{5, -2}, 1.5f);
    EXPECT_EQ(r2.x, r.x) << v;
    EXPECT_EQ(r2.y, r.y) << v;
  }
  // Two extra numbers are the elastic amplitude and period; one extra number, as below, is the
  // back overshoot.
  auto e = Tween::Eval(TweenFunction::EaseOutElastic, 0.4f, b, tv, 1.5f, 6.0f, 0.5f);
  EXPECT_EQ(e.x, Tween::Eval(TweenFunction::EaseOutElastic, 0.4f, 1.0f, 5.0f, 1.5f, 6.0f, 0.5f));
  auto k = Tween::Eval(TweenFunction::EaseOutBack, 0.4f, engine::Vector2{1, 2}, engine::Vector2{5, -2}, 1.5f,
                       3.0f);
  EXPECT_EQ(k.y, Tween::Eval(TweenFunction::EaseOutBack, 0.4f, 2.0f, -2.0f, 1.5f, 3.0f));
}

std::string EvalError(const std::function<void()>& f) {
  try {
    f();
  } catch (const TweenError& e) {
    return e.what();
  }
  return "(no error)";
}

// An overload with extra parameters accepts only curves that use them: two numbers do not fit a
// cubic curve, nor one an elastic curve. The message gives the name of a known curve and the bare
// number of an unknown one, such as 31, just past the last.
TEST(TweenTest, EvalRejectsMembersOutsideItsForm) {
  struct Case {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { Tween::Eval(Tf(5), 0, 0, 1, 1, 0.0f, 0.0f); }, "Not found tween function. -> EaseOutCubic"},
      {[] { Tween::Eval(Tf(22), 0, 0, 1, 1, 1.0f); }, "Not found tween function. -> EaseInElastic"},
      {[] { Tween::Eval(Tf(31), 0, 0, 1, 1); }, "Not found tween function. -> 31"},
      {[] { Tween::Eval(Tf(-1), 0, 0, 1, 1); }, "Not found tween function. -> -1"},
      {[] { Tween::Eval(Tf(0), 0, engine::Vector2{}, engine::Vector2{}, 1, 1.0f); },
       "Not found tween function. -> Linear"},
      {[] { Tween::Eval(Tf(40), 0, engine::Vector3{}, engine::Vector3{}, 1, 1.0f, 1.0f); },
       "Not found tween function. -> 40"},
  };
  for (const auto& c : cases) EXPECT_EQ(EvalError(c.call), c.message);
}

}  // namespace
