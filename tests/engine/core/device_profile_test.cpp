// The device profile's permission outcome lists and screen size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/screen.h"

using namespace engine;

namespace {

// The application, device profile and screen are global, so state is reset on both sides of each
// test. The screen has its own reset because a profile can change its size.
class DeviceProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::Get().Reset(); }
  void TearDown() override {
    Application::Get().Reset();
    Screen::Reset();
  }
  // Requests `name` once and answers the call-back that ran.
  static std::string Ask(const std::string& name) {
    std::string got;
    Permission::RequestUserPermission(
        name, {[&](const std::string&) { got = "granted"; }, [&](const std::string&) { got = "denied"; },
               [&](const std::string&) { got = "deniedForever"; }});
    // The answer comes only when a frame is stepped; without this, got would still be empty.
    // Stepping before the return also means the call-backs run while the local they capture is
    // alive.
    Application::Get().Step(1.0f / 60);
    return got;
  }
};

TEST_F(DeviceProfileTest, OutcomeListsAnswerInTurnAndRepeatTheLast) {
  ASSERT_EQ(Device::SetProfileJson(R"({"permissions": {"p.A": ["denied", "granted"], "p.B": ["deniedForever"],
                                       "p.C": "denyOnRequest"}})"),
            "");
  EXPECT_FALSE(Permission::HasUserAuthorizedPermission("p.A"));
  // Each request uses up one entry of the list: the first takes "denied", the second "granted",
  // and the third finds no more and repeats "granted". Merely checking the permission uses up
  // nothing.
  EXPECT_EQ(Ask("p.A"), "denied");
  EXPECT_FALSE(Permission::HasUserAuthorizedPermission("p.A"));
  EXPECT_EQ(Ask("p.A"), "granted");
  EXPECT_TRUE(Permission::HasUserAuthorizedPermission("p.A"));
  EXPECT_EQ(Ask("p.A"), "granted");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask("p.B"), "deniedForever");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask("p.C"), "denied");  // a fixed denial only loops
}

TEST_F(DeviceProfileTest, BadOutcomesAndScreensAreRefused) {
  // In order: an unknown outcome, an empty list, a zero width, a missing height and a screen that
  // is not a list.
  for (const char* bad : {R"({"permissions": {"p": ["maybe"]}})", R"({"permissions": {"p": []}})",
                          R"({"screen": [0, 10]})", R"({"screen": [10]})", R"({"screen": "big"})"})
    EXPECT_NE(Device::SetProfileJson(bad), "") << bad;
  // The refused screens must not have changed the size, not even in part.
  EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
  ASSERT_EQ(Device::SetProfileJson(R"({"screen": [720, 1280]})"), "");
  EXPECT_EQ(Screen::width(), 720);
  EXPECT_EQ(Screen::height(), 1280);
  // An accepted screen goes to Screen and is not kept as a section of the profile.
  EXPECT_TRUE(Device::ProfileSection("screen").is_null());
}

}  // namespace
