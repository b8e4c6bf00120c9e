/*
 * Checks the MathUtils helpers in two ways: the geometry tests pass fixed numbers to functions
 * that need no randomness, while the MathUtilsTest fixture installs a scripted source so that the
 * outcome of a roll is known beforehand. A test queues a value in rng_, calls the helper, then
 * compares the result and sometimes the range the helper asked for. The installed source is shared
 * by the MathUtils calls, so the fixture takes it out after each test.
 */
#include "src/shell/math_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

namespace {

// Answers queued values; the ranges asked for are recorded.
class ScriptedRandom : public RandomSource {
 public:
  std::deque<int32_t> ints;
  std::deque<float> floats;
  std::vector<std::pair<int32_t, int32_t>> int_ranges;

  // A value must be queued before the draw, since front() on an empty deque is undefined. The
  // bounds are ignored here.
  float Range(float, float) override {
    float v = floats.front();
    floats.pop_front();
    return v;
  }
  int32_t Range(int32_t min, int32_t max) override {
    int_ranges.emplace_back(min, max);
    int32_t v = ints.front();
    ints.pop_front();
    return v;
  }
};

class MathUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rng_ = std::make_shared<ScriptedRandom>();
    MathUtils::SetRandomSource(rng_);
  }
  void TearDown() override { MathUtils::SetRandomSource(nullptr); }
  std::shared_ptr<ScriptedRandom> rng_;
};

TEST(MathUtilsGeometry, AnglesAndDistances) {
  // The distance stays squared: 3 * 3 + 4 * 4 = 25, with no root taken.
  EXPECT_FLOAT_EQ(MathUtils::getDistance(0, 0, 3, 4), 25.0f);
  EXPECT_FLOAT_EQ(MathUtils::getDistanceByObject({1, 1}, {4, 5}), 25.0f);
  EXPECT_FLOAT_EQ(MathUtils::getAngle2(0, 0, 0, 1), 90.0f);
  EXPECT_FLOAT_EQ(MathUtils::getRadian2(0, 0, -1, 0), 3.1415927f);
  EXPECT_FLOAT_EQ(MathUtils::getAngle(3.1415927f), 180.0f);
  EXPECT_FLOAT_EQ(MathUtils::getRadian(90.0f), 1.5707964f);

  auto p = MathUtils::rotationPoint(1, 0, 90);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0], 0.0f, 1e-6);
  EXPECT_NEAR(p[1], 1.0f, 1e-6);
  auto v = MathUtils::AngleToXYSpeed(0, 2);
  EXPECT_EQ(v[0], 0.0f);
  // == treats -0 and 0 as equal, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(v[0]));  // -0
  EXPECT_EQ(v[1], -2.0f);
}

