// The first scene's start-up: the hot-load switch and its request body, the
// start rows of the settings, the permission dialogue and its failures. Each
// start loads the sample's first-scene document with the manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/builtin.h"
#include "engine/assets/streaming_assets.h"
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/core/scene_private.h"
#include "engine/core/screen.h"
#include "engine/tasks/task.h"
#include "engine/ui/ui.h"
#include "src/boot/boot.h"
#include "src/content/update/r5v_mgr.h"
#include "src/content/update/ui_r5v_view.h"
#include "src/net/http_utils.h"
#include "src/platform/abstruct_sdk_mgr.h"
#include "src/platform/zorv/zorv_sdk_mgr.h"
#include "src/shell/game_settings.h"
#include "src/shell/ui_start_views.h"
#include "tests/net/peer_process.h"
#include "tests/support/step_until.h"

namespace fs = std::filesystem;
using engine::Application;
using engine::LogCapture;
using engine::LogType;

namespace {

// Loads the first scene, steps frames until Boot writes its status line or an exception, and reads
// the result from the log, the settings object and the global variables. LoadScene publishes
// settings_ for the scene to refer to and Run does the stepping, so a test must change settings,
// profile and URL before it loads. Much of the state is static: Reset clears it between starts,
// and TearDown and Restart first destroy the objects and wait for open requests to end. One HTTP
// peer process serves the whole suite and plays the server that answers the hot-load switch.
const char* kStatus = "===== Ver: ";
// Starts the line for an answer that arrived but is not a valid integer. A request that fails
// outright writes a different line, and the tests rely on the two staying apart.
const char* kSwitchError = "请求是否显示R5V，产生异常：";

// A file that cannot be opened gives an empty string, which then fails in the JSON parse of the
// caller.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Keeps ASCII letters and digits and writes every other byte as %XX, so " 0\n" becomes "%200%0A".
// The loop variable is unsigned because isalnum is undefined for negative values and %02X would
// print more than two digits for them.
std::string UrlEncode(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

class BootTest : public ::testing::Test {
 protected:
  // Shared by all tests of the suite; its port is known only at run time, so URLs are built
  // through Url().
  static void SetUpTestSuite() { peer_ = new net_test::PeerProcess("http_peer.py", {}); }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  void SetUp() override {
    ASSERT_GT(peer_->port(), 0);
    // The process id keeps test processes that run side by side from sharing one preferences
    // directory.
    data_ = fs::temp_directory_path() / ("boot_test_" + std::to_string(::getpid()));
    fs::remove_all(data_);
    fs::create_directories(data_);
    // Has to precede the preference calls: it points the persistent data path at data_, and the
    // preferences are cleared and saved after that.
    Reset();
    engine::PlayerPrefs::DeleteAll();
    engine::PlayerPrefs::Save();
    settings_ = Settings();
    // The default answer is a valid "1" (show), so a test that does not care about the switch gets
    // neither an error line nor a hidden flag.
    GameConst::r5vVisibleUrl = Url("/answer?text=1");
  }
  // Tests with a table of cases also call this directly, followed by SetUp, to give each row a
  // fresh start. Objects are destroyed first so their routines can end; the frames after that let
  // open requests and waits finish before the static state is cleared. Otherwise a late answer
  // could resume inside the next start.
  void TearDown() override {
    engine::detail::DestroyAllObjects();
    test_support::StepUntil([] { return HttpUtils::ActiveRequests() == 0 && engine::PendingWaits() == 0; },
                            10);
    // StepUntil may give up at its limit, and its result is not used above; these two checks turn
    // that into a failure.
    EXPECT_EQ(HttpUtils::ActiveRequests(), 0u);
    EXPECT_EQ(engine::PendingWaits(), 0u);
    Reset();
    fs::remove_all(data_);
  }
  // A new start on the same device: the preferences stay on disk.
  void Restart() {
    engine::detail::DestroyAllObjects();
    test_support::StepUntil([] { return HttpUtils::ActiveRequests() == 0 && engine::PendingWaits() == 0; },
                            10);
    Reset();
    // A new object: a test that restarts has to set its own fields again, as the earlier changes
    // are gone.
    settings_ = Settings();
    GameConst::r5vVisibleUrl = Url("/answer?text=1");
  }
  // Puts the static state back to that of a fresh process but leaves the files in data_ alone,
  // which is what lets Restart keep the preferences. The device profile is dropped too, so
  // Profile() has to be called after SetUp.
  void Reset() {
    UI_R5VView::View.reset();
    UI_GameStartView::gameStartView.reset();
    UI_HealthyGameView::View.reset();
    R5VMgr::ResetInstance();
    Application::Get().Reset();
    engine::ui::UIPackage::RemoveAllPackages();
    engine::ui::FontManager::Clear();
    engine::StreamingAssets::Reset();
    engine::Device::ResetProfile();
    ResetGlobalState();
    Application::Get().SetPersistentDataPath(data_.string());
    engine::BuiltinResources::SetRoot((fs::path(CLIENT_SOURCE_DIR) / "sample/builtin").string());
  }

  // The smallest settings that start without complaint: an empty font list would add a log line of
  // its own.
  static std::shared_ptr<GameSettings> Settings() {
    auto s = std::make_shared<GameSettings>();
    s->Ver = "9.9.9";
    s->IsDev = false;  // the health advisory: no hot update in these starts
    s->fonts = {engine::Font{"SourceHanSans"}};
    return s;
  }

  static std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(peer_->port()) + path;
  }

  // SetProfileJson answers "" on success and an error text otherwise. The assertion returns from
  // this helper only; the test itself goes on, marked as failed.
  void Profile(const std::string& json) { ASSERT_EQ(engine::Device::SetProfileJson(json), ""); }

  // Loads the sample's first scene with the test's settings.
  void LoadScene() {
    // Must come before the load, because the scene's Boot finds its settings under this name. The
    // pointer is shared, so the tests can read back what the start writes into settings_.
    engine::DocumentAssets::Publish("GameSettings", settings_);
    auto doc = nlohmann::json::parse(ReadFile(fs::path(CLIENT_SOURCE_DIR) / "sample/builtin/Boot.scene"));
    engine::SceneManager::LoadScene("Scenes/Boot", engine::SceneDocument{doc}, engine::LoadSceneMode::Single);
  }

  // Runs the start until the status line, an exception, or the frame bound.
  bool Start(LogCapture& log, int frames = 600) {
    LoadScene();
    return Run(log, frames);
  }
  // True means the status line was reached; an exception line or the frame limit gives false. The
  // test comes before each step, so a log that already holds the line costs no frame, and the
  // return after the loop covers the last step.
  bool Run(LogCapture& log, int frames = 600) {
    for (int i = 0; i < frames; ++i) {
      if (log.Contains(kStatus) || !log.Texts(LogType::Exception).empty()) return log.Contains(kStatus);
      Application::Get().Step(1.0f / 60);
      // Frames take almost no real time, while the peer answers in real time. The pause keeps a
      // pending request from using up the frame limit: 600 frames then last at least 1.2 seconds.
      if (HttpUtils::ActiveRequests()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return log.Contains(kStatus);
  }

  static std::string LineWith(const LogCapture& log, const std::string& prefix) {
    for (auto& e : log.Entries())
      if (e.text.rfind(prefix, 0) == 0) return e.text.substr(prefix.size());
    return "<none>";
  }

  static net_test::PeerProcess* peer_;
  fs::path data_;
  std::shared_ptr<GameSettings> settings_;
};
net_test::PeerProcess* BootTest::peer_ = nullptr;

// Spaces around the number are ignored, zero and below hide, above zero shows. Text, an empty
// answer, a fraction and 2147483648 (one past the 32-bit maximum) count as unreadable and leave
// the flag alone.
TEST_F(BootTest, SwitchAnswersSetOrKeepTheHiddenFlag) {
  struct Case {
    std::string text;
    int hidden;  // 1 hide, 0 show, -1 keep the asset's value after the exception line
  } cases[] = {{"0", 1},    {" 0\n", 1}, {"-3", 1},   {"1", 0},          {"7", 0},
               {"abc", -1}, {"", -1},    {"1.5", -1}, {"2147483648", -1}};
  for (const Case& c : cases)
    for (bool asset : {false, true}) {
      SCOPED_TRACE("answer \"" + c.text + "\", asset " + (asset ? "true" : "false"));
      TearDown();
      SetUp();
      // Each answer runs with both starting values; with just one of them, a kept flag could not
      // be told from one that was set to the same value.
      settings_->R5VHidden = asset;
      GameConst::r5vVisibleUrl = Url("/answer?text=" + UrlEncode(c.text));
      LogCapture log;
      ASSERT_TRUE(Start(log));
      // For example, "abc" (-1) with asset true expects true, while "1" (0) with asset true
      // expects false.
      bool expected = c.hidden < 0 ? asset : c.hidden == 1;
      EXPECT_EQ(settings_->R5VHidden, expected);
      EXPECT_EQ(log.Count(kSwitchError), c.hidden < 0 ? 1 : 0);
      // The line holds the success flag, the raw answer with its spaces, and an empty last part,
      // which is why it ends in a comma.
      EXPECT_EQ(LineWith(log, "请求是否显示R5V，结果："), "True, " + c.text + ", ");
    }
}

TEST_F(BootTest, FailedRequestsKeepTheAssetValueAndTheStartGoesOn) {
  struct Case {
    std::string url;
    std::string line;
  } cases[] = {
      {"/status/500", "Post请求错误："}, {"__closed__", "Post请求错误："}, {"/delay/6", "Post请求错误："}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    TearDown();
    SetUp();
    // True is the telling value here: a failure wrongly read as "show" would clear it.
    settings_->R5VHidden = true;
    // "__closed__" is a marker, not a path: it selects a loopback port where no server is
    // expected, so the connection itself fails.
    GameConst::r5vVisibleUrl = c.url == "__closed__" ? "http://127.0.0.1:1/hotLoad" : Url(c.url);
    LogCapture log;
    auto begin = std::chrono::steady_clock::now();
    // The delayed answer is waited out in real time, far longer than the default of 600 frames
    // would last.
    ASSERT_TRUE(Start(log, 100000));
    EXPECT_TRUE(settings_->R5VHidden);
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_EQ(log.Count(kSwitchError), 0);
    EXPECT_NE(UI_HealthyGameView::View, nullptr);
    if (c.url == "/delay/6") {  // the view follows the time-out
      // Measured with the steady clock because the engine's own clock is stepped by hand. Less
      // than 4.5 seconds would mean the start went on without waiting for the request.
      EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(4500));
    }
  }
}

// The peer sends back what it received, so the logged body can be compared with the bytes that
// went over the wire.
TEST_F(BootTest, RequestBodyAndHeader) {
  LogCapture log;
  GameConst::r5vVisibleUrl = Url("/echo");
  ASSERT_TRUE(Start(log));
  std::string body = LineWith(log, "请求是否显示R5V，参数：");
  EXPECT_EQ(body, R"({"os": "android", "channel": "", "ver": "9.9.9"})");
  EXPECT_EQ(body.size(), 48u);
  std::string result = LineWith(log, "请求是否显示R5V，结果：True, ");
  // The echoed JSON may contain ", " itself, so the cut is made at the last one, which separates
  // the empty error part.
  auto echo = nlohmann::json::parse(result.substr(0, result.rfind(", ")));
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["headers"]["content-type"], "application/json;charset=utf-8");
  std::string hex;
  // Unsigned, so a byte above 0x7F would still give two digits and fit the three-character buffer.
  for (unsigned char ch : body) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", ch);
    hex += b;
  }
  EXPECT_EQ(echo["body_hex"], hex);
}

