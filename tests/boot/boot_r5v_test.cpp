// The second scene's behaviour without content: the log and pause events,
// the scene fields, the fake-disconnect switch and a start that finds no
// configuration asset. The whole start on the sample content runs in the
// client's end-to-end test.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/profiler.h"
#include "engine/core/scene.h"
#include "src/boot/boot_r5v.h"
#include "src/holders/hit_shake_curve.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"
#include "src/shell/updatable_mgr.h"
#include "tests/support/world_fixture.h"

using engine::LogCapture;
using engine::LogType;

namespace {

// Runs one Boot_R5V on manually stepped frames and checks it through captured log lines and the
// events it sends. Without content the start fails at its load, so the tests that watch events
// create the behaviour, step a few frames to let that failure pass, and only then bind the
// listener; bound earlier, it would also collect the start's own lines and the exact event lists
// would not match. The listener stores what it receives in events_. The fake-disconnect switch and
// the curve slot are process-wide, so the fixture resets them around the tests.
struct Event {
  std::string text, stack;
  // The LogType as a number, as the event carries it: error 0, assert 1, warning 2, info 3,
  // exception 4.
  int64_t type;
};

class BootR5VTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    GlobalVar::FakeDisconnect = false;
    GOHolder::HitShakeCurveSlot::Set(nullptr);
  }
  void TearDown() override {
    // The slot outlives the behaviour that filled it, so destroying the objects would not empty it
    // for the next test.
    GOHolder::HitShakeCurveSlot::Set(nullptr);
    WorldFixture::TearDown();
  }

  // Adds the component by its registered name, with `fields` standing for the scene document's
  // values. The cast is unchecked and relies on that name giving a Boot_R5V.
  Boot_R5V* Create(const nlohmann::json& fields = nlohmann::json::object()) {
    auto* go = engine::GameObject::Create("Boot_R5V");
    return static_cast<Boot_R5V*>(go->AddComponentByName("Boot_R5V", fields));
  }
  // Lets the start reach its end (here: the missing configuration).
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Application::Get().Step(1.0f / 60);
  }
  // The handler captures `this` and reads three arguments in a fixed order: text, stack, type.
  // `also` runs inside the dispatch, so whatever it logs or throws happens while the behaviour is
  // still forwarding a line.
  void ListenLog(std::function<void(const Event&)> also = nullptr) {
    EventCenter::Bind(FightEvent::ON_LOG_RECEIVED, engine::Object("test"),
                      [this, also](const engine::Object&, const engine::ObjectArray& a) {
                        Event e{a.at(0).AsString(), a.at(1).AsString(), a.at(2).AsInt()};
                        // Stored before `also` runs, so a handler that throws still leaves its
                        // event on record.
                        events_.push_back(e);
                        if (also) also(e);
                      });
  }
  std::vector<std::string> EventTexts() const {
    std::vector<std::string> out;
    for (auto& e : events_) out.push_back(e.text);
    return out;
  }
  std::vector<Event> events_;
};

TEST_F(BootR5VTest, WithoutConfigurationTheStartEndsAtItsLoadWithANamedError) {
  LogCapture log;
  Boot_R5V* boot = Create();
  ASSERT_EQ(Boot_R5V::Instance(), boot);
  Frames(5);
  auto exceptions = log.Texts(LogType::Exception);
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].find("no configuration asset Config/Config_Unpacked.txt"), std::string::npos)
      << exceptions[0];
  EXPECT_FALSE(log.Contains("ChargeConfig 商品数"));
  EXPECT_FALSE(log.Contains("TapTap IAP"));
  EXPECT_FALSE(log.Contains("the start is complete"));
  // The exception leaves the start early; a profiler sample still open here would swallow the
  // samples of later work.
  EXPECT_TRUE(engine::Profiler::OpenSamples().empty());
}

