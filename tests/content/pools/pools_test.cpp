/*
 * Checks three pools: game objects kept by prefab path, UI objects picked by a condition, and
 * plain objects kept by run-time type. The game object tests pack a one-prefab content directory,
 * open it offline and step the application by hand, because a pool miss finishes in a later frame.
 * The first and last pools are reached through shared instances, while the UI pool is a local
 * object.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/content/pools/game_object_pool.h"
#include "src/content/pools/gobject_pool.h"
#include "src/content/pools/object_pool.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

// Serves both as the prefab's path in the packed content and as the pool key, so a miss under this
// key can load a template.
constexpr const char kThing[] = "Prefabs/A_Common/Thing.prefab";

class GameObjectPoolTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    // The order matters: the base fixture comes first, then the prefab is written, packed, and
    // opened from the output directory.
    WorldFixture::SetUp();
    dir_.Prefab(kThing, "Thing");
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  GameObject* GetNow(const std::string& path) {
    auto t = GameObjectPool::Instance()->Get(path);
    // A hit is complete at once. A miss needs one frame before Result can be taken.
    if (!t.IsCompleted()) Application::Get().Step(1 / 60.f);
    return t.Result();
  }
  content_test::ContentDir dir_;
};

TEST_F(GameObjectPoolTest, StackOrderAndSameFrameHits) {
  auto* pool = GameObjectPool::Instance();
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  pool->Add(kThing, a, false);
  pool->Add(kThing, b, false);
  auto t1 = pool->Get(kThing);
  ASSERT_TRUE(t1.IsCompleted()) << "a hit answers without waiting a frame";
  // The object added last comes out first.
  EXPECT_EQ(t1.Result(), b);
  EXPECT_TRUE(b->activeSelf());
  auto t2 = pool->Get(kThing);
  ASSERT_TRUE(t2.IsCompleted());
  EXPECT_EQ(t2.Result(), a);
  auto t3 = pool->Get(kThing);
  EXPECT_FALSE(t3.IsCompleted()) << "a miss loads the template";
  Application::Get().Step(1 / 60.f);
  GameObject* fresh = t3.Result();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->name(), "Thing");
  EXPECT_NE(fresh, a);
  // The copy made on the miss belongs to the caller and is not counted as parked.
  EXPECT_EQ(pool->ParkedCount(kThing), 0u);
}

TEST_F(GameObjectPoolTest, ParkingState) {
  auto* pool = GameObjectPool::Instance();
  GameObject* parent = GameObject::Create("parent");
  // The offset separates local from world position. Parking sets local x to 99999, so the detached
  // object ends at world x 99999 + 10 = 100009.
  parent->SetLocalPosition({10, 0, 0});
  GameObject* kept = GameObject::Create("kept", parent);
  GameObject* detached = GameObject::Create("detached", parent);
  pool->Add(kThing, kept, false);
  pool->Add(kThing, detached, true);
  EXPECT_FALSE(kept->activeSelf());
  EXPECT_EQ(kept->parent(), parent);
  EXPECT_EQ(kept->localPosition(), (Vector3{99999, 99999, 0}));
  EXPECT_FALSE(detached->activeSelf());
  EXPECT_EQ(detached->parent(), nullptr);
  EXPECT_EQ(detached->position(), (Vector3{100009, 99999, 0})) << "world position kept on detach";
}

TEST_F(GameObjectPoolTest, ClearAndClearAll) {
  auto* pool = GameObjectPool::Instance();
  EXPECT_FALSE(pool->Clear("never"));
  // Handles, not raw pointers: they can still be tested after the object is destroyed.
  auto a = GameObject::Create("A")->handle();
  auto b = GameObject::Create("B")->handle();
  pool->Add(kThing, a.Get(), false);
  pool->Add("other", b.Get(), false);
  EXPECT_TRUE(pool->Clear(kThing));
  EXPECT_FALSE(a);
  // Clear destroys the objects but keeps the key; ClearAll drops the keys too.
  EXPECT_TRUE(pool->HasKey(kThing));
  EXPECT_EQ(pool->ParkedCount(kThing), 0u);
  pool->ClearAll();
  EXPECT_FALSE(b);
  EXPECT_FALSE(pool->HasKey(kThing));
  EXPECT_FALSE(pool->HasKey("other"));
}

TEST_F(GameObjectPoolTest, GivenBackTwiceIsKeptOnce) {
  LogCapture log;
  auto* pool = GameObjectPool::Instance();
  GameObject* a = GameObject::Create("A");
  pool->Add(kThing, a, false);
  pool->Add(kThing, a, false);
  // Another path does not help: an object already parked is refused there as well, which gives the
  // second warning.
  pool->Add("elsewhere", a, false);
  EXPECT_EQ(pool->ParkedCount(kThing), 1u);
  EXPECT_EQ(pool->ParkedCount("elsewhere"), 0u);
  EXPECT_EQ(log.Texts(LogType::Warning).size(), 2u);
  pool->Add(kThing, nullptr, false);
  EXPECT_EQ(pool->ParkedCount(kThing), 1u);
}

TEST_F(GameObjectPoolTest, ObjectsDestroyedWhileParkedAreSkipped) {
  auto* pool = GameObjectPool::Instance();
  GameObject* parent = GameObject::Create("parent");
  GameObject* survivor = GameObject::Create("survivor");
  GameObject* child = GameObject::Create("child", parent);
  pool->Add(kThing, survivor, false);
  pool->Add(kThing, child, false);  // parked under its parent
  GameObject::Destroy(parent);      // and dies with it
  // The child was on top but is dead, so Get passes over it to the survivor below.
  EXPECT_EQ(GetNow(kThing), survivor);
  GameObject* other = GameObject::Create("x", GameObject::Create("p2"));
  pool->Add(kThing, other, false);
  GameObject::Destroy(other->parent());
  // Still true with nothing but a dead entry, because the result depends on the key being known.
  EXPECT_TRUE(pool->Clear(kThing));

  // A single scene load takes detached parked objects with it.
  GameObject* d = GameObject::Create("d");
  pool->Add(kThing, d, true);
  SceneManager::LoadScene("Empty", SceneDocument{nlohmann::json{{"objects", nlohmann::json::array()}}},
                          LoadSceneMode::Single);
  GameObject* got = GetNow(kThing);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->name(), "Thing") << "a fresh copy, not the destroyed one";
}

TEST_F(GameObjectPoolTest, MissingTemplateFailsTheAwaiter) {
  LogCapture log;
  auto t = GameObjectPool::Instance()->Get("Prefabs/Nope.prefab");
  Application::Get().Step(1 / 60.f);
  ASSERT_TRUE(t.IsFaulted());
  // The load error reaches whoever takes the result, and it is logged once as well.
  EXPECT_THROW(t.Result(), InstantiateError);
  EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);
}

/* UI OBJECTS */