TEST_F(BootTest, BodyFollowsPlatformChannelAndVersion) {
  struct Case {
    std::string profile;
    int sdk;
    std::string ver;
    std::string body;  // "" when no request is sent
  } cases[] = {
      {R"({"activity": {"getChannelID": 1234}})", 2, "9.9.9",
       R"({"os": "android", "channel": "1234", "ver": "9.9.9"})"},
      // A quote in the version stays valid JSON.
      {R"({})", 0, "9.\"9\\", R"({"os": "android", "channel": "", "ver": "9.\"9\\"})"},
      {R"({"platform": "IPhonePlayer"})", 0, "9.9.9", R"({"os": "ios", "channel": "", "ver": "9.9.9"})"},
      {R"({"platform": "WindowsPlayer"})", 0, "9.9.9", R"({"os": "windows", "channel": "", "ver": "9.9.9"})"},
      {R"({"platform": "Linux"})", 0, "9.9.9", R"({"os": "auto", "channel": "", "ver": "9.9.9"})"},
      {R"({"platform": "WindowsEditor"})", 0, "9.9.9", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile + " " + c.ver);
    TearDown();
    SetUp();
    Profile(c.profile);
    settings_->SdkType = static_cast<SDKType>(c.sdk);
    settings_->Ver = c.ver;
    LogCapture log;
    ASSERT_TRUE(Start(log));
    if (c.body.empty()) {
      EXPECT_FALSE(log.Contains("请求是否显示R5V"));
      continue;
    }
    std::string body = LineWith(log, "请求是否显示R5V，参数：");
    EXPECT_EQ(body, c.body);
    // With exceptions turned off, the parser marks bad input as discarded instead of throwing, so
    // a broken body fails this check and the later rows still run.
    EXPECT_FALSE(nlohmann::json::parse(body, nullptr, false).is_discarded());
    if (c.profile.find("Linux") != std::string::npos) {
      EXPECT_TRUE(log.Contains("ActualDevicePlatform unrecognized platform: Linux"));
    }
  }
}

