// Error tiers, the singleton registry and the world fixture's leak check.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/check.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/singletons.h"
#include "engine/core/status.h"
#include "engine/tasks/task.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

/* CHECK AND LOG-AND-RETURN */

int Halve(int v) {
  // The order of the checks decides the result: 3 is odd, logs an error and gives -1; 0 is even,
  // so it passes to the second check, logs a warning and gives 0; 8 passes both and gives 4.
  ERR_FAIL_COND_V(v % 2 != 0, -1, "odd value " + std::to_string(v));
  WARN_FAIL_COND_V(v == 0, 0, "zero");
  return v / 2;
}

// The flag is set only after the check, so it shows whether the macro really left the function.
void Touch(int* p, bool& touched) {
  ERR_FAIL_COND(p == nullptr, "no target");
  touched = true;
}

TEST(CheckTest, FailHelpersLogTheirTextAtTheirLevelAndReturnTheSafeValue) {
  LogCapture cap;
  EXPECT_EQ(Halve(8), 4);
  EXPECT_EQ(Halve(3), -1);
  EXPECT_EQ(Halve(0), 0);
  bool touched = false;
  Touch(nullptr, touched);
  EXPECT_FALSE(touched);
  EXPECT_EQ(cap.Texts(LogType::Error), (std::vector<std::string>{"odd value 3", "no target"}));
  EXPECT_EQ(cap.Texts(LogType::Warning), (std::vector<std::string>{"zero"}));
}

TEST(CheckDeathTest, CheckNamesFileLineAndConditionThenAborts) {
  int answer = 41;
  // The statement runs in a child process, so its abort does not end the test run, and the pattern
  // is matched against the child's error output. The line number is left open, so edits above do
  // not break it.
  EXPECT_DEATH(CHECK(answer == 42), R"(CHECK failed: .*tiers_test\.cpp:[0-9]+: answer == 42)");
  EXPECT_DEATH(CHECK_MSG(answer > 50, "too small"), "answer > 50: too small");
  CHECK(answer == 41);  // a holding check does nothing
}

/* STATUS */

StatusOr<int> ParseDigit(char c) {
  if (c < '0' || c > '9') return InvalidArgument(std::string("not a digit: ") + c);
  return c - '0';
}

// Stops at the first bad character and hands on ParseDigit's status unchanged. The sum so far
// stays in out: for "1x3" it is 1. The value of d is read only after its status has been checked.
Status SumDigits(const std::string& s, int& out) {
  out = 0;
  for (char c : s) {
    auto d = ParseDigit(c);
    RETURN_IF_ERROR(d.status());
    out += *d;
  }
  return OkStatus();
}

TEST(StatusTest, OkIsZeroErrorsAreNegativeAndCarryTheirText) {
  EXPECT_EQ(static_cast<int>(StatusCode::kOk), 0);
  for (StatusCode c : {StatusCode::kNotFound, StatusCode::kInvalidArgument, StatusCode::kFailedPrecondition,
                       StatusCode::kDataLoss, StatusCode::kUnavailable, StatusCode::kUnsupported,
                       StatusCode::kCancelled, StatusCode::kUnknown})
    EXPECT_LT(static_cast<int>(c), 0) << StatusCodeName(c);
  int sum = 0;
  EXPECT_TRUE(SumDigits("123", sum).ok());
  EXPECT_EQ(sum, 6);
  Status bad = SumDigits("1x3", sum);
  EXPECT_EQ(bad, InvalidArgument("not a digit: x"));
  EXPECT_EQ(bad.message(), "not a digit: x");
  // A StatusOr built from an ok status still has no value: it fails.
  StatusOr<int> none{OkStatus()};
  EXPECT_FALSE(none.ok());
  // The ok status is replaced by kUnknown, so ok() and the code do not contradict each other.
  EXPECT_EQ(none.status().code(), StatusCode::kUnknown);
}

TEST(StatusDeathTest, ReadingTheValueOfAFailureIsABug) {
  StatusOr<int> r = NotFound("gone");
  // The text of the stored status is appended to the check's message, which tells why there is no
  // value.
  EXPECT_DEATH((void)r.value(), "StatusOr has a value: gone");
}

TEST(TaskDeathTest, ResultOfAnUnfinishedTaskIsACheck) {
  TaskSource<int> src;
  Task<int> t = src.task();
  // This runs in a child process, so the task here is still unfinished and can be given its result
  // below.
  EXPECT_DEATH((void)t.Result(), "Result\\(\\) of an unfinished task");
  src.SetResult(3);
  EXPECT_EQ(t.Result(), 3);
}

/* SINGLETONS */

