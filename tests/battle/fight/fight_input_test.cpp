/*
 * Feeds injected touches and keys through whole frames and compares the events that come out with
 * an expected list. The fixture logs four event names and registers the fight input manager; each
 * test then injects input, runs frames and reads the log. Timing matters throughout, since a press
 * turns into a long tap only after a fixed hold.
 */
#include "src/battle/fight/fight_input_mgr.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/input/input.h"
#include "engine/ui/gobject.h"
#include "engine/ui/gowrapper.h"
#include "engine/ui/stage.h"
#include "tests/battle/fight/fight_test_util.h"
#include "tests/support/world_fixture.h"

using engine::Input;
using engine::Vector2;

namespace {

// The frame counts in the tests, such as 37 for a long press, hold only for this step.
constexpr float kFrame = 1.0f / 60.0f;

class FightInputTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The log is in place before the manager registers, so no event can be missed.
    events_ = std::make_unique<fight_test::EventLog>(
        std::vector<std::string>{"ClickCellDown", "ClickCellUp", "LongTapCell", "ON_KEY_UP_ESCAPE"});
    FightInputMgr::Inst()->RegisterEvents();
  }
  void TearDown() override {
    events_.reset();
    WorldFixture::TearDown();
  }
  // One frame: input is read at its start, then the registry ticks.
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Must run before the registry's update; the other way round the managers would tick on the
      // previous frame's input and the frame counts would shift.
      engine::Application::Get().Step(kFrame);
      Updatable::UpdatableMgr::Inst()->Update(kFrame);
    }
  }
  // A reference, so a test can also clear the log between cases.
  std::vector<std::string>& lines() { return events_->lines; }
  std::unique_ptr<fight_test::EventLog> events_;
};

TEST_F(FightInputTest, PressAndReleaseOneFrameApart) {
  Input::InjectTouchDown(0, {100, 200});
  Frame();
  Input::InjectTouchUp(0);
  Frame();
  Frame();
  // No map: the tick answers -1 instead of throwing.
  EXPECT_EQ(lines(), (std::vector<std::string>{"ClickCellDown -1", "ClickCellUp -1"}));
}

// 36 / 60 is exactly 0.6, so the frame on which the limit is passed depends on float rounding of
// the sum. A change of step or of the way time is added can move it.
TEST_F(FightInputTest, LongPressFiresOnFrame37AndSwallowsTheRelease) {
  Input::InjectTouchDown(0, {100, 200});
  Frame();  // frame 1: the press
  Frame(35);
  EXPECT_EQ(lines(), std::vector<std::string>{"ClickCellDown -1"});  // 0.6 s held: not yet
  Frame();  // frame 37: 36 additions of 1/60 exceed 0.6f
  EXPECT_EQ(lines(), (std::vector<std::string>{"ClickCellDown -1", "LongTapCell -1"}));
  // Holding on for another 30 frames shows that the long tap is not sent again.
  Frame(30);
  Input::InjectTouchUp(0);
  Frame(2);
  EXPECT_EQ(lines().size(), 2u);
}

// The finger moves 11 pixels, just over the limit. The 120 frames that follow are 2 s, well past
// the long-press time, so silence there proves the cancel.
TEST_F(FightInputTest, DraggingPastTenPixelsCancelsTheLongPressNotTheRelease) {
  Input::InjectTouchDown(0, {100, 200});
  Frame();
  Input::InjectTouchMove(0, {111, 200});
  Frame(120);
  EXPECT_EQ(lines(), std::vector<std::string>{"ClickCellDown -1"});
  Input::InjectTouchMove(0, {100, 205});  // back within reach: still cancelled
  Frame(60);
  Input::InjectTouchUp(0);
  Frame();
  EXPECT_EQ(lines(), (std::vector<std::string>{"ClickCellDown -1", "ClickCellUp -1"}));
}

TEST_F(FightInputTest, TouchesOverTheUiSendNothing) {
  auto panel = std::make_shared<engine::ui::GComponent>();
  engine::ui::Stage::SetTouchTarget(panel);
  Input::InjectTouchDown(0, {100, 200});
  Frame(60);
  // Checks the hold timer as well as the log: time must not even be counted while the UI has the
  // touch.
  EXPECT_EQ(FightInputMgr::Inst()->longTapTime(), 0);
  Input::InjectTouchUp(0);
  Frame();
  EXPECT_TRUE(lines().empty());
}