// Neither 0 nor 7 yields a manager. The [SDKMgr] object is there all the same, but without a
// manager nothing keeps it across a scene change.
TEST_F(BootTest, SdkTypesWithoutManagerStartAtOnce) {
  for (int sdk : {0, 7}) {
    SCOPED_TRACE(sdk);
    TearDown();
    SetUp();
    settings_->SdkType = static_cast<SDKType>(sdk);
    LogCapture log;
    // Loads without running, because the checks that follow look at the state before the first
    // frame.
    LoadScene();
    EXPECT_EQ(AbstructSDKMgr::Current(), nullptr);
    EXPECT_TRUE(GlobalVar::SDKMgr.IsNone());
    ASSERT_NE(engine::GameObject::Find("[SDKMgr]"), nullptr);
    // AwakeAfter started at once: Init after its 10 frames.
    Application::Get().StepFrames(11);
    EXPECT_TRUE(log.Contains("===== Boot.Init False False ====="));
    ASSERT_TRUE(Run(log));
    // An empty scene in Single mode removes the objects of the first one; whatever is left was
    // marked to survive.
    engine::SceneManager::LoadScene(
        "Next", engine::SceneDocument{nlohmann::json{{"objects", nlohmann::json::array()}}},
        engine::LoadSceneMode::Single);
    EXPECT_EQ(engine::GameObject::Find("[SDKMgr]"), nullptr);
    EXPECT_EQ(Boot::Inst(), nullptr);
  }
}

