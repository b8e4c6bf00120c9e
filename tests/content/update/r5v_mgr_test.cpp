// The hot update and its screen: the content server's layout, the screen's
// texts and numbers, the flow on an offline package, and the faults the
// manager must not have (an unawaited failure lost, a second download, a
// preference emptied, a call on a missing screen).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <type_traits>

#include "engine/assets/builtin.h"
#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/ui/ui.h"
#include "src/content/bundles/stable_bundle_protection.h"
#include "src/content/update/game_start_binder.h"
#include "src/content/update/r5v_mgr.h"
#include "src/content/update/ui_r5v_view.h"
#include "src/platform/factory/sdk_mgr_factory.h"
#include "src/platform/zorv/zorv_bi_log.h"
#include "src/platform/zorv/zorv_sdk_mgr.h"
#include "src/shell/game_settings.h"
#include "src/shell/ui_start_views.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/net/peer_process.h"
#include "tests/support/step_until.h"

namespace fs = std::filesystem;
using engine::Application;
using engine::LogCapture;
using engine::LogType;
using engine::PlayerPrefs;
using namespace engine::ui;

namespace {

// Has to agree with the profile under sample/builtin: the rows of
// HostPathPerPlatformModeAndChannel that load that profile expect this text as the last segment of
// the address. Replace both together.
const std::string kChannel = "bundle-v1-e105fbbcb935c99330d6bf3544e052aa";  // the sample key profile's

// Starts each test from reset process-wide state and gives it a content folder of its own. A test
// packs content if it needs a package, opens the screen through ShowScreen or drives the manager
// directly, then steps frames, because the flow advances with the application's frames. What it
// can observe afterwards is the static views, the manager's statics, the log and the preferences.
class R5VMgrTest : public ::testing::Test {
 protected:
  // Reset runs first so that the paths, settings and UI package set below are still in place when
  // the test body starts. The settings are replaced by a new object, so a mode or flag changed by
  // an earlier test is not carried over.
  void SetUp() override {
    Reset();
    Application::Get().SetPersistentDataPath((dir_.root() / "data").string());
    fs::create_directories(dir_.root() / "data");
    PlayerPrefs::DeleteAll();
    GameSettings::Inst = std::make_shared<GameSettings>();
    GameSettings::Inst->Ver = "9.9.9";
    // Mode 1 is the one the manager logs as OfflinePlayMode, where no server takes part. Tests
    // that need a server switch to 2, logged as HostPlayMode, before they open the screen.
    GameSettings::Inst->AssetPlayMode = 1;
    std::ifstream in(fs::path(CLIENT_SOURCE_DIR) / "sample/builtin/GameStart_fui.uipkg.json");
    std::stringstream ss;
    ss << in.rdbuf();
    // ShowScreen creates "R5VView" out of this package, so the package has to be registered, and
    // BindAll run, before any test opens the screen.
    ASSERT_NE(UIPackage::AddPackageFromText(ss.str(), "GameStart"), nullptr);
    GameStartBinder::BindAll();
  }
  void TearDown() override {
    // The preferences are emptied while the application still has this test's data path, which
    // Reset may take away.
    PlayerPrefs::DeleteAll();
    Reset();
  }
  // Lets go of the views first, then the manager, then the application under them.
  // HostModeDownloadsThreeNewFilesOnceConfirmed repeats part of this by hand to imitate a restart,
  // so a new piece of static state in the flow may need a line in both places.
  static void Reset() {
    UI_R5VView::View.reset();
    UI_GameStartView::gameStartView.reset();
    R5VMgr::ResetInstance();
    Application::Get().Reset();
    StableBundleProtection::Reset();
    engine::BuiltinResources::SetRoot("");
    engine::Device::ResetProfile();
    ResetGlobalState();
  }
  // The package "Main" of version 1 in the streaming-assets folder.
  void PackContent() {
    // The flow ends by loading a scene, and the tests recognise that end by the active scene name
    // "Scenes/Boot_R5V"; without this file the hand-over would have nothing to load.
    dir_.Write("Scenes/Boot_R5V.scene", R"({"objects": [{"name": "NextScene"}]})");
    dir_.Write("Config/Config_Unpacked.txt", "config");
    ASSERT_EQ(dir_.Pack("1", false, dir_.root() / "stream" / "Main"), 0);
    Application::Get().SetStreamingAssetsPath((dir_.root() / "stream").string());
  }
  // Creating the object also sets the static View, which is what gets returned. The caller's
  // shared pointer keeps the screen readable after the flow has cleared View, and several tests
  // check its texts at that point.
  static std::shared_ptr<UI_R5VView> ShowScreen() {
    ShowOnUIRoot(UIPackage::CreateObject("GameStart", "R5VView"));
    return UI_R5VView::View;
  }
  static void Frames(int n) { Application::Get().StepFrames(n); }