TEST_F(BootR5VTest, EveryLogLineReachesTheScriptWithItsType) {
  Create();
  Frames(5);
  ListenLog();
  // The five calls follow the numeric order of LogType, so the loop below can compare each event's
  // type with its index. No frame is stepped before the check: lines from the main thread are
  // dispatched at once.
  engine::LogError("e");
  engine::LogMessage(LogType::Assert, "a", "at x");
  engine::LogWarning("w");
  engine::LogInfo("i");
  engine::LogException("x");
  ASSERT_EQ(events_.size(), 5u);
  for (int t = 0; t < 5; ++t) EXPECT_EQ(events_[t].type, t) << events_[t].text;
  EXPECT_EQ(events_[1].stack, "at x");
  EXPECT_EQ(events_[0].stack, "");
  // Socket-thread lines wait for the next frame and keep their order.
  events_.clear();
  std::thread t([] {
    engine::LogInfo("t1");
    engine::LogWarning("t2");
  });
  // Joined before the check, so both lines have certainly been logged when the list is still
  // expected to be empty; the next frame then delivers them.
  t.join();
  EXPECT_TRUE(events_.empty());
  Frames(1);
  EXPECT_EQ(EventTexts(), (std::vector<std::string>{"t1", "t2"}));
}

// A line logged inside a handler is written but not dispatched again. Otherwise "one" would cause
// "handler saw one", which would cause "handler saw handler saw one", without end.
TEST_F(BootR5VTest, AHandlerThatLogsGetsOneEventPerLine) {
  Create();
  Frames(5);
  LogCapture log;
  ListenLog([](const Event& e) { engine::LogInfo("handler saw " + e.text); });
  engine::LogInfo("one");
  engine::LogInfo("two");
  EXPECT_EQ(EventTexts(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(log.Count("handler saw one"), 1);
  EXPECT_EQ(log.Count("handler saw two"), 1);
}

// The exception must not escape from the LogInfo call that set off the event. It becomes one
// exception line, and that line is not sent to the handler either: the list holds just "bad" and
// "later".
TEST_F(BootR5VTest, AHandlerThatThrowsIsLoggedOnceAndLaterLinesGoOn) {
  Create();
  Frames(5);
  LogCapture log;
  ListenLog([](const Event& e) {
    if (e.text == "bad") throw std::runtime_error("handler broke");
  });
  engine::LogInfo("bad");
  engine::LogInfo("later");
  EXPECT_EQ(EventTexts(), (std::vector<std::string>{"bad", "later"}));
  auto exceptions = log.Texts(LogType::Exception);
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].find("handler broke"), std::string::npos);
}

TEST_F(BootR5VTest, PauseAndResumeLogThenDispatch) {
  Create();
  Frames(5);
  ListenLog();
  std::vector<std::string> order;
  std::vector<bool> flags;
  EventCenter::Bind(FightEvent::ON_APPLICATION_PAUSE, engine::Object("test"),
                    [&](const engine::Object&, const engine::ObjectArray& a) {
                      flags.push_back(a.at(0).AsBool());
                      // Notes the newest log event at the moment the pause event arrives. If the
                      // dispatch came before the log line, the first entry would be "" and the
                      // second would still show True.
                      order.push_back(events_.empty() ? "" : events_.back().text);
                    });
  engine::Application::Get().SetPaused(true);
  engine::Application::Get().SetPaused(false);
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));
  EXPECT_EQ(order, (std::vector<std::string>{"[Boot_R5V] OnApplicationPause: True",
                                             "[Boot_R5V] OnApplicationPause: False"}));
}

