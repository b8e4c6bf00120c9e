/*
 * Checks when injected touches and keys become visible and how their state changes from frame to
 * frame. The Inject calls only queue a report; Frame steps the application once, and the getters
 * then answer for that frame. Began, Moved and the pressed and released edges last a single frame,
 * so a check belongs to the Frame just before it.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "tests/support/world_fixture.h"

using engine::Input;
using engine::TouchPhase;

namespace {

using InputTest = test_support::WorldFixture;

void Frame() { engine::Application::Get().Step(1 / 60.f); }

TEST_F(InputTest, ReportsShowFromTheNextFrameStartAndTouchesWalkTheirPhases) {
  Input::InjectTouchDown(3, {10, 20});
  EXPECT_EQ(Input::touchCount(), 0);  // not before the frame starts
  // report runs before the frame, the other fields are expected after it. The rows follow one
  // touch through its life, so each depends on those before it and their order matters.
  struct Step {
    std::function<void()> report;
    int count;
    TouchPhase phase;
    engine::Vector2 position;
  };
  const Step steps[] = {
      {[] {}, 1, TouchPhase::Began, {10, 20}},
      {[] {}, 1, TouchPhase::Stationary, {10, 20}},
      {[] {
         Input::InjectTouchMove(3, {14, 23});
       },
       1,
       TouchPhase::Moved,
       {14, 23}},
      {[] {}, 1, TouchPhase::Stationary, {14, 23}},
      {[] { Input::InjectTouchUp(3); }, 1, TouchPhase::Ended, {14, 23}},
      {[] {}, 0, TouchPhase::Began, {0, 0}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    steps[i].report();
    Frame();
    ASSERT_EQ(Input::touchCount(), steps[i].count);
    // With no touch left, the phase and position of a row mean nothing and are not compared.
    if (steps[i].count) {
      EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
      EXPECT_EQ(Input::GetTouch(0).phase, steps[i].phase);
      EXPECT_EQ(Input::GetTouch(0).position, steps[i].position);
    }
  }
  // The pointer followed the touch and stays where it was last.
  EXPECT_EQ(Input::mousePosition(), (engine::Vector3{14, 23, 0}));
  EXPECT_EQ(Input::GetTouch(5).phase, TouchPhase::Began);  // out of range: a default touch
}

TEST_F(InputTest, CancelledTouchesAndSeveralFingers) {
  Input::InjectTouchDown(0, {1, 1});
  Input::InjectTouchDown(1, {2, 2});
  Frame();
  EXPECT_EQ(Input::touchCount(), 2);
  // The true marks the release as cancelled. The finger is still listed for one frame as Canceled,
  // then it is dropped and finger 1 moves up to index 0. An index is therefore only a place in the
  // list; fingerId identifies the touch.
  Input::InjectTouchUp(0, true);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  Input::InjectTouchMove(7, {9, 9});  // an unknown finger is ignored
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
}

TEST_F(InputTest, KeysReleasedReadForOneFrame) {
  Input::InjectKeyDown(engine::KeyCode::Escape);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(engine::KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(engine::KeyCode::Escape));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(engine::KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(engine::KeyCode::Escape));
  Input::InjectKeyUp(engine::KeyCode::Escape);
  Frame();
  // The release edge shows in the same frame in which GetKey turns false.
  EXPECT_TRUE(Input::GetKeyUp(engine::KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(engine::KeyCode::Escape));
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(engine::KeyCode::Escape));
  // Pressed and released between two frames: still one release.
  Input::InjectKeyDown(engine::KeyCode::Return);
  Input::InjectKeyUp(engine::KeyCode::Return);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(engine::KeyCode::Return));
}

TEST_F(InputTest, ResetForgetsQueuedReports) {
  Input::InjectTouchDown(0, {1, 1});
  // The reset falls between the report and the frame, so a report left in the queue would show up
  // as a touch.
  engine::Application::Get().Reset();
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