struct Counter {
  // These count over the whole process and are not set back, so a test compares them with values
  // read beforehand.
  static inline int made = 0, reset = 0;
  Counter() { ++made; }
  static Counter* Inst() { return SingletonSlot<Counter>::GetOrMake(); }
  // ResetSingletons reaches the instance through this function, as the raised count shows, so a
  // type can add its own work to the reset.
  static void ResetInst() {
    ++reset;
    SingletonSlot<Counter>::Reset();
  }
};

struct Reviver {
  // Its destructor asks for the other instance: the slot is empty by then,
  // so a reset never hands out the instance being destroyed.
  ~Reviver() { seen_during_reset = SingletonSlot<Reviver>::Get(); }
  // Starts as a non-null marker that is compared but not dereferenced. Reading null later proves
  // both that the destructor ran and that it found the slot empty.
  static inline Reviver* seen_during_reset = reinterpret_cast<Reviver*>(1);
  static void ResetInst() { SingletonSlot<Reviver>::Reset(); }
};

TEST(SingletonsTest, OneRegistryResetsEveryInstanceAndEachItsOwn) {
  Counter* a = Counter::Inst();
  EXPECT_EQ(Counter::Inst(), a);
  SingletonSlot<Reviver>::GetOrMake();
  int made = Counter::made, reset = Counter::reset;
  auto names = RegisteredSingletons();
  // Inst was called twice, but only the call that made the instance may register the type.
  EXPECT_EQ(std::count(names.begin(), names.end(), typeid(Counter).name()), 1);

  ResetSingletons();
  EXPECT_EQ(Counter::reset, reset + 1);
  EXPECT_EQ(SingletonSlot<Counter>::Get(), nullptr);
  EXPECT_EQ(Reviver::seen_during_reset, nullptr);
  Counter::Inst();
  EXPECT_EQ(Counter::made, made + 1);
  // Made again: registered once still.
  names = RegisteredSingletons();
  EXPECT_EQ(std::count(names.begin(), names.end(), typeid(Counter).name()), 1);
  // A type's own reset empties its slot without going through the registry.
  Counter::ResetInst();
  EXPECT_EQ(SingletonSlot<Counter>::Get(), nullptr);
}

/* WORLD FIXTURE */

struct ChildMaker : Behaviour {
  // Adds a child to an object whose destruction has already begun.
  void OnDestroy() override { GameObject::Create("made while dying", gameObject()); }
};

// Long enough to be still waiting when the world is checked.
Task<void> WaitLong() { co_await Seconds(1000); }

class WorldFixtureTest : public test_support::WorldFixture {
 protected:
  static void LeaveAWait() {
    Spawn(WaitLong());
    test_support::ExpectWorldEnded();
    test_support::ResetWorld();  // so that only the check above fails
  }
};

TEST_F(WorldFixtureTest, ObjectsAreCountedAndEndWithTheScene) {
  auto* root = GameObject::Create("root");
  GameObject::Create("child", root);
  // Root and child are both counted, not just the roots. Once the world has ended the report is
  // empty.
  EXPECT_EQ(LiveCountReport(), "scene objects: 2\n");
  EXPECT_EQ(test_support::EndWorld(), "");
}

TEST_F(WorldFixtureTest, AWaitingCoroutineFailsTheTest) {
  // The macro takes in the expected failure and asks for exactly one, so a second report from
  // LeaveAWait would fail the test.
  EXPECT_NONFATAL_FAILURE(LeaveAWait(), "pending task waits: 1");
}

TEST_F(WorldFixtureTest, AChildMadeDuringOnDestroyDiesWithItsParent) {
  // It used to stay alive, unreachable, with a dangling parent.
  auto* go = GameObject::Create("dying");
  go->AddComponent<ChildMaker>();
  GameObject::Destroy(go);
  // Counts the dying object and the child its callback made; both must be gone.
  EXPECT_EQ(GameObject::LiveCount(), 0u);
}

TEST(LiveCountersTest, ProbesAreNamedAndReplaceable) {
  size_t n = 2;
  // The probe refers to the local n, so it must be replaced before this test returns.
  RegisterLiveCounter("test things", [&n] { return n; });
  EXPECT_NE(LiveCountReport().find("test things: 2\n"), std::string::npos);
  // The same name replaces the earlier probe instead of adding one. A count of 0 is left out of
  // the report, while LiveCounts still holds the entry once.
  RegisterLiveCounter("test things", [] { return size_t{0}; });
  EXPECT_EQ(LiveCountReport().find("test things"), std::string::npos);
  size_t seen = 0;
  for (auto& c : LiveCounts()) seen += c.name == "test things";
  EXPECT_EQ(seen, 1u);
}

}  // namespace
