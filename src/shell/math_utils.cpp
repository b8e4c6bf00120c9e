/*
 * Computes angles, squared distances, random rolls and point-in-shape tests. The functions keep no
 * state apart from the random source in Slot(), which random, scoreAHit and roundTableCrit reach
 * through Random(). Replacing it with SetRandomSource therefore changes all later rolls, and the
 * order of calls decides which draw each roll gets.
 */
#include "src/shell/math_utils.h"

#include <cmath>
#include <random>

namespace {

constexpr double kPiD = 3.14159265358979323846;

float Cos(double x) { return static_cast<float>(std::cos(x)); }
float Sin(double x) { return static_cast<float>(std::sin(x)); }

class TwisterSource final : public RandomSource {
 public:
  TwisterSource() : gen_(std::random_device{}()) {}
  float Range(float min, float max) override {
    // 32 random bits over 2^32 - 1 reaches both ends.
    double u = static_cast<double>(gen_()) / 4294967295.0;
    return static_cast<float>(min + (static_cast<double>(max) - min) * u);
  }
  int32_t Range(int32_t min, int32_t max) override {
    if (max <= min) return min;
    // The distribution includes its upper bound, hence max - 1: Range(0, 3) draws 0, 1 or 2. The
    // early return above keeps the bounds in order, which the distribution requires.
    std::uniform_int_distribution<int64_t> dist(min, static_cast<int64_t>(max) - 1);
    return static_cast<int32_t>(dist(gen_));
  }

 private:
  std::mt19937 gen_;
};

// Created on first use, so it does not depend on the order of static initialisation. It returns a
// reference to the pointer so that SetRandomSource can replace it.
std::shared_ptr<RandomSource>& Slot() {
  static std::shared_ptr<RandomSource> source = std::make_shared<TwisterSource>();
  return source;
}

}  // namespace

// Do not keep the reference across SetRandomSource, which gives up this owner's share of the old
// source.
RandomSource& MathUtils::Random() { return *Slot(); }

void MathUtils::SetRandomSource(std::shared_ptr<RandomSource> source) {
  Slot() = source ? std::move(source) : std::make_shared<TwisterSource>();
}

float MathUtils::getAngle(float radian) {
  // The product is rounded to float before the division in double; reordering the steps can change
  // the last bit of the result.
  return static_cast<float>(static_cast<double>(radian * 180.0f) / kPiD);
}

float MathUtils::getRadian(float angle) {
  return static_cast<float>(static_cast<double>(angle / 180.0f) * kPiD);
}

float MathUtils::getRadian2(float p1X, float p1Y, float p2X, float p2Y) {
  return static_cast<float>(std::atan2(static_cast<double>(p2Y - p1Y), static_cast<double>(p2X - p1X)));
}

float MathUtils::getAngle2(float x1, float y1, float x2, float y2) {
  return getAngle(getRadian2(x1, y1, x2, y2));
}

float MathUtils::getDistance(float p1X, float p1Y, float p2X, float p2Y) {
  float dx = p2X - p1X, dy = p2Y - p1Y;
  return dx * dx + dy * dy;
}

float MathUtils::getDistanceByObject(engine::Vector2 s, engine::Vector2 t) {
  return getDistance(s.x, s.y, t.x, t.y);
}

float MathUtils::random(float from, float end) { return Random().Range(from, end); }

bool MathUtils::scoreAHit(float rate) {
  int32_t r = Random().Range(0, 10000);
  // Equality counts as a hit, unlike in roundTableCrit: a rate of 500 hits on 501 of the 10000
  // values, a negative rate never.
  return static_cast<float>(r) <= rate;
}

float MathUtils::roundTableCrit(const std::vector<float>& rateArr, const std::vector<float>& critMulArr) {
  int32_t r = Random().Range(0, 10000);
  for (size_t i = 0; i < rateArr.size(); ++i) {
    // Rates are running totals in rising order. With rates {2000, 5000} and multipliers {2, 3}, a
    // roll of 1999 gives 2, 2000 to 4999 gives 3, and anything higher falls through to 1.
    if (static_cast<float>(r) < rateArr[i]) return critMulArr.at(i);
  }
  return 1.0f;
}

int32_t MathUtils::toInteger(float value) {
  // Rounds down, not towards zero: -1.5 gives -2.
  return engine::SaturatingToInt32(std::floor(static_cast<double>(value)));
}

std::vector<float> MathUtils::AngleToXYSpeed(float angle, float speed) {
  return {-speed * Sin(angle), -speed * Cos(angle)};
}

std::vector<float> MathUtils::rotationPoint(float x, float y, float rotation) {
  double theta = static_cast<double>(rotation) * kPiD / 180.0;
  float c = Cos(theta), s = Sin(theta);
  return {x * c - y * s, x * s + y * c};
}

bool MathUtils::inRect(float x, float y, float width, float height, float rotation, float centerX,
                       float centerY) {
  // The minus sign turns the point back about the centre, so the comparisons below can treat the
  // rectangle as upright.
  double theta = static_cast<double>(rotation) * -0.017453292519943295;
  float c = Cos(theta), s = Sin(theta);
  float dx = x - centerX, dy = y - centerY;
  float rx = c * dx - s * dy + centerX;
  float ry = s * dx + c * dy + centerY;
  return centerX - width / 2.0f < rx && rx < centerX + width / 2.0f && centerY - height / 2.0f < ry &&
         ry < centerY + height / 2.0f;
}

// Solves p = t * u + s * w, with u and w the edges leaving corner 1. For corners (0,0), (1,0),
// (0,1) and point (0.25, 0.5), s is 0.5 and t is 0.25; their sum 0.75 is at most 1, so the point
// is inside.
bool MathUtils::inTriangle(float x, float y, float x1, float y1, float x2, float y2, float x3, float y3) {
  float ux = x2 - x1, uy = y2 - y1;
  float wx = x3 - x1, wy = y3 - y1;
  float px = x - x1, py = y - y1;
  float uu = ux * ux + uy * uy;
  float uw = ux * wx + uy * wy;
  float ww = wx * wx + wy * wy;
  float pu = px * ux + py * uy;
  float pw = px * wx + py * wy;
  // A zero-area triangle makes inv infinite and s, t NaN or infinite, so
  // every comparison below fails and no point is inside.
  float inv = 1.0f / (uu * ww - uw * uw);
  float s = (uu * pw - pu * uw) * inv;
  // The negated range also rejects NaN, which a test for s < 0 or s > 1 would let pass.
  if (!(s >= 0.0f && s <= 1.0f)) return false;
  float t = (ww * pu - uw * pw) * inv;
  if (!(t >= 0.0f && t <= 1.0f)) return false;
  return s + t <= 1.0f;
}

bool MathUtils::inCircle(float x, float y, float centerX, float centerY, float r) {
  float dx = centerX - x, dy = centerY - y;
  return dx * dx + dy * dy <= r * r;
}
