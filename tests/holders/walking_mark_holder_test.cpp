/*
 * Takes a pooled marker through creation, per-tick motion and release, using the updater
 * registry's count to tell when it joins and leaves. The fixture packs a prefab with two child
 * graphics and opens the packed output offline, and Create then steps the application until the
 * load task completes. Each test records the count before it creates anything and compares later
 * counts with that baseline, so entries that were already registered do not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/holders/walking_mark_holder.h"
#include "src/shell/updatable_mgr.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

using namespace engine;
using GOHolder::WalkingMarkHolder;
using Updatable::UpdatableMgr;

namespace {

class WalkingMarkTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    dir_.Prefab(GOHolder::GameObjectPath::WalkingMark, "WalkingMark",
                R"([{"name": "SkeletonGraphic_Show", "components": [{"type": "SkeletonGraphic"}]},
                    {"name": "SkeletonGraphic_ArrowShow", "position": [7, 150, 3],
                     "components": [{"type": "SkeletonGraphic"}]}])");
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  std::shared_ptr<WalkingMarkHolder> Create() {
    auto t = GOHolder::CreateHolder<WalkingMarkHolder>();
    while (!t.IsCompleted()) Application::Get().Step(1 / 60.f);
    return t.Result();
  }
  static size_t Updates() { return UpdatableMgr::Inst()->UpdateCount(); }
  content_test::ContentDir dir_;
};

TEST_F(WalkingMarkTest, TheArrowBobsFromCreationUntilRecycled) {
  const size_t before = Updates();
  auto h = Create();
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->SkeletonGraphicShow(), nullptr);
  ASSERT_NE(h->SkeletonGraphicArrowShow(), nullptr);
  EXPECT_EQ(h->ArrowY, 150);
  EXPECT_EQ(Updates(), before + 1) << "registered by Start";
  GameObject* arrow = h->SkeletonGraphicArrowShow()->gameObject();

  // Updates that add up to pi / 20 s hold the arrow at ArrowY - 10.
  const float quarter = 3.14159265f / 20;
  // Four short ticks show that time accumulates across updates. The offset is 10 * cos(20 * t), so
  // at t = pi / 20 it is 10 * cos(pi) = -10, and 150 - 10 = 140.
  for (int i = 0; i < 4; ++i) UpdatableMgr::Inst()->Update(quarter / 4);
  EXPECT_NEAR(h->TimeTotal(), quarter, 1e-6f);
  EXPECT_NEAR(arrow->localPosition().y, 140, 1e-3f);
  EXPECT_EQ(arrow->localPosition().x, 7) << "x and z kept";
  EXPECT_EQ(arrow->localPosition().z, 3);
  // The centre is read at update time, not fixed at creation: with the cosine at 1, the arrow
  // lands at 40 + 10 = 50.
  h->ArrowY = 40;
  h->Update(quarter);  // t = pi / 10: cos 2 pi = 1
  EXPECT_NEAR(arrow->localPosition().y, 50, 1e-3f);

  h->SetPosition(Vector2{5, 6});
  h->SetScale(2, 3);
  EXPECT_EQ(h->LocalPosition().x, 5);
  EXPECT_EQ(h->LocalPosition().y, 6);
  EXPECT_EQ(h->LocalScale(), (Vector3{2, 3, 1}));

  h->Recycle(false);
  EXPECT_TRUE(h->Recycled());
  EXPECT_EQ(Updates(), before) << "unregistered by OnRecycled";
  EXPECT_EQ(GameObjectPool::Instance()->ParkedCount(GOHolder::GameObjectPath::WalkingMark), 1u);
  h->Update(1);  // recycled: nothing moves
  EXPECT_NEAR(arrow->localPosition().y, 50, 1e-3f);
}

TEST_F(WalkingMarkTest, RecycleOnAGoneRootDoesNothing) {
  const size_t before = Updates();
  auto h = Create();
  GameObject::Destroy(h->GameObject());
  // With the root destroyed there is nothing to park, so the flag and the pool count stay put.
  h->Recycle(true);
  EXPECT_FALSE(h->Recycled()) << "Recycled stays as it was";
  EXPECT_EQ(GameObjectPool::Instance()->ParkedCount(GOHolder::GameObjectPath::WalkingMark), 0u);
  // The next tick finds it invalid and takes it off the registry.
  UpdatableMgr::Inst()->Update(1 / 60.f);
  EXPECT_EQ(Updates(), before);
  // Zero shows that the tick which dropped the holder did not advance its clock.
  EXPECT_EQ(h->TimeTotal(), 0);

  // Destroy unregisters as well.
  auto h2 = Create();
  h2->Destroy();
  EXPECT_EQ(Updates(), before);
}

}  // namespace
