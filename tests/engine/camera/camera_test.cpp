/*
 * Checks how world positions, screen pixels and rectangle-local points turn into one another, and
 * how a canvas scale follows the screen. An orthographic camera shows twice its orthographicSize
 * in world units over the screen height, and its own position lands on the screen centre. The
 * expected numbers therefore depend on the screen size in force: some tests set it first, while
 * the rectangle test counts on the default size.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/screen.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

using CameraTest = test_support::WorldFixture;

TEST_F(CameraTest, WorldToScreenAndBack) {
  engine::Screen::SetSize(1000, 500);
  GameObject* rig = GameObject::Create("rig");
  rig->SetPosition({100, 50, 0});
  GameObject* go = GameObject::Create("cam", rig);
  go->SetLocalPosition({0, 0, -10});
  auto* cam = go->AddComponent<engine::Camera>();
  // 2 * 125 = 250 units cover 500 pixels. World x 150 is 50 units right of the camera, so 100
  // pixels right of the centre: 500 + 100 = 600. The screen z is the distance in front of the
  // camera, 0 - (-10) = 10.
  cam->orthographicSize = 125;  // 0.5 world units per pixel
  struct Row {
    Vector3 world, screen;
  };
  const Row rows[] = {
      {{100, 50, 0}, {500, 250, 10}},
      {{150, 50, 0}, {600, 250, 10}},
      {{100, 175, 5}, {500, 500, 15}},
      {{-150, -75, 0}, {0, 0, 10}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(cam->WorldToScreenPoint(r.world), r.screen);
    EXPECT_EQ(cam->ScreenToWorldPoint(r.screen), r.world);
  }
  // A turned camera sees the world turned the other way.
  go->SetLocalEulerAngles({0, 0, 90});
  // After a quarter turn about z the camera's right points along world +y, so 50 units up appear
  // as 100 pixels to the right of the centre.
  Vector3 s = cam->WorldToScreenPoint({100, 100, 0});  // 50 above the camera
  EXPECT_NEAR(s.x, 600, 1e-3);
  EXPECT_NEAR(s.y, 250, 1e-3);
  // A degenerate size answers the centre, never a NaN.
  for (float size :
       {0.f, -1.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    // The huge x would show up in the result if the bad size were still used for scaling.
    cam->orthographicSize = size;
    Vector3 c = cam->WorldToScreenPoint({1e30f, 3, 0});
    EXPECT_EQ(c.x, 500);
    EXPECT_EQ(c.y, 250);
  }
}

TEST_F(CameraTest, ScreenPointToTheLocalPointOfARectangle) {
  GameObject* go = GameObject::Create("cam");
  go->SetPosition({0, 0, -100});
  auto* cam = go->AddComponent<engine::Camera>();
  cam->orthographicSize = 960;  // default screen 1080 x 1920: a pixel per unit
  GameObject* parent = GameObject::Create("parent");
  parent->SetPosition({40, 20, 0});
  parent->SetLocalScale({2, 2, 1});
  GameObject* rect = GameObject::Create("rect", parent);
  rect->AddComponent<engine::RectTransform>();
  // The parent's scale doubles this offset: 40 + 10 * 2 = 60, so the rectangle's origin is at
  // world (60, 20).
  rect->SetLocalPosition({10, 0, 0});
  rect->SetLocalEulerAngles({0, 0, 90});
  Vector2 local{-1, -1};
  // The screen centre is (540, 960), so pixel (600, 1000) is world (60, 40).
  ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect->transform(), {600, 1000},
                                                                               cam, local));
  // World (60, 40); rect origin at world (60, 20); 20 up in world is 10 in
  // the parent's scale, and the rect is turned 90 degrees: local x = 10.
  EXPECT_NEAR(local.x, 10, 1e-4);
  EXPECT_NEAR(local.y, 0, 1e-4);
  EXPECT_FALSE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {}, cam, local));
  EXPECT_FALSE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect->transform(), {},
                                                                                nullptr, local));
}

TEST_F(CameraTest, ScalerFollowsTheScreen) {
  GameObject* go = GameObject::Create("canvas");
  auto* s = go->AddComponent<engine::CanvasScaler>();
  s->Deserialize({{"uiScaleMode", 1}, {"referenceResolution", {750, 1650}}, {"matchWidthOrHeight", 1}});
  engine::Screen::SetSize(1080, 3300);
  // A match of 1 follows the height alone: 3300 / 1650 = 2. A match of 0 follows the width alone:
  // 1080 / 750 = 1.44.
  EXPECT_FLOAT_EQ(s->scaleFactor(), 2);
  s->matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(s->scaleFactor(), 1.44f);
  // A reference width of zero cannot be divided by, so the factor falls back to 1.
  s->referenceResolution = {0, 100};
  EXPECT_EQ(s->scaleFactor(), 1);
  s->uiScaleMode = engine::ScaleMode::ConstantPixelSize;
  EXPECT_EQ(s->scaleFactor(), 1);
}

TEST_F(CameraTest, ScreenSizeComesBackWithAReset) {
  engine::Screen::SetSize(10, 20);
  engine::Screen::SetSize(0, 5);  // ignored
  EXPECT_EQ(engine::Screen::width(), 10);
  engine::Screen::Reset();
  EXPECT_EQ(engine::Screen::height(), engine::Screen::kDefaultHeight);
}

}  // namespace
