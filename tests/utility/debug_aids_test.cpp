#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/gui.h"
#include "engine/core/log.h"
#include "src/utility/debug_aids.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::GameObject;
using engine::Rect;
using DebugAidsTest = test_support::WorldFixture;

void Frames(int n) { engine::Application::Get().StepFrames(n, 1 / 60.f); }

TEST_F(DebugAidsTest, DeltaFpsShowsNothingUntilTheFirstIntervalThenTheAverageRate) {
  auto* fps = GameObject::Create("Fps")->AddComponent<DeltaFPS>();
  EXPECT_EQ(fps->_Timeleft, 0.1f);
  ASSERT_NE(fps->bb, nullptr);
  EXPECT_EQ(fps->bb->normal.background, nullptr);
  EXPECT_EQ(fps->bb->normal.textColor, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(fps->bb->fontSize, 40);

  Frames(3);
  engine::GUI::RunPass();
  ASSERT_EQ(engine::GUI::labels().size(), 1u);
  EXPECT_EQ(engine::GUI::labels()[0].text, "");
  Frames(30);
  engine::GUI::RunPass();
  ASSERT_EQ(engine::GUI::labels().size(), 1u);
  EXPECT_EQ(engine::GUI::labels()[0].text, "60.00");
  EXPECT_EQ(engine::GUI::labels()[0].rect, (Rect{10, 10, 200, 50}));
  EXPECT_EQ(engine::GUI::labels()[0].style, fps->bb);
}

TEST_F(DebugAidsTest, DeltaFpsAddsNothingForFramesOfNoTime) {
  auto* fps = GameObject::Create("Fps")->AddComponent<DeltaFPS>();
  Frames(12);
  ASSERT_EQ(fps->_Fps, "60.00");
  engine::Time::timeScale = 0;
  Frames(30);
  engine::Time::timeScale = 1;
  EXPECT_EQ(fps->_Fps, "60.00");
  EXPECT_TRUE(std::isfinite(fps->_Accum));
  Frames(12);
  EXPECT_EQ(fps->_Fps, "60.00");
}

TEST_F(DebugAidsTest, ComponentsByNameWithTheirFields) {
  GameObject* go = GameObject::Create("Debug");
  auto* fps = dynamic_cast<DeltaFPS*>(go->AddComponentByName(
      "DeltaFPS", {{"_UpdateInterval", 0.5}, {"rect", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}}}));
  ASSERT_NE(fps, nullptr);
  EXPECT_EQ(fps->_Timeleft, 0.5f);
  EXPECT_EQ(fps->rect, (Rect{1, 2, 3, 4}));
  auto* t = dynamic_cast<TTest*>(
      go->AddComponentByName("TTest", {{"a", {{"x", 0}, {"y", 10}, {"width", 10}, {"height", 10}}},
                                       {"b", {{"x", 5}, {"y", 10}, {"width", 10}, {"height", 10}}}}));
  ASSERT_NE(t, nullptr);
  t->calc();
  EXPECT_EQ(t->c, (Rect{5, 10, 5, 10}));
  EXPECT_NE(dynamic_cast<ImportSFMgr*>(go->AddComponentByName("ImportSFMgr")), nullptr);
  EXPECT_NE(dynamic_cast<GOOnDestroy*>(go->AddComponentByName("GOOnDestroy")), nullptr);
  engine::LogCapture log;
  GameObject::Destroy(go);
  EXPECT_EQ(log.Count("<<<GOOnDestroy.OnDestroy>>>Debug"), 1);
}

TEST_F(DebugAidsTest, OverlapOfTwoRectanglesReachingDown) {
  struct Case {
    Rect a, b, c;
  };
  const Case cases[] = {
      {{0, 10, 10, 10}, {5, 10, 10, 10}, {5, 10, 5, 10}},    // overlap
      {{5, 10, 10, 10}, {0, 10, 10, 10}, {5, 10, 5, 10}},    // either order
      {{0, 10, 10, 10}, {2, 8, 3, 3}, {2, 8, 3, 3}},         // inside
      {{0, 10, 10, 10}, {10, 10, 10, 10}, {10, 10, 0, 10}},  // touching
      {{0, 10, 10, 10}, {20, 10, 10, 10}, {0, 0, 0, 0}},     // apart in x
      {{0, 10, 10, 10}, {0, -5, 10, 10}, {0, 0, 0, 0}},      // apart in y
  };
  auto* t = GameObject::Create("T")->AddComponent<TTest>();
  for (const Case& c : cases) {
    t->a = c.a;
    t->b = c.b;
    t->c = {7, 7, 7, 7};
    t->calc();
    EXPECT_EQ(t->c, c.c) << c.a.x << "," << c.b.x << "," << c.b.y;
  }
}