// A malformed field is reported once by name and keeps its default, and the remaining fields are
// still read: "seven" leaves varInt2 at 0, 1e300 is beyond the range of a float and leaves
// varFloat2 at 0, and keys that are not a list leave an empty curve.
TEST_F(BootR5VTest, SceneFieldsAndTheHitShakeCurve) {
  LogCapture log;
  Boot_R5V* boot =
      Create({{"varInt", 7},
              {"varInt2", "seven"},
              {"varFloat", 0.25},
              {"varBool", true},
              {"varString", "s"},
              {"varV3", {{"x", 1}, {"y", 2}, {"z", 3}}},
              {"varFloat2", 1e300},
              {"_hitShakeCurve", {{"keys", {{{"time", 0}, {"value", 0}}, {{"time", 1}, {"value", 2}}}}}},
              {"_dropCurve", {{"keys", "none"}}}});
  EXPECT_EQ(boot->varInt, 7);
  EXPECT_EQ(boot->varInt2, 0);
  EXPECT_FLOAT_EQ(boot->varFloat, 0.25f);
  EXPECT_TRUE(boot->varBool);
  EXPECT_EQ(boot->varString, "s");
  EXPECT_EQ(boot->varV3, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(boot->DropCurve()->length(), 0);
  EXPECT_EQ(log.Count("scene field varInt2 is malformed"), 1);
  EXPECT_EQ(log.Count("scene field _dropCurve is malformed"), 1);
  EXPECT_EQ(log.Count("scene field varFloat2 is malformed"), 1);
  EXPECT_FLOAT_EQ(boot->varFloat2, 0.f);
  ASSERT_EQ(boot->HitShakeCurve()->length(), 2);
  // The holders' slot keeps the curve after the behaviour is gone.
  auto slot = GOHolder::HitShakeCurveSlot::Get();
  ASSERT_TRUE(slot);
  engine::GameObject::Destroy(boot->gameObject());
  Frames(5);
  EXPECT_EQ(Boot_R5V::Instance(), nullptr);
  ASSERT_TRUE(GOHolder::HitShakeCurveSlot::Get());
  EXPECT_FLOAT_EQ(GOHolder::HitShakeCurveSlot::Get()->Evaluate(1), 2.f);
}

// The listener is bound after the destruction, so an event here could only come from a log hook
// the behaviour had left behind.
TEST_F(BootR5VTest, AGoneBehaviourSendsNoMoreEvents) {
  Boot_R5V* boot = Create();
  Frames(5);
  engine::GameObject::Destroy(boot->gameObject());
  Frames(2);
  ASSERT_EQ(Boot_R5V::Instance(), nullptr);
  ListenLog();
  engine::LogInfo("nobody");
  EXPECT_TRUE(events_.empty());
}

// Each frame, late frame and fixed step reaches the registry once, with the
// frame time and the fixed-step time; an inert second behaviour adds none.
TEST_F(BootR5VTest, TicksReachTheRegistryOnce) {
  struct Counter : Updatable::IAllUpdatable {
    int updates = 0, lates = 0, fixeds = 0;
    float lastDelta = 0, lastFixed = 0;
    void Update(float d) override {
      ++updates;
      lastDelta = d;
    }
    void LateUpdate(float) override { ++lates; }
    void FixedUpdate(float d) override {
      ++fixeds;
      lastFixed = d;
    }
  } counter;
  Create();
  // If the second behaviour forwarded ticks as well, ten frames would count 20 updates instead of
  // 10.
  Create();  // the scene loaded again beside the running one
  Updatable::UpdatableMgr::Inst()->TryOn(&counter);
  Frames(10);
  // The counter lives on this stack frame, so it has to leave the registry before the test
  // returns.
  Updatable::UpdatableMgr::Inst()->TryOff(&counter);
  EXPECT_EQ(counter.updates, 10);
  EXPECT_EQ(counter.lates, 10);
  EXPECT_GT(counter.fixeds, 0);
  EXPECT_FLOAT_EQ(counter.lastDelta, engine::Time::deltaTime);
  EXPECT_FLOAT_EQ(counter.lastFixed, engine::Time::fixedDeltaTime);
}

TEST_F(BootR5VTest, FakeDisconnectFalseOnlyClearsTheSwitch) {
  GlobalVar::FakeDisconnect = true;
  Boot_R5V::SetFakeDisconnect(false);
  EXPECT_FALSE(Boot_R5V::FakeDisconnect());
  Boot_R5V::SetFakeDisconnect(true);
  EXPECT_TRUE(Boot_R5V::FakeDisconnect());
  // The flag is static; cleared here so that suites without this fixture's SetUp do not start with
  // it set.
  GlobalVar::FakeDisconnect = false;
}

}  // namespace