TEST_F(BootTest, PublisherManagerIsKeptAndGivesTheIdentifiers) {
  Profile(R"({"activity": {"getDeviceUID": "uid-1", "getImei": "imei-1", "getChannelID": 5}})");
  settings_->SdkType = SDKType::Zorv;
  LogCapture log;
  ASSERT_TRUE(Start(log));
  ASSERT_NE(dynamic_cast<ZorvSDKMgr*>(AbstructSDKMgr::Current()), nullptr);
  EXPECT_EQ(GlobalVar::DeviceUniqueID, "uid-1");
  EXPECT_EQ(GlobalVar::IMEI, "imei-1");
  EXPECT_TRUE(log.Contains("SDKType: Zorv, DeviceUniqueID: uid-1, IMEI: imei-1 ====="));
  engine::SceneManager::LoadScene("Next",
                                  engine::SceneDocument{nlohmann::json{{"objects", nlohmann::json::array()}}},
                                  engine::LoadSceneMode::Single);
  // Unlike the start without a manager, the manager has to survive this load so that the next
  // scene can use it.
  EXPECT_NE(AbstructSDKMgr::Current(), nullptr);
}

// The identifier has ten digits and is at least 1000000000, so it never begins with a zero. It
// replaces the device's own identifiers: the IMEI stays empty and the phone-state permission is
// not asked for, even with permission requests turned on.
TEST_F(BootTest, RandomDeviceIdIsKeptAcrossStartsAndClearedOnRequest) {
  settings_->RandomIntInsteadDeviceID = true;
  settings_->RequestAndroidPermissionEnabled = true;
  LogCapture log;
  ASSERT_TRUE(Start(log));
  std::string id = GlobalVar::DeviceUniqueID.value_or("");
  ASSERT_EQ(id.size(), 10u) << id;
  EXPECT_GE(std::stoll(id), 1000000000);
  EXPECT_EQ(GlobalVar::IMEI, "");
  for (auto& p : engine::Permission::Requested()) EXPECT_NE(p, "android.permission.READ_PHONE_STATE");
  // Saved at once: a second start (the preferences read back from disk) keeps it.
  Restart();
  settings_->RandomIntInsteadDeviceID = true;
  LogCapture second;
  ASSERT_TRUE(Start(second));
  EXPECT_EQ(GlobalVar::DeviceUniqueID, id);
  EXPECT_TRUE(second.Contains("DeviceUniqueID: " + id + ", IMEI:  ====="));

  // Clearing the preferences drops the identifier too.
  Restart();
  // A key the start knows nothing about; its disappearance shows that the whole store is cleared,
  // not just the identifier.
  engine::PlayerPrefs::SetString("other", "x");
  settings_->RandomIntInsteadDeviceID = true;
  settings_->ClearPlayerPrefsOnInit = true;
  LogCapture third;
  ASSERT_TRUE(Start(third));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("other"));
  // Only the length is compared, since a new random number could happen to equal the old one.
  EXPECT_EQ(GlobalVar::DeviceUniqueID.value_or("").size(), 10u);
}

