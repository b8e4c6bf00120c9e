/*
 * Checks how the settings file is read, with its defaults, its strict type and range checks and
 * the sections that fill static values, and then the small native helpers around it: platform
 * mapping, logging, Android calls and the iOS object. JSON goes in either directly through
 * FromJson or through a temporary file and LoadSettingsFile. Loading changes process-wide state,
 * as does setting a device profile, so the fixture resets the application after each test.
 */
#include "src/shell/game_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "src/shell/android_utils.h"
#include "src/shell/log.h"

namespace {

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the path is returned. A second call with the same name overwrites the file.
std::string WriteTemp(const std::string& name, const std::string& text) {
  auto p = std::filesystem::temp_directory_path() / ("settings-test-" + name);
  std::ofstream(p) << text;
  return p.string();
}

class SettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Application::Get().Reset(); }
};

TEST_F(SettingsTest, MissingMembersTakeDefaults) {
  // Gives just fonts, the one member that has no default; leaving it out is an error, as the next
  // test shows.
  auto g = GameSettings::FromJson({{"fonts", {"Main"}}});
  EXPECT_EQ(g->Ver, "9.9.9");
  EXPECT_EQ(g->DesignResolution, (engine::Vector2Int{750, 1650}));
  EXPECT_EQ(g->AssetPlayMode, 0);
  EXPECT_EQ(g->AssetRootPath, "Assets/Res");
  EXPECT_EQ(g->R5VUpdateStaticVersionRequestTimeout, 5);
  EXPECT_TRUE(g->IsDev);
  EXPECT_EQ(g->DevJSPath, "D:/Tavrin/TsProj/output");
  EXPECT_EQ(g->ScriptDebugPort, 46000);
  EXPECT_EQ(g->TapTapAppID, "530962");
  EXPECT_EQ(g->LanguageCode, std::nullopt);
  EXPECT_EQ(GameSettings::FromJson({{"fonts", {"Main"}}, {"LanguageCode", "en"}})->LanguageCode, "en");
  EXPECT_EQ(g->DevicePlatform_Int(), 0);
  EXPECT_EQ(g->SDKType_Int(), 0);
  EXPECT_EQ(g->ZorvBiUrlType_Int(), 0);
  EXPECT_EQ(g->fonts.size(), 1u);
  // DEV is static, and this call fills it from the loaded object's IsDev.
  g->AssignToStatic();
  EXPECT_TRUE(GameSettings::DEV);
}

TEST_F(SettingsTest, RejectsUnusableFiles) {
  // Pairs a bad file with a part of the error text, so that the message has to name the member at
  // fault and not just report a failure.
  struct Case {
    const char* json;
    const char* error_part;
  } cases[] = {
      {R"({"GameSettings": {"fonts": []}})", "fonts"},
      {R"({"GameSettings": {}})", "fonts"},
      {R"({"GameSettings": {"fonts": ["a"], "SdkType": 2147483648}})", "SdkType"},
      {R"({"GameSettings": {"fonts": ["a"], "Ver": 5}})", "Ver"},
      {R"({"GameSettings": {"fonts": ["a"], "LanguageCode": 1}})", "LanguageCode"},
      {R"({"GameSettings": {"fonts": ["a"], "DesignResolution": [1]}})", "DesignResolution"},
      // Ints take JSON integers in range only (no float-to-int cast).
      {R"({"GameSettings": {"fonts": ["a"], "ScriptDebugPort": 1e300}})", "ScriptDebugPort"},
      {R"({"GameSettings": {"fonts": ["a"], "ScriptDebugPort": 1.5}})", "ScriptDebugPort"},
      {R"({"GameSettings": {"fonts": ["a"], "AssetPlayMode": 4294967296}})", "AssetPlayMode"},
      {R"({"GameSettings": {"fonts": ["a"], "SdkType": -1e30}})", "SdkType"},
      {R"({"GameSettings": {"fonts": ["a"], "DesignResolution": [750, 99999999999]}})", "DesignResolution"},
      {R"([1, 2])", "not a JSON object"},
      {R"({"GameSettings": )", "not a JSON object"},
  };
  // The numbers sit where a plain cast would go wrong: 2147483648 is one above the int maximum,
  // and 4294967296 would wrap to 0 in 32 bits and pass for a valid mode. Cut-off JSON gets the
  // same message as an array.
  for (auto& c : cases) {
    auto path = WriteTemp("bad.json", c.json);
    try {
      LoadSettingsFile(path);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.json;
    } catch (const SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error_part), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(LoadSettingsFile("/nonexistent/settings.json"), SettingsError);
}

TEST_F(SettingsTest, AnySdkTypeInIntRangeLoads) {
  // Values without a manager are read as "no manager" by the start-up.
  for (int v : {0, 2, 7, -5, 2147483647}) {
    auto path =
        WriteTemp("sdk.json", R"({"GameSettings": {"fonts": ["a"], "SdkType": )" + std::to_string(v) + "}}");
    EXPECT_EQ(LoadSettingsFile(path)->SDKType_Int(), v);
  }
}

TEST_F(SettingsTest, BuildSectionAndConstantsComeFromTheFile) {
  auto path = WriteTemp("good.json", R"({"GameSettings": {"fonts": ["Main"], "Ver": "1.2.3"},
    "GameConst": {"r5vVisibleUrl": "http://127.0.0.1:1/mivesk/api.client/hotLoad"},
    "build": {"SocketScrambleKey": 90, "Name": "x"}})");
  // Loading by itself fills GameConst and BuildConfig; this test does not call AssignToStatic.
  auto g = LoadSettingsFile(path);
  EXPECT_EQ(g->Ver, "1.2.3");
  EXPECT_EQ(GameConst::r5vVisibleUrl, "http://127.0.0.1:1/mivesk/api.client/hotLoad");
  EXPECT_EQ(BuildConfig::GetInt("SocketScrambleKey", 0), 90);
  EXPECT_EQ(BuildConfig::GetInt("Name", 3), 3);  // wrong type: the default
  EXPECT_EQ(BuildConfig::GetString("Missing", "d"), "d");
  // Reset brings back the built-in path, so one test's address does not carry over into the next.
  engine::Application::Get().Reset();
  EXPECT_EQ(GameConst::r5vVisibleUrl, "/mivesk/api.client/hotLoad");
}

