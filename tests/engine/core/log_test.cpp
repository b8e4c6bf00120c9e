/*
 * Checks that log lines, posted work and permission answers reach their call-backs on the main
 * thread, whichever thread they came from. Lines from another thread wait until the main thread
 * delivers them, while posted work and permission answers wait for the next Step. The application
 * and the call-back list are global, so a test resets the one and removes its entry from the
 * other.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/dispatcher.h"

using namespace engine;

TEST(EngineLogTest, CallbacksRunOnMainThreadInOrder) {
  std::vector<std::string> seen;
  std::vector<bool> on_main;
  int id = AddLogCallback([&](const LogEntry& e) {
    seen.push_back(e.text);
    on_main.push_back(IsMainThread());
  });
  LogInfo("one");
  std::thread t([] {
    LogWarning("two");
    LogMessage(LogType::Assert, "three", "stack");
  });
  t.join();
  // The other thread has finished, yet its two lines are still waiting; the call-back must not run
  // over there.
  EXPECT_EQ(seen, (std::vector<std::string>{"one"}));
  LogError("four");
  RemoveLogCallback(id);
  // The waiting lines must come ahead of "four", which was logged after them.
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three", "four"}));
  for (bool m : on_main) EXPECT_TRUE(m);
  EXPECT_EQ(static_cast<int>(LogType::Exception), 4);
}

TEST(EngineLogTest, PostedWorkRunsAtTheNextFrame) {
  Application::Get().Reset();
  int ran = 0;
  std::thread t([&] { PostToMainThread([&] { ++ran; }); });
  t.join();
  // The counter needs no lock: the posted work runs inside Step, on this thread.
  EXPECT_EQ(ran, 0);
  Application::Get().Step(0.016f);
  EXPECT_EQ(ran, 1);
}

TEST(DeviceTest, PermissionsAnswerFromTheProfileAtTheNextFrame) {
  Application::Get().Reset();
  ASSERT_EQ(Device::SetProfileJson(R"({"permissions": {"a": "granted", "b": "denyOnRequest",
      "c": "denyForeverOnRequest"}})"),
            "");
  EXPECT_TRUE(Permission::HasUserAuthorizedPermission("a"));
  // "d" is not in the profile, so it starts without the permission, but a request for it is
  // granted.
  EXPECT_FALSE(Permission::HasUserAuthorizedPermission("d"));
  std::vector<std::string> got;
  PermissionCallbacks cb;
  cb.PermissionGranted = [&](const std::string& n) { got.push_back("granted:" + n); };
  cb.PermissionDenied = [&](const std::string& n) { got.push_back("denied:" + n); };
  cb.PermissionDeniedAndDontAskAgain = [&](const std::string& n) { got.push_back("forever:" + n); };
  // Requests only queue here; the answers arrive together in the next Step, in the order of
  // asking.
  for (const char* n : {"b", "c", "d"}) Permission::RequestUserPermission(n, cb);
  EXPECT_TRUE(got.empty());
  Application::Get().Step(0.016f);
  EXPECT_EQ(got, (std::vector<std::string>{"denied:b", "forever:c", "granted:d"}));
  EXPECT_TRUE(Permission::HasUserAuthorizedPermission("d"));
  EXPECT_NE(Device::SetProfileJson("[]"), "");
  Application::Get().Reset();
  EXPECT_EQ(Device::platformName(), "Android");
}

// A call-back that logs sees its own lines marked, so it can leave them
// alone; every other line, from any thread, comes unmarked and in order.
TEST(EngineLogTest, LinesLoggedInsideACallbackAreMarked) {
  std::vector<std::pair<std::string, bool>> seen;
  int id = AddLogCallback([&](const LogEntry& e) {
    seen.emplace_back(e.text, e.duringCallback);
    // The test on the text ends the nesting: without it, each nested line would log another one
    // without end.
    if (e.text == "outer") LogInfo("inner");
  });
  LogInfo("outer");
  std::thread t([] { LogInfo("thread"); });
  t.join();
  // Delivers the line that the other thread left waiting.
  PumpLog();
  LogInfo("after");
  RemoveLogCallback(id);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                      {"outer", false}, {"inner", true}, {"thread", false}, {"after", false}}));
}