TEST_F(BootTest, SettingsRows) {
  struct Case {
    bool reporter;
    bool dev;
    int platform;
  } cases[] = {{false, false, 0}, {true, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reporter);
    TearDown();
    SetUp();
    Profile(R"({"deviceUniqueIdentifier": "dev-uid", "deviceModel": "Pixel"})");
    settings_->ReporterEnabled = c.reporter;
    settings_->IsDev = c.dev;
    settings_->devicePlatform = static_cast<DevicePlatform>(c.platform);
    settings_->fonts = {engine::Font{"First"}, engine::Font{"Second"}};
    // A fixed clock lets the boot timestamp below be compared exactly.
    engine::UtcClock::Set(1767052800123);
    LogCapture log;
    ASSERT_TRUE(Start(log));
    auto* reporter = engine::GameObject::Find("Reporter");
    if (c.reporter) {
      ASSERT_NE(reporter, nullptr);
      EXPECT_TRUE(reporter->activeSelf());
    } else {
      EXPECT_EQ(reporter, nullptr);
    }
    // The splash object of the scene must be gone once the start has finished.
    EXPECT_EQ(engine::GameObject::Find("Splash"), nullptr);
    EXPECT_EQ(GameSettings::DEV, c.dev);
    if (c.dev)
      EXPECT_NE(UI_R5VView::View, nullptr);
    else
      EXPECT_NE(UI_HealthyGameView::View, nullptr);
    // Platform 0 is replaced in the settings by the device's real platform, here Android; 3 stays
    // as configured.
    EXPECT_EQ(settings_->devicePlatform, c.platform == 0 ? DevicePlatform::Android : DevicePlatform::Windows);
    // The first font of the list becomes the default, and the second is registered as well.
    EXPECT_EQ(engine::ui::UIConfig::defaultFont, "First");
    EXPECT_NE(engine::ui::FontManager::GetFont("Second"), nullptr);
    EXPECT_EQ(GlobalVar::ClientBootTimestamp, 1767052800123);
    EXPECT_EQ(GlobalVar::DeviceUniqueID, "dev-uid");
    EXPECT_EQ(GlobalVar::DeviceModel, "Pixel");
    EXPECT_EQ(GlobalVar::FPS, 60);
    EXPECT_EQ(GameConst::FPSLevel_, FPSLevel::Middle);
    EXPECT_TRUE(Application::Get().runInBackground());
    EXPECT_FALSE(engine::Touches::multiTouchEnabled);
    EXPECT_EQ(engine::Screen::sleepTimeout, engine::SleepTimeout::NeverSleep);
    EXPECT_TRUE(engine::StreamingAssets::initialized());
    std::string dev = c.dev ? "True" : "False";
    std::string plat = c.platform == 0 ? "Android" : "Windows";
    // In the second row the two platforms differ: DevicePlatform follows the setting (Windows),
    // ActualDevicePlatform the device (Android). The empty IMEI leaves two spaces before the
    // closing marks.
    EXPECT_TRUE(log.Contains(
        "===== Ver: 9.9.9, DEV: " + dev +
        ", ForceUseDefaultLoginMode: False, IsAudit: False, GuideEnabled: False, "
        "DevicePlatform: " +
        plat + ", ActualDevicePlatform: Android, SDKType: None, DeviceUniqueID: dev-uid, IMEI:  ====="));
  }
}

