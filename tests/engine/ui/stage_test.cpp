/*
 * Checks the touch target that the stage keeps and the mapping from stage coordinates into an
 * object's own. The mapping walks the parent chain: at each level it takes off the position and
 * divides by the scale, after the root's content scale. Both the stage and the root are global
 * state, so the fixture resets the application before and after each test.
 */
#include "engine/ui/stage.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/ui/gobject.h"
#include "engine/ui/groot.h"

using namespace engine::ui;

namespace {

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Application::Get().Reset(); }
  void TearDown() override { engine::Application::Get().Reset(); }
};

TEST_F(StageTest, TouchTargetIsHeldWeaklyAndResets) {
  EXPECT_FALSE(Stage::isTouchOnUI());
  auto panel = std::make_shared<GComponent>();
  Stage::SetTouchTarget(panel);
  EXPECT_TRUE(Stage::isTouchOnUI());
  EXPECT_EQ(Stage::touchTarget(), panel);
  // This drops the last strong reference, so a target kept strongly would still be reported here.
  panel.reset();
  EXPECT_FALSE(Stage::isTouchOnUI());
  auto other = std::make_shared<GComponent>();
  Stage::SetTouchTarget(other);
  // The local other is still alive, so the null target below comes from the reset and not from an
  // expired reference.
  engine::Application::Get().Reset();
  EXPECT_EQ(Stage::touchTarget(), nullptr);
}

TEST_F(StageTest, GlobalToLocalUndoesPositionsScalesAndTheContentScale) {
  GRoot::inst()->SetContentScaleFactor(2.f);
  auto a = std::make_shared<GComponent>();
  a->SetXY(10, 20);
  a->SetScale(2, 4);
  GRoot::inst()->AddChild(a);
  auto b = std::make_shared<GComponent>();
  b->SetXY(5, 5);
  a->AddChild(b);
  // Stage (100, 200) is root (50, 100); in a: (20, 20); in b: (15, 15).
  EXPECT_EQ(a->GlobalToLocal({100, 200}), (engine::Vector2{20, 20}));
  // From root (50, 100), a takes off (10, 20) and divides (40, 80) by (2, 4); b then takes off (5,
  // 5).
  EXPECT_EQ(b->GlobalToLocal({100, 200}), (engine::Vector2{15, 15}));
  a->SetScale(0, 1);
  EXPECT_EQ(a->GlobalToLocal({100, 200}).x, 0);  // a zero scale maps to 0, not a NaN
  // Off the stage: only the object's own chain.
  auto loose = std::make_shared<GComponent>();
  loose->SetXY(1, 2);
  EXPECT_EQ(loose->GlobalToLocal({1, 2}), (engine::Vector2{0, 0}));
  EXPECT_NE(a->containerId(), b->containerId());
  b->SetPosition(1, 2, 3);
  EXPECT_EQ(b->position(), (engine::Vector3{1, 2, 3}));
}

}  // namespace
