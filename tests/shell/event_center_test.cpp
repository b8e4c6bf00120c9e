/*
 * Checks how handlers bound to a key and a target are ordered, told apart and called, above all
 * when a handler changes the bindings in the middle of a dispatch. A dispatch copies the list of
 * targets at its start but walks each target's handlers live, and most expectations here follow
 * from that. The bindings are static and shared by the whole process, so the fixture clears them
 * around each test. Recording handlers append to one list, which the tests compare with the
 * expected order.
 */
#include "src/shell/event_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

using engine::Object;
using engine::ObjectArray;

namespace {

// Has no text form of its own, so it prints as "Object" in the recorded calls. The name plays no
// part in comparing targets.
struct Target : engine::RefObject {
  std::string name;
  explicit Target(std::string n) : name(std::move(n)) {}
};

class EventCenterTest : public ::testing::Test {
 protected:
  void SetUp() override { EventCenter::ClearAll(); }
  // Recording handlers hold a pointer to the fixture, so they must be gone before it is destroyed.
  void TearDown() override { EventCenter::ClearAll(); }
  std::vector<std::string> calls;
  // Each call is noted as tag:target followed by the arguments, so "h1" on "t1" with 7 gives
  // "h1:t1,7".
  EventHandle Record(std::string tag) {
    return [this, tag](const Object& target, const ObjectArray& args) {
      std::string s = tag + ":" + target.ToString();
      for (auto& a : args) s += "," + a.ToString();
      calls.push_back(s);
    };
  }
};

TEST_F(EventCenterTest, TargetsInFirstBindOrderWithOwnTarget) {
  EventCenter::Bind("K", Object("t1"), Record("h1"));
  EventCenter::Bind("K", Object("t2"), Record("h2"));
  EventCenter::Dispatch("K", {Object(7)});
  EXPECT_EQ(calls, (std::vector<std::string>{"h1:t1,7", "h2:t2,7"}));
  // Unbind and bind again: the target keeps its first position.
  EventCenter::Unbind("K", Object("t1"));
  EventCenter::Bind("K", Object("t1"), Record("h1b"));
  calls.clear();
  EventCenter::Dispatch("K");
  EXPECT_EQ(calls, (std::vector<std::string>{"h1b:t1", "h2:t2"}));
}

TEST_F(EventCenterTest, SameHandlerTwiceWarnsAndKeepsOne) {
  engine::LogCapture log;
  EventHandle h = Record("h");
  EventCenter::Bind("K", Object("t"), h);
  EventCenter::Bind("K", Object("t"), h);
  EXPECT_EQ(EventCenter::HandlerCount("K", Object("t")), 1u);
  EXPECT_EQ(log.Texts(engine::LogType::Warning), (std::vector<std::string>{"该回调已注册过该事件：K"}));
  // Same method on the same object counts as the same handler.
  Target owner("o");
  // Two separate handler objects with equal identity: same owner, same method name. The second
  // bind adds nothing, so the count is h plus one, which is 2.
  auto m1 = EventHandle::WithIdentity(std::make_shared<engine::MethodIdentity>(&owner, "OnK"), Record("m"));
  auto m2 = EventHandle::WithIdentity(std::make_shared<engine::MethodIdentity>(&owner, "OnK"), Record("m"));
  EventCenter::Bind("K", Object("t"), m1);
  EventCenter::Bind("K", Object("t"), m2);
  EXPECT_EQ(EventCenter::HandlerCount("K", Object("t")), 2u);
}

TEST_F(EventCenterTest, RefTargetsCompareByIdentity) {
  auto a = std::make_shared<Target>("a");
  // Same name as a on purpose: if targets were compared by content, the Unbind below would remove
  // hb too.
  auto b = std::make_shared<Target>("a");
  EventCenter::Bind("K", Object(a), Record("ha"));
  EventCenter::Bind("K", Object(b), Record("hb"));
  EventCenter::Unbind("K", Object(a));
  EventCenter::Dispatch("K");
  EXPECT_EQ(calls, (std::vector<std::string>{"hb:Object"}));
}

TEST_F(EventCenterTest, HandlerAddedDuringDispatchToWalkedListIsCalled) {
  EventCenter::Bind("K", Object("t"), [this](const Object&, const ObjectArray&) {
    calls.push_back("first");
    // Joins the list of "t" being walked now, so it runs in this dispatch. "new-target" is not in
    // the copied targets, so "late" has to wait for another dispatch.
    EventCenter::Bind("K", Object("t"), Record("added"));
    EventCenter::Bind("K", Object("new-target"), Record("late"));
  });
  EventCenter::Dispatch("K");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added:t"}));
}

TEST_F(EventCenterTest, UnbindDuringDispatchStopsRemainingHandlers) {
  EventCenter::Bind("K", Object("t"), [this](const Object&, const ObjectArray&) {
    calls.push_back("first");
    // Empties the list being walked, so "second" is not reached. The target can be bound again
    // afterwards.
    EventCenter::Unbind("K", Object("t"));
  });
  EventCenter::Bind("K", Object("t"), Record("second"));
  EventCenter::Dispatch("K");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  EventCenter::Bind("K", Object("t"), Record("again"));
  calls.clear();
  EventCenter::Dispatch("K");
  EXPECT_EQ(calls, (std::vector<std::string>{"again:t"}));
}

TEST_F(EventCenterTest, ClearAllDuringDispatchFinishesCopiedTargets) {
  EventCenter::Bind("K", Object("t1"), [this](const Object&, const ObjectArray&) {
    calls.push_back("t1");
    EventCenter::ClearAll();
  });
  EventCenter::Bind("K", Object("t2"), Record("t2"));
  EventCenter::Dispatch("K");
  // t2 still runs because its entry was copied before t1 cleared the bindings. The next dispatch
  // finds nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"t1", "t2:t2"}));
  calls.clear();
  EventCenter::Dispatch("K");
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventCenterTest, ExceptionLeavesDispatchAndNoneTargetIsRejected) {
  EventCenter::Bind("K", Object("t1"),
                    [](const Object&, const ObjectArray&) { throw std::runtime_error("x"); });
  EventCenter::Bind("K", Object("t2"), Record("never"));
  // The exception passes through Dispatch to its caller, and the targets after t1 are skipped.
  EXPECT_THROW(EventCenter::Dispatch("K"), std::runtime_error);
  EXPECT_TRUE(calls.empty());
  EXPECT_THROW(EventCenter::Bind("K", Object(), Record("x")), std::invalid_argument);
  EXPECT_THROW(EventCenter::Unbind("K", Object()), std::invalid_argument);
}

}  // namespace