// The second flag in the Boot.Init line tells whether any permission had to be asked for: False in
// the row where all are granted beforehand, True in the others. No refusal stops the start.
TEST_F(BootTest, PermissionDialogue) {
  const auto all = Boot::Permissions(false);
  struct Case {
    std::string name;
    std::string permissions;  // profile section
    std::vector<std::string> requested;
    std::string init;
    int warnings;
  } cases[] = {
      {"all granted", "", {}, "===== Boot.Init False False =====", 0},
      {"none granted", "{}", all, "===== Boot.Init False True =====", 0},
      {"denied once",
       R"({"android.permission.INTERNET": ["denied", "granted"]})",
       {},
       "===== Boot.Init False True =====",
       0},
      {"denied for good",
       R"({"android.permission.VIBRATE": ["deniedForever"]})",
       {},
       "===== Boot.Init False True =====",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    nlohmann::json perms = nlohmann::json::object();
    if (c.name == "all granted") {
      // The grants are built from the list the code itself uses, so a permission added there is
      // covered here without a change.
      for (auto& p : all) perms[p] = "granted";
    } else {
      perms = nlohmann::json::parse(c.permissions);
    }
    Profile(nlohmann::json{{"permissions", perms}}.dump());
    settings_->RequestAndroidPermissionEnabled = true;
    LogCapture log;
    ASSERT_TRUE(Start(log));
    EXPECT_EQ(log.Count("===== Boot.Init"), 1);
    EXPECT_TRUE(log.Contains(c.init));
    auto& req = engine::Permission::Requested();
    // Only these two rows compare against `requested`; the denied rows have checks of their own
    // below.
    if (c.name == "all granted" || c.name == "none granted") {
      EXPECT_EQ(req, c.requested);
    }
    if (c.name == "denied once") {
      // INTERNET is second in the list. Denied once, it is asked for again before the next one,
      // which makes eight requests for seven permissions.
      std::vector<std::string> want = {all[0], all[1], all[1], all[2], all[3], all[4], all[5], all[6]};
      EXPECT_EQ(req, want);
    }
    if (c.name == "denied for good") {
      // A permanent refusal is not asked about again: one request, one warning, then the next
      // permission.
      EXPECT_EQ(std::count(req.begin(), req.end(), "android.permission.VIBRATE"), 1);
      EXPECT_EQ(log.Count("android.permission.VIBRATE is denied for good"), c.warnings);
    }
  }
}

// The scene is written by hand with a Boot alone, whose _firstScreen names an object that does not
// exist. Each missing part gives a log line, and the start still reaches its status line and the
// health view.
TEST_F(BootTest, MissingFontsAndSceneReferencesAreLoggedAndSkipped) {
  settings_->fonts.clear();
  LogCapture log;
  engine::DocumentAssets::Publish("GameSettings", settings_);
  engine::SceneManager::LoadScene(
      "Scenes/Boot",
      engine::SceneDocument{nlohmann::json::parse(
          R"({"objects": [{"name": "Boot", "components": [{"type": "Boot", "fields": {
            "_gameSettings": {"$asset": "GameSettings"}, "_firstScreen": {"$ref": "Gone"}}}]}]})")},
      engine::LoadSceneMode::Single);
  ASSERT_TRUE(Run(log));
  EXPECT_TRUE(log.Contains("the settings list no font"));
  EXPECT_TRUE(log.Contains("unresolved reference _firstScreen of Boot on Boot: Gone"));
  EXPECT_TRUE(log.Contains("no log viewer"));
  EXPECT_TRUE(log.Contains("no splash"));
  EXPECT_NE(UI_HealthyGameView::View, nullptr);
}

// Init does its work once. A second call still writes its opening line, but completes with false
// and does not write the status line again.
TEST_F(BootTest, SecondInitLogsAndAnswersFalse) {
  LogCapture log;
  ASSERT_TRUE(Start(log));
  auto again = Boot::Inst()->Init(true);
  Application::Get().StepFrames(2);
  ASSERT_TRUE(again.IsCompleted());
  EXPECT_FALSE(again.Result());
  EXPECT_EQ(log.Count("===== Boot.Init True True ====="), 1);
  EXPECT_EQ(log.Count(kStatus), 1);
}