TEST_F(DebugAidsTest, TTestOutlinesTheRectanglesThroughTheirCorners) {
  auto* t = GameObject::Create("T")->AddComponent<TTest>();
  t->a = {0, 10, 10, 10};
  t->b = {5, 10, 10, 10};
  t->calc();
  engine::Gizmos::RunPass();
  const auto& lines = engine::Gizmos::lines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0].from, (engine::Vector3{0, 10, 0}));
  EXPECT_EQ(lines[1].from, (engine::Vector3{10, 10, 0}));
  EXPECT_EQ(lines[2].from, (engine::Vector3{10, 0, 0}));
  EXPECT_EQ(lines[3].from, (engine::Vector3{0, 0, 0}));
  EXPECT_EQ(lines[3].to, (engine::Vector3{0, 10, 0}));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[i].color, (engine::Color{0, 1, 1, 1}));
  for (int i = 8; i < 12; ++i) EXPECT_EQ(lines[i].color, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(lines[8].from, (engine::Vector3{5, 10, 0}));
}

TEST_F(DebugAidsTest, TTestLogsItsSkeletonsAnimationsAndNothingWithoutOne) {
  engine::LogCapture log;
  // No renderer, then a renderer without data: nothing logged.
  GameObject::Create("T0")->AddComponent<TTest>();
  GameObject* sk = GameObject::Create("Skeleton");
  auto* renderer = sk->AddComponent<engine::SkeletonAnimation>();
  auto* t1 = GameObject::Create("T1")->AddComponent<TTest>();
  t1->sa = renderer;
  Frames(1);
  EXPECT_TRUE(log.Entries().empty());

  renderer->skeletonData = std::make_shared<engine::SkeletonData>();
  renderer->skeletonData->animations = {{"idle", 1}, {"walk", 0.5f}};
  GameObject::Create("T2")->AddComponent<TTest>()->sa = renderer;
  Frames(1);
  EXPECT_EQ(log.Texts(engine::LogType::Log), (std::vector<std::string>{"idle", "walk"}));

  // A renderer destroyed before the start hook is no renderer.
  GameObject::Create("T3")->AddComponent<TTest>()->sa = renderer;
  GameObject::Destroy(sk);
  log.Clear();
  Frames(1);
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(DebugAidsTest, ImportSFMgrKeepsTheNativeSize) {
  GameObject* go = GameObject::Create("Img");
  go->AddComponent<engine::RectTransform>();
  auto* img = go->AddComponent<engine::Image>();
  auto* mgr = GameObject::Create("Mgr")->AddComponent<ImportSFMgr>();
  Frames(1);  // no image: nothing
  mgr->image = img;
  auto tex = std::make_shared<engine::Texture2D>(30, 20, std::make_shared<const std::string>());
  img->SetSprite(engine::Sprite::Create(tex, {0, 0, 30, 20}, {0.5f, 0.5f}));
  Frames(1);
  EXPECT_EQ(go->GetComponent<engine::RectTransform>()->sizeDelta(), (engine::Vector2{30, 20}));
  GameObject::Destroy(go);
  Frames(1);  // its image gone: nothing
}

TEST_F(DebugAidsTest, BackgroundStyleWritesTheColourIntoOneSharedPixel) {
  auto s1 = BackgroundStyle::Get({1, 0, 0, 1});
  auto tex = BackgroundStyle::texture;
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width(), 1);
  EXPECT_EQ(tex->height(), 1);
  EXPECT_EQ(s1->normal.background, tex);
  EXPECT_EQ(tex->AppliedPixel(0, 0), (engine::Color{1, 0, 0, 1}));
  auto s2 = BackgroundStyle::Get({0, 1, 0, 1});
  EXPECT_EQ(s2, s1);
  EXPECT_EQ(BackgroundStyle::texture, tex);
  EXPECT_EQ(tex->AppliedPixel(0, 0), (engine::Color{0, 1, 0, 1}));
  tex->Destroy();
  BackgroundStyle::Get({0, 0, 1, 1});
  EXPECT_NE(BackgroundStyle::texture, tex);
  EXPECT_EQ(BackgroundStyle::texture->AppliedPixel(0, 0), (engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(s1->normal.background, BackgroundStyle::texture);
}

}  // namespace