TEST(GObjectPoolTest, PutGetAndClear) {
  auto parent = std::make_shared<ui::GComponent>();
  std::vector<std::shared_ptr<ui::GObject>> objs;
  for (int i = 0; i < 3; ++i) {
    objs.push_back(std::make_shared<ui::GObject>());
    objs.back()->name = "o" + std::to_string(i);
    // Gives the objects a parent, so the test can see Put detach them.
    parent->AddChild(objs.back());
  }
  GObjectPool pool;
  pool.Put(objs[0]);
  pool.Put(objs[0]);
  EXPECT_EQ(pool.Count(), 1);
  EXPECT_EQ(objs[0]->parent(), nullptr);
  pool.Put(objs[1]);
  pool.Put(objs[2]);
  // The match comes from the middle; the others keep their order, so o0 is still the oldest.
  auto second = pool.Get([&](const std::shared_ptr<ui::GObject>& o) { return o->name == "o1"; });
  EXPECT_EQ(second, objs[1]);
  EXPECT_EQ(pool.Count(), 2);
  EXPECT_EQ(pool.Get([](const std::shared_ptr<ui::GObject>&) { return false; }), nullptr);
  EXPECT_EQ(pool.Count(), 2);
  EXPECT_EQ(pool.Get(), objs[0]) << "oldest first without a condition";
  // Disposed while still pooled. The next Get drops it, which brings the count to 0.
  objs[2]->Dispose();
  EXPECT_EQ(pool.Get(), nullptr) << "a disposed object is never handed out";
  EXPECT_EQ(pool.Count(), 0);
  pool.Put(objs[0]);
  pool.Put(objs[1]);
  pool.Clear();
  EXPECT_EQ(pool.Count(), 0);
  // Clear disposes what it removes, so these objects cannot be used again.
  EXPECT_TRUE(objs[0]->isDisposed());
  EXPECT_TRUE(objs[1]->isDisposed());
  EXPECT_EQ(pool.Get(), nullptr);
}

/* PLAIN OBJECTS */

struct Record : IObjectPool {
  void onRecycled() override {}
  int value = 0;
};
struct OtherRecord : IObjectPool {
  void onRecycled() override {}
};

TEST(ObjectPoolTest, ReusesByRunTimeType) {
  ObjectPool::ResetInst();
  LogCapture log;
  auto* pool = ObjectPool::Inst();
  auto r = pool->Get<Record>();
  r->value = 7;
  pool->Recycle(r);
  // The second return is refused with a warning. Had it been stored, the later Get for fresh would
  // hand out r again.
  pool->Recycle(r);
  EXPECT_EQ(log.Texts(LogType::Warning).size(), 1u);
  // Recycle files the object under its actual type, so it cannot answer a request for Record.
  pool->Recycle(std::make_shared<OtherRecord>());
  EXPECT_EQ(pool->Get<Record>(), r);
  auto fresh = pool->Get<Record>();
  EXPECT_NE(fresh, r);
  EXPECT_EQ(fresh->value, 0);
  EXPECT_EQ(pool->PooledCount(typeid(OtherRecord)), 1u);
  pool->Clear();
  EXPECT_EQ(pool->PooledCount(typeid(OtherRecord)), 0u);
  // Leaves no pooled records behind in the shared instance.
  ObjectPool::ResetInst();
}

}  // namespace