// The exception is raised while the start collects device data, which comes before the switch
// request, so neither the request nor the view may appear.
TEST_F(BootTest, RaisingMacAddressEndsInitWithoutViewOrRequest) {
  Profile(R"({"activity": {"getWifiMacAddress": {"raise": "no wifi service"}}})");
  LogCapture log;
  EXPECT_FALSE(Start(log));
  auto ex = log.Texts(LogType::Exception);
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_NE(ex[0].find("no wifi service"), std::string::npos);
  EXPECT_FALSE(log.Contains("请求是否显示R5V"));
  EXPECT_EQ(UI_HealthyGameView::View, nullptr);
}

TEST_F(BootTest, PublisherTypeWithoutItsManagerIsANamedError) {
  settings_->SdkType = SDKType::Zorv;
  LogCapture log;
  LoadScene();
  // Has to happen between the load and the first stepped frame. The settings then still ask for
  // Zorv while the current manager is null, and the start must end in a named error instead of
  // using the null pointer.
  AbstructSDKMgr::Publish(nullptr);  // the script replaced it
  EXPECT_FALSE(Run(log));
  auto ex = log.Texts(LogType::Exception);
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_NE(ex[0].find("no ZorvSDKMgr"), std::string::npos);
}

TEST_F(BootTest, DestroyedWithAPermissionAnswerPending) {
  settings_->RequestAndroidPermissionEnabled = true;
  LogCapture log;
  LoadScene();
  // AwakeAfter asks for the first permission; its answer comes a frame later.
  for (int i = 0; i < 30 && engine::Permission::Requested().empty(); ++i) Application::Get().Step(1.0f / 60);
  // Exactly one request shows that the routine is waiting for its first answer when the object is
  // destroyed.
  ASSERT_EQ(engine::Permission::Requested().size(), 1u);
  engine::GameObject::Destroy(engine::GameObject::Find("Boot"));
  EXPECT_EQ(Boot::Inst(), nullptr);
  Application::Get().StepFrames(30);
  // The answer has had time to arrive in these frames. The routine must not continue for the
  // destroyed Boot: no second permission is requested, Init does not run, and no exception is
  // logged.
  EXPECT_EQ(engine::Permission::Requested().size(), 1u);
  EXPECT_FALSE(log.Contains("===== Boot.Init"));
  EXPECT_TRUE(log.Texts(LogType::Exception).empty());
}

TEST_F(BootTest, DestroyedDuringTheSwitchRequest) {
  GameConst::r5vVisibleUrl = Url("/delay/3");
  LogCapture log;
  LoadScene();
  // Waits until the request is really under way; destroying Boot earlier would test a different
  // moment of the start.
  ASSERT_TRUE(test_support::StepUntil([] { return HttpUtils::ActiveRequests() > 0; }, 10));
  engine::GameObject::Destroy(engine::GameObject::Find("Boot"));
  ASSERT_TRUE(test_support::StepUntil([] { return HttpUtils::ActiveRequests() == 0; }, 10));
  // Gives the routine frames in which it could resume after the request has ended, so the missing
  // lines below mean it stopped and not that it had no chance to run.
  Application::Get().StepFrames(5);
  EXPECT_FALSE(log.Contains(kStatus));
  EXPECT_EQ(log.Count(kSwitchError), 0);
  EXPECT_TRUE(log.Texts(LogType::Exception).empty());
}

// Surrounding whitespace and a leading plus are accepted, both 32-bit limits are respected, and
// hexadecimal or inner spaces are refused. Numbers that are too large must also throw
// invalid_argument, not the out_of_range that std::stoi would give.
TEST(BootSwitchAnswer, ParsesDecimalIntegersOnly) {
  EXPECT_EQ(Boot::ParseSwitchAnswer(" +12 \r\n"), 12);
  EXPECT_EQ(Boot::ParseSwitchAnswer("-2147483648"), -2147483648LL);
  for (const char* bad : {"", " ", "-", "1 2", "0x1", "2147483648", "-2147483649", "99999999999999999999"})
    EXPECT_THROW(Boot::ParseSwitchAnswer(bad), std::invalid_argument) << bad;
}

}  // namespace