  content_test::ContentDir dir_;
};

TEST_F(R5VMgrTest, HostPathPerPlatformModeAndChannel) {
  struct Case {
    const char* platform;
    int mode;
    bool channel;
    const char* ver;
    std::string path;
  } cases[] = {
      {"Android", 2, true, "9.9.9", "http://h/hot/android/9.9.9/" + kChannel},
      {"Android", 2, false, "9.9.9", "http://h/hot/android/9.9.9"},
      {"IPhonePlayer", 2, false, "9.9.9", "http://h/hot/ios/9.9.9"},
      {"WindowsPlayer", 2, true, "9.9.9", "http://h/hot/pc/9.9.9/" + kChannel},
      {"WindowsEditor", 1, false, "9.9.9", "http://h/hot/pc/9.9.9"},
      // Every trailing "/" goes before the channel.
      {"Android", 2, true, "9.9.9//", "http://h/hot/android/9.9.9/" + kChannel},
      // Web: the address as set, channel or not.
      {"Android", 3, true, "9.9.9", "http://h/web/Main/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " mode " + std::to_string(c.mode) + (c.channel ? " channel" : ""));
    // The channel comes from static state, so it is dropped and loaded again for each row;
    // otherwise a row with a channel would pass it on to the next. The root has to be set before
    // Initialize, which looks for the profile there.
    StableBundleProtection::Reset();
    engine::BuiltinResources::SetRoot(c.channel ? (fs::path(CLIENT_SOURCE_DIR) / "sample/builtin").string()
                                                : "");
    StableBundleProtection::Initialize();
    ASSERT_EQ(engine::Device::SetProfileJson(std::string(R"({"platform": ")") + c.platform + "\"}"), "");
    auto& s = *GameSettings::Inst;
    s.AssetPlayMode = c.mode;
    s.Ver = c.ver;
    s.HostServerURL = "http://h/hot/";
    s.WebGLServerURL = "http://h/web/Main/";
    std::string path = R5VMgr::GetHostServerPath();
    EXPECT_EQ(path, c.path);
    RemoteServices remote(path, path);
    EXPECT_EQ(remote.GetRemoteMainURL("a.bundle"), c.path + "/a.bundle");
    EXPECT_EQ(remote.GetRemoteFallbackURL("a.bundle"), c.path + "/a.bundle");
  }
}

TEST_F(R5VMgrTest, BuiltinQueryTakesPlainNamesOnly) {
  PackContent();
  fs::path main = dir_.root() / "stream" / "Main";
  // The names that packing gives its files are not fixed by this test, so it takes whichever
  // regular file it finds in the package folder.
  std::string some_file;
  for (auto& e : fs::directory_iterator(main))
    if (e.is_regular_file()) some_file = e.path().filename().string();
  ASSERT_FALSE(some_file.empty());
  // This file really exists, and both queries that climb out of a folder would reach it:
  // stream/Main/../outside.bundle and stream/../stream/outside.bundle. Their false answers
  // therefore come from the refusal of such names and not from a missing file.
  std::ofstream(dir_.root() / "stream" / "outside.bundle") << "x";
  GameQueryServices q;
  EXPECT_TRUE(q.Query("Main", some_file, "not compared"));
  EXPECT_FALSE(q.Query("Main", "missing.bundle", ""));
  EXPECT_FALSE(q.Query("Main", "../outside.bundle", ""));
  EXPECT_FALSE(q.Query("..", "stream/outside.bundle", ""));
  EXPECT_FALSE(q.Query("Main", "", ""));
}

TEST_F(R5VMgrTest, ReportSizeIsKibibytesRoundedUp) {
  // 5000000 / 1024 is 4882.8, which goes up to 4883; 1024 bytes are exactly 1, and one byte more
  // already makes 2. A negative size counts as 0. For 2^50 bytes the quotient is 2^40, beyond int,
  // so the largest int is returned.
  struct Case {
    int64_t bytes;
    int kib;
  } cases[] = {{5000000, 4883},
               {0, 0},
               {1, 1},
               {1024, 1},
               {1025, 2},
               {1024000, 1000},
               // Past int's range the size is clamped, never cast out of range.
               {int64_t{1} << 50, 2147483647},
               {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(R5VMgr::SizeTotal(c.bytes), c.kib) << c.bytes;
  // Unix seconds past 2038.
  static_assert(std::is_same_v<decltype(R5VMgr::StartR5VTime), int64_t>);
}

TEST_F(R5VMgrTest, ScreenNumbersAsTexts) {
  // The percentage is rounded to two decimals, and trailing zeros are dropped, hence "50%". 123455
  // of 1000000 is 12.3455 and gives 12.35. 2469 of 20000 is 12.345, a tie that goes down to the
  // even 12.34, while 2471 is 12.355, a tie that goes up to the even 12.36.
  struct Case {
    int64_t total, current;
    const char* percent;
  } cases[] = {
      {2048000, 1024000, "50%"},
      {1000000, 123455, "12.35%"},
      {20000, 2469, "12.34%"},  // exactly 1234.5: halves go to the even neighbour
      {20000, 2471, "12.36%"},
      {3, 1, "33.33%"},
      {0, 0, "0%"},
      {0, 5, "0%"},  // no total: no division
  };
  for (const auto& c : cases) EXPECT_EQ(UI_R5VView::Percentage(c.total, c.current), c.percent) << c.current;
  // One MB on this screen is 1024 * 1000 = 1024000 bytes, so 5000000 bytes are 4.8828 and show as
  // 4.88. Digits past the second decimal are cut, not rounded: 10239 bytes are 0.009999 and show
  // as 0, where rounding would show 0.01.
  EXPECT_EQ(UI_R5VView::FormatFloat(UI_R5VView::MB(5000000)), "4.88");
  EXPECT_EQ(UI_R5VView::FormatFloat(UI_R5VView::MB(10239)), "0");
  EXPECT_EQ(UI_R5VView::FormatFloat(UI_R5VView::MB(1280000)), "1.25");
  EXPECT_EQ(UI_R5VView::FormatFloat(UI_R5VView::MB(3072000)), "3");
}

TEST_F(R5VMgrTest, ScreenBuiltFromThePackage) {
  auto v = ShowScreen();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(UI_R5VView::URL, UIPackage::GetItemURL("GameStart", "R5VView"));
  EXPECT_EQ(v->BtnN->GetControllerAt(1)->selectedIndex(), 1);
  EXPECT_TRUE(v->verText->visible());
  EXPECT_FALSE(v->DialogGroup->visible());

  // Opening the dialog makes its whole group visible, and BtnY counts as shown along with it. The
  // size in the question goes through the same MB and FormatFloat steps as above, so a very small
  // update is announced as 0MB.
  v->ShowDialog(5000000);
  EXPECT_TRUE(v->DialogGroup->visible());
  EXPECT_TRUE(v->BtnY->IsShown());
  EXPECT_EQ(v->Content->text(), "有资源需要更新，是否进行下载？\n（下载需要消耗4.88MB）");
  v->ShowDialog(10239);
  EXPECT_EQ(v->Content->text(), "有资源需要更新，是否进行下载？\n（下载需要消耗0MB）");

  // The totals come before the current values: 10 files of which 3 are done, then 2048000 bytes of
  // which 1024000 are done. The bar works in the screen's MB, giving 2 as its maximum and 1 as its
  // value.
  v->ShowProgress(10, 3, 2048000, 1024000);
  EXPECT_TRUE(v->pb->visible());
  EXPECT_EQ(v->pbText->text(), "50%");
  EXPECT_EQ(v->pb->max(), 2);
  EXPECT_EQ(v->pb->value(), 1);
  EXPECT_EQ(v->pbText2->text(), "3/10个文件（1/2MB）");
  v->ShowProgress(0, 0, 0, 0);
  EXPECT_EQ(v->pbText->text(), "0%");

  // The resource version is joined to the app version as plain text after a dot, so a value such
  // as "-1" is shown as it stands.
  v->SetVersion("9.9.9", "-1");
  EXPECT_EQ(v->verText->text(), "版本 9.9.9.-1");
  v->HideDialog();
  EXPECT_FALSE(v->BtnY->IsShown());
}

TEST_F(R5VMgrTest, AuditAndHiddenModes) {
  // Both flags are set before the screen exists, because the checks right after ShowScreen already
  // expect the version, dialog and progress parts to be hidden.
  GameSettings::Inst->IsAudit = true;
  GameSettings::Inst->R5VHidden = true;
  auto v = ShowScreen();
  EXPECT_FALSE(v->verText->visible());
  for (auto& o : std::vector<std::shared_ptr<GObject>>{v->DialogGroup, v->pb, v->pbText, v->pbText2})
    EXPECT_FALSE(o->visible()) << o->name;

  LogCapture log;
  // In hidden mode these calls leave the texts empty and the parts invisible, but ShowDialog still
  // starts the timer that stands in for the player's click.
  v->ShowDialog(5000000);
  v->ShowProgress(10, 3, 2048000, 1024000);
  EXPECT_FALSE(v->DialogGroup->visible());
  EXPECT_FALSE(v->pb->visible());
  EXPECT_EQ(v->pbText->text(), "");
  EXPECT_EQ(v->Content->text(), "");
  // Confirms by itself 0.3 s of game time later.
  Application::Get().Step(0.2f);
  EXPECT_FALSE(log.Contains("DelayRunR5V"));
  // The steps add up to 0.35 s, past the 0.3 s delay that 0.2 s had not reached. StartDownload
  // then runs exactly once, through the same manager call that a confirmation uses.
  Application::Get().Step(0.15f);
  EXPECT_EQ(log.Count("------------- DelayRunR5V -------------"), 1);
  EXPECT_EQ(log.Count("===== Boot_R5V.StartDownload ====="), 1);
}

TEST_F(R5VMgrTest, NothingToDownloadGoesStraightToTheStartView) {
  PackContent();
  LogCapture log;
  auto v = ShowScreen();
  Frames(10);
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{});
  EXPECT_TRUE(log.Contains("===== R5VMgr.Init OfflinePlayMode ====="));
  EXPECT_TRUE(log.Contains("===== Boot_R5V.UpdatePackageVersion ====="));
  EXPECT_FALSE(log.Contains("有资源需要更新"));
  EXPECT_FALSE(v->DialogGroup->visible());
  // The hand-over clears the static pointer and disposes the screen; the local pointer v is what
  // still allows the disposed object to be inspected.
  EXPECT_EQ(UI_R5VView::View, nullptr);
  EXPECT_TRUE(v->isDisposed());
  ASSERT_NE(UI_GameStartView::gameStartView, nullptr);
  EXPECT_TRUE(UI_GameStartView::gameStartView->onStage());
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Scenes/Boot_R5V");
  // The fallback "none" tells a preference that was not written apart from one that holds a
  // version.
  EXPECT_EQ(PlayerPrefs::GetString("PPK_LocalResVer", "none"), "1");
  EXPECT_EQ(R5VMgr::LastResVer, "1");
  // Initialized stays false on this path, where no question is put to the player. In the host test
  // it turns true once the dialog is up, so it marks the wait for an answer and cannot be used to
  // detect the end of the flow.
  EXPECT_FALSE(R5VMgr::Instance()->Initialized());
  EXPECT_EQ(R5VMgr::StartR5VTime, 0);  // no publisher SDK: no report
  auto d = R5VMgr::Instance()->downloader();
  // A downloader is created even when there is nothing to fetch. Its count of 0 is what lets the
  // flow skip the dialog, and the limits checked below are set on it all the same.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->TotalDownloadCount(), 0);
  EXPECT_EQ(d->downloadingMaxNumber(), 10);
  EXPECT_EQ(d->failedTryAgain(), 3);
  EXPECT_EQ(d->timeout(), 60);
}

TEST_F(R5VMgrTest, FailureOfTheUnawaitedFlowIsLoggedAsAnError) {
  fs::create_directories(dir_.root() / "builtin");
  // The JSON breaks off after the colon, so reading the profile fails inside Init.
  std::ofstream(dir_.root() / "builtin" / "KqztBundleProtectionProfile.json") << R"({"keyBase64": )";
  engine::BuiltinResources::SetRoot((dir_.root() / "builtin").string());
  LogCapture log;
  auto t = R5VMgr::Instance()->Init(1);
  Frames(2);
  ASSERT_TRUE(t.IsCompleted());
  // The failure arrives as a false result plus one logged error, not as an exception from the
  // task. A caller that does not await Init would otherwise have no sign of it.
  EXPECT_FALSE(t.Result());
  auto errors = log.Texts(LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("R5VMgr.Init failed: ", 0), 0u) << errors[0];
}

TEST_F(R5VMgrTest, UndefinedModeLogsItsNumberAndKeepsTheRecordedVersion) {
  // An earlier version is recorded first, so the test can tell "left alone" from "overwritten with
  // nothing" at the end.
  PlayerPrefs::SetString("PPK_LocalResVer", "7");
  LogCapture log;
  auto t = R5VMgr::Instance()->Init(9);
  Frames(2);
  ASSERT_TRUE(t.IsCompleted());
  EXPECT_TRUE(log.Contains("===== R5VMgr.Init 9 ====="));
  EXPECT_FALSE(R5VMgr::Instance()->resVer().has_value());
  // A finished download without a reached version leaves the preference.
  R5VMgr::Instance()->OnDownloadOverCallback(true);
  EXPECT_EQ(PlayerPrefs::GetString("PPK_LocalResVer", "none"), "7");
  EXPECT_TRUE(log.Contains("R5V结束 True"));
}

TEST_F(R5VMgrTest, SecondStartDownloadStartsNothing) {
  PackContent();
  // Init is run directly, without a screen, and must have completed before the log capture starts,
  // so that the counts below cover the two StartDownload calls alone.
  auto t = R5VMgr::Instance()->Init(1);
  Frames(3);
  ASSERT_TRUE(t.IsCompleted());
  LogCapture log;
  R5VMgr::Instance()->StartDownload();
  R5VMgr::Instance()->StartDownload();
  Frames(2);
  // Each call logs its entry, so that line appears twice, while the completion lines appear once:
  // the second call is turned away after its log line. With no files to fetch, the first call
  // reaches completion by itself.
  EXPECT_EQ(log.Count("===== Boot_R5V.StartDownload ====="), 2);
  EXPECT_EQ(log.Count("===== Boot_R5V.OnDownloadOverCallback ====="), 1);
  EXPECT_EQ(log.Count("R5V结束 True"), 1);
}

TEST_F(R5VMgrTest, CallsWithoutTheScreenAreSafe) {
  ASSERT_EQ(UI_R5VView::View, nullptr);
  LogCapture log;
  // The file number is kept in a static of the manager, so it is updated to 3 although there is no
  // screen to show it.
  R5VMgr::Instance()->OnDownloadProgressCallback(10, 3, 2048000, 1024000);
  EXPECT_EQ(R5VMgr::CurR5VDownloadFileNum, 3);
  R5VMgr::Instance()->OnDownloadErrorCallback("a.bundle", "timed out");
  // The logged text carries the reason "timed out" and leaves out the file name.
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{"R5V失败 timed out"});
  // The hand-over without a screen loads nothing.
  R5VMgr::Instance()->OnDownloadOverCallback(true);
  Frames(3);
  EXPECT_EQ(UI_GameStartView::gameStartView, nullptr);
  EXPECT_NE(engine::SceneManager::ActiveSceneName(), "Scenes/Boot_R5V");
}

// Steps frames until `done` holds; the bound only guards against a hang.
template <class F>
bool RunUntil(F done, double seconds = 60) {
  return test_support::StepUntil(done, seconds);
}

TEST_F(R5VMgrTest, HostModeDownloadsThreeNewFilesOnceConfirmed) {
  // Built in: version 1. On the server: version 2, one bundle changed and
  // two new ones (bundles are per top folder).
  PackContent();
  // Version 1 is packed a second time, now with folder A. Version 2 then changes A and adds B and
  // C, while Scenes and Config stay as they were, which makes three bundles to download and not
  // five.
  dir_.Write("A/a.txt", "one");
  ASSERT_EQ(dir_.Pack("1", false, dir_.root() / "stream" / "Main"), 0);
  dir_.Write("A/a.txt", "two");
  dir_.Write("B/b.txt", std::string(30000, 'b'));
  dir_.Write("C/c.txt", "three");
  // The folders repeat the address the manager builds: HostServerURL ends in /hot/, followed by
  // the platform segment and the version, with no channel because no key profile is loaded.
  fs::path served = dir_.root() / "server" / "hot" / "android" / "9.9.9";
  ASSERT_EQ(dir_.Pack("2", false, served), 0);
  net_test::PeerProcess peer("content_peer.py", {"--root", (dir_.root() / "server").string()});
  ASSERT_GT(peer.port(), 0);
  auto& s = *GameSettings::Inst;
  s.AssetPlayMode = 2;
  s.HostServerURL = "http://127.0.0.1:" + std::to_string(peer.port()) + "/hot/";
  // A static of the manager, so it is set before the screen starts the flow and has to be set
  // again after ResetInstance further down.
  R5VMgr::Timeout = 1;

  LogCapture log;
  auto v = ShowScreen();
  // Initialized becomes true when the flow has fetched the version and the manifest and stops to
  // wait for the player. From here the downloader exists and the dialog can be checked.
  ASSERT_TRUE(RunUntil([] { return R5VMgr::Instance()->Initialized(); }));
  auto d = R5VMgr::Instance()->downloader();
  EXPECT_EQ(d->TotalDownloadCount(), 3);
  EXPECT_TRUE(log.Contains("有资源需要更新！文件数量：3"));
  EXPECT_TRUE(v->BtnY->IsShown());
  EXPECT_EQ(v->Content->text(), "有资源需要更新，是否进行下载？\n（下载需要消耗" +
                                    UI_R5VView::FormatFloat(UI_R5VView::MB(d->TotalDownloadBytes())) +
                                    "MB）");
  EXPECT_EQ(v->verText->text(), "版本 9.9.9.2");
  // LastResVer still names the version the game came with, so here it differs from the preference.
  EXPECT_EQ(R5VMgr::LastResVer, "1");
  // Recorded at the manifest update, before any download.
  EXPECT_EQ(PlayerPrefs::GetString("PPK_LocalResVer", "none"), "2");

  v->BtnY->FireClick();
  v->BtnY->FireClick();  // a second click starts nothing more
  // The start view appears when the hand-over begins; the scene load may finish later and is
  // awaited separately below.
  ASSERT_TRUE(RunUntil([] { return UI_GameStartView::gameStartView != nullptr; }));
  EXPECT_EQ(log.Count("R5V结束 True"), 1);
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{});
  EXPECT_EQ(v->pbText->text(), "100%");
  std::string mb = UI_R5VView::FormatFloat(UI_R5VView::MB(d->TotalDownloadBytes()));
  EXPECT_EQ(v->pbText2->text(), "3/3个文件（" + mb + "/" + mb + "MB）");
  EXPECT_EQ(R5VMgr::CurR5VDownloadFileNum, 3);
  EXPECT_FALSE(v->DialogGroup->visible());
  ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "Scenes/Boot_R5V"; }));

  // The next start finds everything in the cache.
  int bundle_requests = 0;
  // The peer's output is searched for lines that name a bundle. Exactly three means that each
  // bundle was requested once and that the second click caused no further requests.
  for (const auto& l : peer.Lines()) bundle_requests += l.find(".bundle") != std::string::npos;
  EXPECT_EQ(bundle_requests, 3);
  // Imitates a restart of the game: views, manager and application are reset, while the data
  // folder with its cache and the running server are kept. The settings object is held across the
  // reset and put back, since it carries the server address; paths, UI package and binder are then
  // set up again as in SetUp.
  UI_R5VView::View.reset();
  UI_GameStartView::gameStartView.reset();
  R5VMgr::ResetInstance();
  R5VMgr::Timeout = 1;
  auto settings = GameSettings::Inst;
  Application::Get().Reset();
  GameSettings::Inst = settings;
  Application::Get().SetPersistentDataPath((dir_.root() / "data").string());
  Application::Get().SetStreamingAssetsPath((dir_.root() / "stream").string());
  std::ifstream in(fs::path(CLIENT_SOURCE_DIR) / "sample/builtin/GameStart_fui.uipkg.json");
  std::stringstream ss;
  ss << in.rdbuf();
  ASSERT_NE(UIPackage::AddPackageFromText(ss.str(), "GameStart"), nullptr);
  GameStartBinder::BindAll();
  // The first run logged the update question, so without clearing, the check that it does not
  // appear would fail.
  log.Clear();
  ShowScreen();
  ASSERT_TRUE(RunUntil([] { return UI_GameStartView::gameStartView != nullptr; }));
  EXPECT_TRUE(log.Contains("===== R5VMgr.Init HostPlayMode ====="));
  EXPECT_FALSE(log.Contains("有资源需要更新"));
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{});
  ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "Scenes/Boot_R5V"; }));
  int after = 0;
  for (const auto& l : peer.Lines()) after += l.find(".bundle") != std::string::npos;
  EXPECT_EQ(after, bundle_requests);
}

