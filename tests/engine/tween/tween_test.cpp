/*
 * Steps tweens through the application loop in frames of 1/60 s and reads the position from the
 * moved object. The cases are durations that are not a usable length, snapping to whole numbers,
 * and the count of active tweens, which must fall to zero after completion, Kill or Reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/application.h"
#include "engine/tween/tween.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::GameObject;
using engine::Tween;
using engine::Vector3;
using TweenTest = test_support::WorldFixture;

void Frame() { engine::Application::Get().Step(1 / 60.f); }

TEST_F(TweenTest, DurationsWithoutTimeJumpAtTheFirstStep) {
  for (float d :
       {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    GameObject* go = GameObject::Create("G");
    int done = 0;
    auto t = Tween::DOLocalMove(go->transform(), {1, 2, 3}, d);
    ASSERT_NE(t, nullptr);
    t->OnComplete([&] { ++done; });
    Frame();
    if (std::isinf(d)) {
      // Never ends by itself; the position stays finite.
      EXPECT_TRUE(std::isfinite(go->localPosition().x));
      // An endless tween has to be killed by hand, or it could still be counted as active after
      // the loop.
      t->Kill();
    } else {
      EXPECT_EQ(go->localPosition(), (Vector3{1, 2, 3})) << d;
      EXPECT_EQ(done, 1);
      EXPECT_TRUE(t->completed());
    }
    GameObject::Destroy(go);
  }
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, SnappingRoundsEveryStepAndResetKillsAll) {
  GameObject* go = GameObject::Create("G");
  Tween::DOLocalMove(go->transform(), {10, -10, 0.4f}, 1, true)->SetEase(engine::Ease::Linear);
  // Seven frames are about 0.117 s of 1 s, so the linear x is near 1.17 before snapping and z near
  // 0.05, which rounds to 0. The tween is still under way, so Reset has something to kill.
  for (int i = 0; i < 7; ++i) Frame();
  Vector3 p = go->localPosition();
  EXPECT_EQ(p.x, std::round(p.x));
  EXPECT_EQ(p.y, std::round(p.y));
  EXPECT_EQ(p.z, 0);
  EXPECT_EQ(Tween::ActiveCount(), 1);
  engine::Application::Get().Reset();
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

}  // namespace
