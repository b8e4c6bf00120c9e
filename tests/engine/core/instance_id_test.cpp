// Instance ids of objects and components, sibling indices past the end,
// and profiler samples closed by scope.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/core/profiler.h"
#include "engine/core/scene.h"
#include "tests/support/world_fixture.h"

namespace {

class InstanceIdTest : public test_support::WorldFixture {};

TEST_F(InstanceIdTest, NeverReusedAcrossObjectsAndComponents) {
  std::set<int> seen;
  for (int round = 0; round < 3; ++round) {
    auto* a = engine::GameObject::Create("a");
    auto* b = engine::GameObject::Create("b", a);
    // Objects and their transforms draw from one set of ids. Each round adds four, so three rounds
    // must give twelve different numbers; insert answers false in second for a repeat.
    for (int id : {a->GetInstanceID(), a->transform()->GetInstanceID(), b->GetInstanceID(),
                   b->transform()->GetInstanceID()})
      EXPECT_TRUE(seen.insert(id).second) << id;
    engine::GameObject::Destroy(a);  // slots are reused, ids are not
  }
}

TEST_F(InstanceIdTest, SiblingIndexPastTheEndMeansLast) {
  auto* p = engine::GameObject::Create("p");
  auto* a = engine::GameObject::Create("a", p);
  auto* b = engine::GameObject::Create("b", p);
  auto* c = engine::GameObject::Create("c", p);
  // Both ends clamp: 99 moves the object behind its siblings and a negative index moves it to the
  // front, while the others keep their order.
  a->SetSiblingIndex(99);
  EXPECT_EQ(p->children(), (std::vector<engine::GameObject*>{b, c, a}));
  a->SetSiblingIndex(-5);
  EXPECT_EQ(p->children(), (std::vector<engine::GameObject*>{a, b, c}));
}

TEST(ProfilerTest, SampleClosesOnException) {
  // The samples are global, so leftovers from an earlier test would spoil the exact list compared
  // below.
  engine::Profiler::Clear();
  try {
    engine::ProfilerSample s("outer");
    engine::ProfilerSample t("inner");
    // Leaving the block destroys the samples in reverse order of their creation, so "inner" closes
    // first and stands first in the list.
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(engine::Profiler::OpenSamples().empty());
  EXPECT_EQ(engine::Profiler::ClosedSamples(), (std::vector<std::string>{"inner", "outer"}));
  engine::Profiler::EndSample();  // nothing open: nothing happens
  engine::Profiler::Clear();
}

// Each closed sample has its duration; the outer one spans the inner one.
TEST(ProfilerTest, ClosedSamplesCarryTheirDurations) {
  engine::Profiler::Clear();
  {
    engine::ProfilerSample outer("outer");
    {
      engine::ProfilerSample inner("inner");
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Durations are listed in closing order, so d[0] is the inner sample and d[1] the outer one.
  const auto& d = engine::Profiler::ClosedDurations();
  ASSERT_EQ(d.size(), 2u);
  // Durations are in seconds. sleep_for waits at least the time asked for but may take longer, so
  // only a lower bound can be tested.
  EXPECT_GE(d[0], 0.002);
  EXPECT_GE(d[1], d[0]);
  engine::Profiler::Clear();
  EXPECT_TRUE(engine::Profiler::ClosedDurations().empty());
}

}  // namespace