// With the publisher's SDK manager, a confirmed download sends the start
// and end reports of the hot update, signed, with the size in kibibytes.
TEST_F(R5VMgrTest, PublisherManagerReportsTheDownloadsStartAndEnd) {
  PackContent();
  // Folder B exists in version 2 alone, so the update is not empty and the dialog, whose
  // confirmation starts the reports, does appear.
  dir_.Write("B/b.txt", std::string(30000, 'b'));
  fs::path served = dir_.root() / "server" / "hot" / "android" / "9.9.9";
  ASSERT_EQ(dir_.Pack("2", false, served), 0);
  net_test::PeerProcess content("content_peer.py", {"--root", (dir_.root() / "server").string()});
  // The peer checks signatures with the same key that the client is given in the build config
  // below; if the two differed, the sig=ok check would fail.
  net_test::PeerProcess bi("bi_report_peer.py", {"--key", "0123456789abcdefghijklmnopqrstuv"});
  ASSERT_GT(content.port(), 0);
  ASSERT_GT(bi.port(), 0);
  BuildConfig::SetSection({{"ZorvBiUrlDev", "http://127.0.0.1:" + std::to_string(bi.port()) + "/data/report"},
                           {"ZorvBiSignKey", "0123456789abcdefghijklmnopqrstuv"}});
  auto& s = *GameSettings::Inst;
  s.AssetPlayMode = 2;
  s.SdkType = SDKType::Zorv;
  s.HostServerURL = "http://127.0.0.1:" + std::to_string(content.port()) + "/hot/";
  R5VMgr::Timeout = 1;
  // Creating the manager through the factory is what makes IsPublisherSDKMgr true, so it has to
  // happen before the screen starts the flow. Without it no reports are made.
  ASSERT_NE(dynamic_cast<ZorvSDKMgr*>(SDKMgrFactory::Create(static_cast<int>(SDKType::Zorv))), nullptr);
  ASSERT_TRUE(R5VMgr::IsPublisherSDKMgr());

  auto v = ShowScreen();
  ASSERT_TRUE(RunUntil([] { return R5VMgr::Instance()->Initialized(); }));
  int64_t total = R5VMgr::Instance()->downloader()->TotalDownloadBytes();
  v->BtnY->FireClick();
  // Reports are sent beside the flow, so the start view can appear while one is still pending;
  // both conditions are needed before the peer's output is examined. The peer prints on its own
  // schedule, which is why its lines are awaited as well.
  ASSERT_TRUE(RunUntil([] {
    return UI_GameStartView::gameStartView != nullptr && zorv_bi::Pending(zorv_bi::Kind::Load) == 0;
  }));
  ASSERT_TRUE(bi.WaitFor([&] { return bi.Count("REPORT ") >= 2; }, 20));
  std::vector<nlohmann::json> data;
  for (const std::string& l : bi.Lines()) {
    if (l.rfind("REPORT ", 0) != 0) continue;
    EXPECT_NE(l.find(" sig=ok "), std::string::npos) << l;
    auto r = nlohmann::json::parse(l.substr(l.find('{')));
    EXPECT_EQ(r["event"], "Load");
    // A report carries a list of entries. They are gathered into one list in order of arrival, so
    // that the start entry is expected at index 0 and the end entry at index 1.
    for (const auto& d : r["data"]) data.push_back(d);
  }
  ASSERT_EQ(data.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    // start_or_end is 1 for the start and 2 for the end. Both entries carry the full size and the
    // same pair of versions; the downloaded size is what moves, from 0 to the total.
    EXPECT_EQ(data[i]["start_or_end"], i + 1);
    EXPECT_EQ(data[i]["size_total"], R5VMgr::SizeTotal(total));
    EXPECT_EQ(data[i]["version_start"], "1");
    EXPECT_EQ(data[i]["version_end"], "2");
  }
  EXPECT_EQ(data[0]["size_downloaded"], 0);
  EXPECT_EQ(data[1]["size_downloaded"], R5VMgr::SizeTotal(total));
  // The section is process-wide, so it is emptied to keep this peer's address and key from tests
  // that run later.
  BuildConfig::SetSection(nlohmann::json::object());
}

}  // namespace
