/*
 * Checks the manager that calls registered objects once per frame, with separate lists for update,
 * fixed update and late update. Objects join with TryOn and leave with TryOff, and the tests drive
 * the walks by hand. Most of them compare g_calls, a shared log of names in call order, to show
 * what happens when a list changes or an entry throws during a walk.
 */
#include "src/shell/updatable_mgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Updatable::IFixedUpdatable;
using Updatable::IUpdatable;
using Updatable::UpdatableMgr;

namespace {

std::vector<std::string> g_calls;

struct Ticker : IUpdatable {
  std::string name;
  std::function<void()> on_update;
  explicit Ticker(std::string n) : name(std::move(n)) {}
  void Update(float) override {
    // Logged before the callback runs, so an entry that throws still appears.
    g_calls.push_back(name);
    if (on_update) on_update();
  }
};

struct Both : IUpdatable, IFixedUpdatable {
  int updates = 0, fixed = 0;
  void Update(float) override { ++updates; }
  void FixedUpdate(float) override { ++fixed; }
};

// Has the base interface but none of the tick interfaces, so no list takes it and TryOn returns
// false.
struct NoTicks : Updatable::IUpdate {};

class UpdatableMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UpdatableMgr::ResetInst();
    g_calls.clear();
  }
  void TearDown() override { UpdatableMgr::ResetInst(); }
  UpdatableMgr& mgr() { return *UpdatableMgr::Inst(); }
};

TEST_F(UpdatableMgrTest, RegistersOncePerList) {
  Ticker a("a");
  EXPECT_TRUE(mgr().TryOn(&a));
  EXPECT_FALSE(mgr().TryOn(&a));
  EXPECT_EQ(mgr().UpdateCount(), 1u);
  NoTicks none;
  EXPECT_FALSE(mgr().TryOn(&none));
  EXPECT_FALSE(mgr().TryOff(&none));
  EXPECT_FALSE(mgr().TryOn(nullptr));
}

TEST_F(UpdatableMgrTest, OneCallCoversEveryInterface) {
  Both b;
  EXPECT_TRUE(mgr().TryOn(&b));
  EXPECT_EQ(mgr().UpdateCount(), 1u);
  EXPECT_EQ(mgr().FixedUpdateCount(), 1u);
  EXPECT_EQ(mgr().LateUpdateCount(), 0u);
  mgr().Update(0.1f);
  mgr().FixedUpdate(0.02f);
  EXPECT_EQ(b.updates, 1);
  EXPECT_EQ(b.fixed, 1);
  EXPECT_TRUE(mgr().TryOff(&b));
  EXPECT_FALSE(mgr().TryOff(&b));
  EXPECT_EQ(mgr().UpdateCount() + mgr().FixedUpdateCount(), 0u);
}

// The walk re-reads the count before every call: these consequences are intended.
TEST_F(UpdatableMgrTest, RegisteringDuringWalkTicksInSameWalk) {
  Ticker a("a"), b("b"), late("late");
  a.on_update = [&] { mgr().TryOn(&late); };
  mgr().TryOn(&a);
  mgr().TryOn(&b);
  mgr().Update(0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "late"}));
}

TEST_F(UpdatableMgrTest, UnregisteringSelfMakesNextEntryMissOneFrame) {
  Ticker a("a"), b("b"), c("c");
  // Removing a moves b to index 0 while the walk goes on to index 1, which is now c. The next walk
  // starts at 0 and reaches b again.
  a.on_update = [&] { mgr().TryOff(&a); };
  mgr().TryOn(&a);
  mgr().TryOn(&b);
  mgr().TryOn(&c);
  mgr().Update(0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "c"}));
  g_calls.clear();
  mgr().Update(0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b", "c"}));
}

TEST_F(UpdatableMgrTest, ThrowingEntryStopsFrameNextFrameStartsAgain) {
  Ticker a("a"), b("b");
  bool thrown = false;
  a.on_update = [&] {
    if (!thrown) {
      thrown = true;
      throw std::runtime_error("boom");
    }
  };
  mgr().TryOn(&a);
  mgr().TryOn(&b);
  EXPECT_THROW(mgr().Update(0), std::runtime_error);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a"}));
  // The exception does not unregister a, so the second walk calls it again before b.
  mgr().Update(0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(UpdatableMgrTest, DestroyedEntryLeavesTheLists) {
  auto* t = new Ticker("t");
  Ticker keep("keep");
  mgr().TryOn(t);
  mgr().TryOn(&keep);
  delete t;  // would otherwise dangle
  // Destroying an entry takes it off the lists by itself; no TryOff is needed first.
  EXPECT_EQ(mgr().UpdateCount(), 1u);
  mgr().Update(0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"keep"}));
}

TEST_F(UpdatableMgrTest, DestroyInstEmptiesListsAndKeepsInstance) {
  Both b;
  mgr().TryOn(&b);
  UpdatableMgr* before = UpdatableMgr::Inst();
  mgr().DestroyInst();
  EXPECT_EQ(UpdatableMgr::Inst(), before);
  EXPECT_EQ(mgr().UpdateCount(), 0u);
}

struct Counted : Singleton<Counted> {
  static inline int inits = 0;
  static inline Counted* seen_in_init = nullptr;
  void InitInst() override {
    ++inits;
    // Calling Inst() inside InitInst works only if the pointer is stored first; otherwise it would
    // create another instance and recurse.
    seen_in_init = Inst();
  }
};

TEST(SingletonTest, CreatesOnceAndStoresBeforeInit) {
  Counted::ResetInst();
  // The counter is static and outlives the instance, so it is cleared separately.
  Counted::inits = 0;
  Counted* a = Counted::Inst();
  Counted* b = Counted::Inst();
  EXPECT_EQ(a, b);
  EXPECT_EQ(Counted::inits, 1);
  EXPECT_EQ(Counted::seen_in_init, a);
}

}  // namespace