TEST_F(SettingsTest, ActualDevicePlatformMapsTheRunningPlatform) {
  struct Case {
    const char* platform;
    DevicePlatform expect;
  } cases[] = {{"Android", DevicePlatform::Android},
               {"IPhonePlayer", DevicePlatform::IOS},
               {"WindowsPlayer", DevicePlatform::Windows},
               {"WindowsEditor", DevicePlatform::WindowsEditor}};
  for (auto& c : cases) {
    // SetProfileJson returns an error text, and an empty one means the profile was accepted.
    ASSERT_EQ(engine::Device::SetProfileJson(std::string(R"({"platform": ")") + c.platform + "\"}"), "");
    EXPECT_EQ(GameSettings::ActualDevicePlatform(), c.expect) << c.platform;
  }
  engine::LogCapture log;
  engine::Device::SetProfileJson(R"({"platform": "LinuxPlayer"})");
  EXPECT_EQ(GameSettings::ActualDevicePlatform_Int(), 0);
  EXPECT_EQ(GameSettings::ActualDevicePlatform_Int(), 0);
  // An unknown platform maps to 0 and is logged on each call, not just the first, so two calls
  // give two entries.
  EXPECT_EQ(log.Count("ActualDevicePlatform unrecognized platform: LinuxPlayer"), 2);
}

TEST_F(SettingsTest, FakeDisconnectIsAtomic) {
  // Stops the build on a platform where an atomic bool would need a lock.
  static_assert(std::atomic<bool>::is_always_lock_free);
  GlobalVar::FakeDisconnect = true;
  EXPECT_TRUE(GlobalVar::FakeDisconnect.load());
  engine::Application::Get().Reset();
  EXPECT_FALSE(GlobalVar::FakeDisconnect.load());
}

TEST(LogTest, WritesTextFormAtItsLevel) {
  engine::LogCapture log;
  Log::LogInfo(engine::Object("hello"));
  Log::LogWarning(engine::Object(42));
  Log::LogError(engine::Object(true));
  auto e = log.Entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].type, engine::LogType::Log);
  EXPECT_EQ(e[0].text, "hello");
  EXPECT_EQ(e[1].type, engine::LogType::Warning);
  EXPECT_EQ(e[1].text, "42");
  EXPECT_EQ(e[2].type, engine::LogType::Error);
  // A bool is written as "True" with a capital letter, unlike C++ or JSON.
  EXPECT_EQ(e[2].text, "True");
}

TEST_F(SettingsTest, AndroidCallsGoToTheActivityByName) {
  ASSERT_EQ(
      engine::Device::SetProfileJson(R"({"activity": {"getWifiMacAddress": "aa:bb", "getIMEI": null}})"), "");
  // Three outcomes to keep apart: a method with a value returns it, one set to null gives nullopt,
  // and one that the profile does not list gives an empty string.
  EXPECT_EQ(AndroidUtils::GetWifiMacAddress(), std::optional<std::string>("aa:bb"));
  EXPECT_EQ(AndroidUtils::GetIMEI(), std::nullopt);
  EXPECT_EQ(AndroidUtils::GetMacAddress(), std::optional<std::string>(""));
  EXPECT_EQ(AndroidUtils::JavaObject(), AndroidUtils::JavaObject());
  // A URL with shell syntax is one argument, untouched.
  std::string url = "https://example.invalid/?q=$(rm -rf ~)&x=`id`;ls";
  AndroidUtils::OpenWeb(url, true);
  auto& calls = engine::Device::ActivityCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().method, "openWeb");
  ASSERT_EQ(calls.back().args.size(), 2u);
  // The URL has to arrive whole, as a string argument of its own. Joined into a command line, its
  // $( ), backquotes and semicolon would be interpreted.
  EXPECT_EQ(std::get<std::string>(calls.back().args[0]), url);
  EXPECT_EQ(std::get<bool>(calls.back().args[1]), true);
}

TEST_F(SettingsTest, IOSUtilsIsOneKeptObject) {
  IOSUtils* a = IOSUtils::Inst();
  EXPECT_EQ(a, IOSUtils::Inst());
  EXPECT_EQ(a->gameObject()->name(), "[IOSUtils]");
  EXPECT_TRUE(a->gameObject()->dontDestroyOnLoad());
  // Destroys the object behind the kept pointer. Inst must notice this and make a new one, and the
  // old pointer a is not used from here on.
  engine::GameObject::Destroy(a->gameObject());
  EXPECT_NE(IOSUtils::Inst(), nullptr);  // made again, never dangling
}

}  // namespace