// Both fingers land before the first frame, so no frame sees a single touch that could count as a
// press.
TEST_F(FightInputTest, TwoFingersSendNoPressOrRelease) {
  Input::InjectTouchDown(0, {100, 200});
  Input::InjectTouchDown(1, {300, 200});
  Frame(60);
  Input::InjectTouchUp(0);
  Input::InjectTouchUp(1);
  Frame(2);
  EXPECT_TRUE(lines().empty());
}

TEST_F(FightInputTest, AHeldPressEndsSilentlyWhenNoTouchIsLeft) {
  struct Row {
    const char* what;
    std::function<void()> lose;
  };
  // Two ways to lose the touches without a single-finger release. In the second row the extra
  // finger comes after the press was already sent.
  const Row rows[] = {
      {"a release the platform never reported", [] { Input::Reset(); }},
      {"two fingers lifted in one frame",
       [this] {
         Input::InjectTouchDown(1, {300, 200});
         Frame();
         Input::InjectTouchUp(0);
         Input::InjectTouchUp(1);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows share one fixture, so the lines of the row before must go.
    lines().clear();
    Input::InjectTouchDown(0, {100, 200});
    Frame(5);
    row.lose();
    // Longer than the long-press time: a press still believed held would add a LongTapCell line.
    Frame(120);
    EXPECT_EQ(lines(), std::vector<std::string>{"ClickCellDown -1"});
    EXPECT_FALSE(FightInputMgr::Inst()->isDowning());
  }
}

TEST_F(FightInputTest, RegisteringAgainStartsWithAFreshTouchState) {
  Input::InjectTouchDown(0, {100, 200});
  Frame(10);
  FightInputMgr::Inst()->UnregisterEvents();
  // The doubled calls are deliberate: unregistering twice must be harmless and registering twice
  // must leave one entry in the registry.
  FightInputMgr::Inst()->UnregisterEvents();
  Frame(10);
  FightInputMgr::Inst()->RegisterEvents();
  FightInputMgr::Inst()->RegisterEvents();
  EXPECT_EQ(Updatable::UpdatableMgr::Inst()->UpdateCount(), 1u);
  Frame(60);  // the finger never left, but this press began before
  EXPECT_EQ(lines(), std::vector<std::string>{"ClickCellDown -1"});
}

TEST_F(FightInputTest, EscapeReleaseSendsOneEventAfterInit) {
  // Released before Init, so nothing may be sent.
  Input::InjectKeyUp(engine::KeyCode::Escape);
  Frame();
  EXPECT_TRUE(lines().empty());
  InputMgr::Inst()->Init();
  Input::InjectKeyDown(engine::KeyCode::Escape);
  // Several frames with the key down, then several after its release, show that the event comes
  // once and not per frame.
  Frame(3);
  Input::InjectKeyUp(engine::KeyCode::Escape);
  Frame(3);
  EXPECT_EQ(lines(), std::vector<std::string>{"ON_KEY_UP_ESCAPE"});
}

TEST_F(FightInputTest, PenetrateComCatchesOnlyItsOwnWrapper) {
  auto* go = engine::GameObject::Create("embedded");
  auto* filter = go->AddComponent<PenetrateCom>();
  auto own = std::make_shared<engine::ui::GoWrapper>(go);
  auto other = std::make_shared<engine::ui::GoWrapper>(engine::GameObject::Create("other"));
  auto panel = std::make_shared<engine::ui::GComponent>();
  struct Row {
    std::shared_ptr<engine::RefObject> target;
    bool catches;
  };
  // With no touch target the filter catches; with one, only the wrapper around the filter's own
  // object does. A plain component and a wrapper of another object are refused.
  const Row rows[] = {{nullptr, true}, {panel, false}, {other, false}, {own, true}};
  for (const auto& r : rows) {
    engine::ui::Stage::SetTouchTarget(r.target);
    EXPECT_EQ(filter->IsRaycastLocationValid({0, 0}, nullptr), r.catches);
  }
  EXPECT_TRUE(engine::ComponentRegistry::Has("PenetrateCom"));
  own->Dispose();
  other->Dispose();
}

}  // namespace