// Rectangles exclude their border, while triangles and circles include it. A 2 x 1 rectangle has
// half sizes 1 and 0.5, so x = 1 is already out. In the turned case (10, 11.5) is 1.5 from the
// centre along the long side, within 2; (11.5, 10) is 1.5 along the short side, beyond 0.5.
TEST(MathUtilsGeometry, ShapeTests) {
  struct Case {
    const char* what;
    bool got, want;
  } cases[] = {
      {"rect inside", MathUtils::inRect(0.9f, 0.4f, 2, 1, 0, 0, 0), true},
      {"rect border x", MathUtils::inRect(1, 0, 2, 1, 0, 0, 0), false},
      {"rect border y", MathUtils::inRect(0, -0.5f, 2, 1, 0, 0, 0), false},
      // A 4 x 1 rectangle turned by 90 degrees stands upright.
      {"rect turned in", MathUtils::inRect(10, 11.5f, 4, 1, 90, 10, 10), true},
      {"rect turned out", MathUtils::inRect(11.5f, 10, 4, 1, 90, 10, 10), false},
      {"triangle corner", MathUtils::inTriangle(0, 0, 0, 0, 4, 0, 0, 4), true},
      {"triangle edge", MathUtils::inTriangle(2, 2, 0, 0, 4, 0, 0, 4), true},
      {"triangle inside", MathUtils::inTriangle(1, 1, 0, 0, 4, 0, 0, 4), true},
      {"triangle outside", MathUtils::inTriangle(3, 3, 0, 0, 4, 0, 0, 4), false},
      {"triangle negative side", MathUtils::inTriangle(-1, 1, 0, 0, 4, 0, 0, 4), false},
      {"degenerate triangle", MathUtils::inTriangle(1, 1, 0, 0, 2, 2, 4, 4), false},
      {"circle edge", MathUtils::inCircle(3, 4, 0, 0, 5), true},
      {"circle outside", MathUtils::inCircle(3, 4.01f, 0, 0, 5), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Converting a float outside the int32_t range is undefined in C++, so NaN, the infinities and
// values such as 3e9 need defined answers.
TEST(MathUtilsGeometry, ToIntegerFloorsAndSaturates) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in;
    int32_t want;
  } cases[] = {
      {2.7f, 2},
      {-2.2f, -3},
      {-0.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {inf, std::numeric_limits<int32_t>::max()},
      {-inf, std::numeric_limits<int32_t>::min()},
      {3e9f, std::numeric_limits<int32_t>::max()},
      {-3e9f, std::numeric_limits<int32_t>::min()},
      {-2147483648.0f, std::numeric_limits<int32_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(MathUtils::toInteger(c.in), c.want) << c.in;
}

TEST_F(MathUtilsTest, HitRollIncludesTheRate) {
  // A roll hits when it is at most the rate, so rate 0 still hits on roll 0 and only a negative
  // rate rules that out.
  struct Case {
    int32_t roll;
    float rate;
    bool hit;
  } cases[] = {
      {0, 0, true},       {1, 0, false},       {5000, 5000, true}, {5001, 5000, false},
      {9999, 9999, true}, {9999, 10000, true}, {0, -1, false},
  };
  for (const auto& c : cases) {
    rng_->ints.push_back(c.roll);
    EXPECT_EQ(MathUtils::scoreAHit(c.rate), c.hit) << c.roll << " vs " << c.rate;
  }
  EXPECT_EQ(rng_->int_ranges.front(), std::make_pair(0, 10000));
}

TEST_F(MathUtilsTest, CritTableTakesFirstRateAboveTheRoll) {
  const std::vector<float> rates{5000, 10000}, muls{1.5f, 2.0f};
  struct Case {
    int32_t roll;
    float want;
  } cases[] = {{0, 1.5f}, {4999, 1.5f}, {5000, 2.0f}, {9999, 2.0f}};
  for (const auto& c : cases) {
    rng_->ints.push_back(c.roll);
    EXPECT_EQ(MathUtils::roundTableCrit(rates, muls), c.want) << c.roll;
  }
  // The roll is drawn even for empty tables: if 123 stayed queued, the next call would take it,
  // match 5000 at index 1 and find no second multiplier.
  rng_->ints.push_back(123);
  EXPECT_EQ(MathUtils::roundTableCrit({}, {}), 1.0f);
  rng_->ints.push_back(9000);
  EXPECT_EQ(MathUtils::roundTableCrit({100, 5000}, {3.0f}), 1.0f);  // no rate above 9000
  // 7000 is below 10000 at index 1, but there is just one multiplier.
  rng_->ints.push_back(7000);
  EXPECT_THROW(MathUtils::roundTableCrit(rates, {1.5f}), std::out_of_range);
}

TEST_F(MathUtilsTest, RandomDrawsFromTheSource) {
  rng_->floats.push_back(0.25f);
  EXPECT_EQ(MathUtils::random(0, 1), 0.25f);
  rng_->ints.push_back(2);
  EXPECT_EQ(MathUtils::randomArray(std::vector<std::string>{"a", "b", "c"}), "c");
  EXPECT_EQ(rng_->int_ranges.back(), std::make_pair(0, 3));
  rng_->ints.push_back(0);
  EXPECT_THROW(MathUtils::randomArray(std::vector<int>{}), std::out_of_range);
}

TEST(MathUtilsDefaultSource, StaysInRange) {
  for (int i = 0; i < 1000; ++i) {
    float f = MathUtils::random(-2.0f, 3.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
    int32_t r = MathUtils::Random().Range(0, 10000);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 10000);
  }
  EXPECT_EQ(MathUtils::Random().Range(5, 5), 5);
}

}  // namespace
