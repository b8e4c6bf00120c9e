/*
 * Checks the quaternion builders by what they do to vectors: FromToRotation, LookRotation and
 * AngleAxis. Most tests rotate a known direction and compare where it lands, which does not depend
 * on the sign or layout of the quaternion. The exact components are compared only where the axis
 * is a matter of choice, as for opposite vectors. Input that gives no direction must answer the
 * identity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/mathf.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

void ExpectNear(Vector3 got, Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

void ExpectIdentity(Quaternion q, const char* what) { EXPECT_EQ(q, Quaternion::Identity()) << what; }

float Unit(Quaternion q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

// Needs a vector that is not zero, since it divides by the length.
Vector3 Normalized(Vector3 v) { return v * (1.0f / (v).magnitude()); }

TEST(Rotation, FromToTurnsOneDirectionOntoTheOther) {
  struct Case {
    Vector3 from, to;
  } cases[] = {
      {{0, 1, 0}, {0, 0, 1}},    {{0, 1, 0}, {1, 0, 0}},           {{1, 2, 3}, {-3, 0.5f, 2}},
      {{0, 1, 0}, {0, 3, 0.1f}}, {{0, 0.1125f, -0.5f}, {0, 1, 0}}, {{5, 0, 0}, {0, 0, -2}},
  };
  for (const Case& c : cases) {
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_NEAR(Unit(q), 1, 1e-6f);
    ExpectNear(q.Rotate(Normalized(c.from)), Normalized(c.to), "from lands on to");
    // The shortest turn: its axis is from x to, so that axis stays put.
    Vector3 axis = Vector3::Cross(c.from, c.to);
    ExpectNear(q.Rotate(axis), axis, "the axis stays");
  }
  ExpectIdentity(Quaternion::FromToRotation({0, 2, 0}, {0, 5, 0}), "same direction");
}

TEST(Rotation, FromToOfOppositeVectorsTurnsHalfAboutTheNamedAxis) {
  // 180 degrees about from x +z ...
  Quaternion q = Quaternion::FromToRotation({0, 1, 0}, {0, -1, 0});
  ExpectNear({q.x, q.y, q.z}, {1, 0, 0}, "about (0,1,0) x +z = +x");
  // A half turn has w = cos(90) = 0 and sin(90) = 1, so x, y and z are the axis itself.
  EXPECT_NEAR(q.w, 0, 1e-7f);
  ExpectNear(q.Rotate({0, 1, 0}), {0, -1, 0}, "turned over");
  // Lengths do not count: -2 against 1 is still exactly opposite.
  q = Quaternion::FromToRotation({1, 0, 0}, {-2, 0, 0});
  ExpectNear({q.x, q.y, q.z}, {0, -1, 0}, "about (1,0,0) x +z = -y");
  // ... or about from x +y when from lies on the z axis.
  q = Quaternion::FromToRotation({0, 0, 1}, {0, 0, -1});
  ExpectNear({q.x, q.y, q.z}, {-1, 0, 0}, "about (0,0,1) x +y = -x");
  ExpectNear(q.Rotate({0, 0, 1}), {0, 0, -1}, "turned over");
  q = Quaternion::FromToRotation({0, 0, -3}, {0, 0, 1});
  ExpectNear({q.x, q.y, q.z}, {1, 0, 0}, "about (0,0,-1) x +y = +x");
}

TEST(Rotation, FromToWithAZeroOrBrokenVectorIsTheIdentity) {
  const float nan = std::nanf("");
  ExpectIdentity(Quaternion::FromToRotation({0, 0, 0}, {0, 1, 0}), "zero from");
  ExpectIdentity(Quaternion::FromToRotation({0, 1, 0}, {0, 0, 0}), "zero to");
  // One broken component is enough; it must not spread into the quaternion.
  ExpectIdentity(Quaternion::FromToRotation({nan, 1, 0}, {0, 0, 1}), "NaN");
  ExpectIdentity(Quaternion::FromToRotation({INFINITY, 1, 0}, {0, 0, 1}), "infinity");
}

TEST(Rotation, LookRotationLooksAlongForwardWithUpClosest) {
  struct Case {
    Vector3 forward, up;
  } cases[] = {
      {{0, 0, 1}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, -1}}, {{1, 1, 0}, {0, 0, 1}},
      {{-2, 3, 1}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    EXPECT_NEAR(Unit(q), 1, 1e-6f);
    Vector3 f = Normalized(c.forward);
    ExpectNear(q.Rotate({0, 0, 1}), f, "+z looks along forward");
    // +y is the up vector with its forward part taken away.
    Vector3 up = Normalized(c.up - f * Vector3::Dot(c.up, f));
    ExpectNear(q.Rotate({0, 1, 0}), up, "+y closest to up");
  }
  ExpectIdentity(Quaternion::LookRotation({0, 0, 1}), "identity");
}

TEST(Rotation, LookRotationEdgeCases) {
  ExpectIdentity(Quaternion::LookRotation({0, 0, 0}, {0, 0, -1}), "zero forward");
  ExpectIdentity(Quaternion::LookRotation({0, 0, 0}), "zero forward, default up");
  // Up parallel to forward (or zero): the from-to rotation of +z.
  struct Case {
    Vector3 forward, up;
  } parallel[] = {
      {{0, 1, 0}, {0, 1, 0}}, {{0, 2, 0}, {0, -5, 0}}, {{3, 0, 0}, {0, 0, 0}}, {{0, 0, -1}, {0, 0, 1}}};
  // With no usable up, the roll is open, so it is settled by the from-to rotation. In the last
  // case forward is opposite to +z, which leads on to the half turn about -x.
  for (const Case& c : parallel) {
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    Quaternion want = Quaternion::FromToRotation({0, 0, 1}, c.forward);
    EXPECT_EQ(q, want);
    ExpectNear(q.Rotate({0, 0, 1}), Normalized(c.forward), "still looks along forward");
  }
}

TEST(Rotation, AngleAxisTurnsYTowardZAboutX) {
  Quaternion q = Quaternion::AngleAxis(90, {1, 0, 0});
  ExpectNear(q.Rotate({0, 1, 0}), {0, 0, 1}, "+y to +z");
  // 0.5235988 is 30 degrees in radians. The axis has length 2, so the result is right only if the
  // axis is brought to unit length first.
  ExpectNear(Quaternion::AngleAxis(30, {0, 0, 2}).Rotate({1, 0, 0}),
             {std::cos(0.5235988f), std::sin(0.5235988f), 0}, "about z");
  ExpectIdentity(Quaternion::AngleAxis(45, {0, 0, 0}), "zero axis");
}

}  // namespace
