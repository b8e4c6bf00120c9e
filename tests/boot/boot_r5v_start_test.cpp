// The second scene's start on a packed copy of the sample content: the
// scene is loaded as the update loads it and the real steps run (tables,
// purchases, script host, click sound, input, skeleton shaders, music,
// cell sprite preload). Rows change one thing of the content or the SDK
// and check how far the start got.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/profiler.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "engine/ui/groot.h"
#include "engine/ui/uipackage.h"
#include "src/battle/fight/fight_input_mgr.h"
#include "src/battle/map/map_mgr.h"
#include "src/boot/boot.h"
#include "src/boot/boot_r5v.h"
#include "src/config/config_mgr.h"
#include "src/config/config_utility.h"
#include "src/content/assets/asset_mgr.h"
#include "src/content/audio/audio_mgr.h"
#include "src/holders/spine_mgr.h"
#include "src/platform/factory/sdk_mgr_factory.h"
#include "src/script/ts_main.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"
#include "src/shell/updatable_mgr.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/packed_sample.h"
#include "tests/support/step_until.h"
#include "tests/support/world_fixture.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogType;

namespace {

constexpr const char* kBanner = "===== Boot_R5V created: the second scene finishes the start =====";
constexpr const char* kCountLine = "[Boot_R5V] 配置表解析完成，ChargeConfig 商品数：";
constexpr const char* kSkipLine = "[Boot_R5V] 当前渠道无 TapTap IAP，跳过";
constexpr const char* kPreloadLine = "===== MapMgr.PreLoadAllCellRes =====";
constexpr const char* kClosingLine = "===== Boot_R5V: the start is complete =====";
constexpr const char* kTaskFailure = "unobserved task exception: ";

using test_support::SampleRes;

// The sample's configuration text, decoded and cut at every '#'.
std::vector<std::string> SampleSections() {
  std::string text =
      ConfigUtility::DecodeBase64(content_test::ReadFile(SampleRes() / "Config/Config_Unpacked.txt"));
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t hash; (hash = text.find('#', at)) != std::string::npos; at = hash + 1)
    out.push_back(text.substr(at, hash - at));
  out.push_back(text.substr(at));
  return out;
}

std::string Encoded(const std::vector<std::string>& sections) {
  std::string text;
  for (size_t i = 0; i < sections.size(); ++i) text += (i ? "#" : "") + sections[i];
  return ConfigUtility::EncodeBase64(text);
}

// Files of the sample to replace (text) or leave out (none), by location.
using Changes = std::map<std::string, std::optional<std::string>>;

class BootR5VStartTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    dir_ = std::make_unique<content_test::ContentDir>();
    fs::create_directories(dir_->root() / "data");
    engine::Application::Get().SetPersistentDataPath((dir_->root() / "data").string());
    settings_ = std::make_shared<GameSettings>();
    settings_->Ver = "1.0.0";
    GameSettings::Inst = settings_;
    ConfigMgr::Reset();
    engine::Profiler::Clear();
  }
  void TearDown() override {
    // The script host goes first: its environment holds engine objects.
    if (TSMain::HasInst()) TSMain::Inst()->Dispose();
    TSMain::ResetInst();
    TSMain::SetAssets(nullptr);
    engine::ui::UIConfig::buttonSound.clear();
    WorldFixture::TearDown();
    engine::Device::ResetProfile();
    GameSettings::Inst.reset();
    dir_.reset();
  }

  // Packs the sample with `changes` and opens it as the default package.
  void Pack(const Changes& changes = {}) {
    test_support::CopySample(*dir_);
    for (const auto& [location, text] : changes) {
      if (text)
        dir_->Write(location, *text);
      else
        fs::remove(dir_->src() / location);
    }
    ASSERT_EQ(dir_->Pack(), 0);
    content_test::OpenOffline(dir_->out());
  }

  // The first scene's choice of SDK manager, then the second scene loaded as
  // the update loads it; steps until the start has ended one way or the
  // other, then a few frames more for the loads it left running.
  void Start(int sdkType) {
    settings_->SdkType = static_cast<SDKType>(sdkType);
    // As the first scene leaves it: kept across the scene load.
    if (auto* mgr = SDKMgrFactory::Create(sdkType)) engine::GameObject::DontDestroyOnLoad(mgr->gameObject());
    engine::Spawn([]() -> engine::Task<void> {
      co_await AssetMgr::Inst()->LoadSceneAsync("Scenes/Boot_R5V", engine::LoadSceneMode::Single);
    }());
    ASSERT_TRUE(test_support::StepUntil(
        [&] { return log_.Contains(kClosingLine) || log_.Contains(kTaskFailure); }, 60));
    Frames(30);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Application::Get().Step(1.0f / 60);
  }

  // Whether the key check of step 9 runs: an Escape released reaches the script's event.
  bool EscapeReachesScript() {
    int seen = 0;
    engine::Object owner("escape");
    EventCenter::Bind(InputMgr::kEscapeEvent, owner,
                      [&](const engine::Object&, const engine::ObjectArray&) { ++seen; });
    engine::Input::InjectKeyDown(engine::KeyCode::Escape);
    Frames(1);
    engine::Input::InjectKeyUp(engine::KeyCode::Escape);
    Frames(1);
    EventCenter::Unbind(InputMgr::kEscapeEvent, owner);
    return seen == 1;
  }
  static bool ShadersLoaded() {
    auto* spine = GOHolder::SpineMgr::Instance();
    return spine->spineSkeletonShader && spine->spineSkeletonGraphicShader;
  }
  static engine::AudioSource* Music() {
    return AudioMgr::HasInst() ? AudioMgr::Instance()->backgroundMusic() : nullptr;
  }
  static bool MusicPlaying() { return Music() && Music()->clip() && Music()->isPlaying(); }
  static std::shared_ptr<engine::Asset> StoredClickSound() {
    return AssetMgr::Inst()->GetFairyGUIAsset(Boot_R5V::kClickSoundPath);
  }
  static bool Closed(const std::string& sample) {
    for (const auto& s : engine::Profiler::ClosedSamples())
      if (s == sample) return true;
    return false;
  }

  // The last of steps 3 to 12 (13: the closing line) the start got to;
  // step 3, the load, is always reached.
  int LastStep() {
    bool reached[14] = {};
    reached[4] = Closed("Startup.ParseConfig");
    reached[5] = log_.Contains(kCountLine);
    reached[6] = log_.Contains(kSkipLine) || log_.Contains("[TapTapSDKMgr] ");
    reached[7] = Closed("Startup.InitTS");
    reached[9] = EscapeReachesScript();
    reached[10] = ShadersLoaded();
    reached[11] = MusicPlaying();
    reached[12] = log_.Contains(kPreloadLine);
    reached[13] = log_.Contains(kClosingLine);
    // Step 8 starts a load of its own; the rows check it apart.
    reached[8] = reached[9];
    int last = 3;
    for (int s = 4; s <= 13; ++s) {
      if (!reached[s]) break;
      last = s;
    }
    for (int s = last + 1; s <= 13; ++s)
      EXPECT_FALSE(reached[s]) << "step " << s << " ran after step " << last + 1 << " did not";
    return last;
  }

  std::unique_ptr<content_test::ContentDir> dir_;
  std::shared_ptr<GameSettings> settings_;
  LogCapture log_;
};

/* START ROWS */

const char* const kConfig = "Config/Config_Unpacked.txt";

Changes NoChanges() { return {}; }
Changes NoChargeRows() {
  auto sections = SampleSections();
  sections[0].clear();
  return {{kConfig, Encoded(sections)}};
}
Changes NoConfiguration() { return {{kConfig, std::nullopt}}; }
Changes NotBase64() { return {{kConfig, "this is *not* Base64!"}}; }
Changes TwelveSections() {
  auto sections = SampleSections();
  sections.pop_back();
  return {{kConfig, Encoded(sections)}};
}
Changes ThrowingMainScript() {
  return {{"Scripts/main.js.txt", "throw new Error('the main script broke');\n"}};
}
Changes NoClickSound() { return {{Boot_R5V::kClickSoundPath, std::nullopt}}; }

struct StartRow {
  const char* name;
  int sdkType;
  const char* platform;  // the device profile's; none for the default (Android)
  Changes (*changes)();
  std::vector<std::string> must, mustNot;
  int last;             // the last step reached (13: the closing line)
  const char* failure;  // in the one exception-level line; none when the start completes
  bool clickSound;      // stored under its location
};

void PrintTo(const StartRow& row, std::ostream* os) { *os << row.name; }

const std::string kCount4 = kCountLine + std::string("4");

const StartRow kStartRows[] = {
    {"NoSDK", 0, nullptr, NoChanges, {kCount4, kSkipLine}, {"[TapTapSDKMgr]"}, 13, nullptr, true},
    {"TapTapOnAndroid",
     1,
     "Android",
     NoChanges,
     {kCount4, "[TapTapSDKMgr] IAP 注册商品 4 个: 6001, 6002, 6003, 6010"},
     {kSkipLine, "不支持 TapTap IAP"},
     13,
     nullptr,
     true},
    {"TapTapElsewhere",
     1,
     "WindowsPlayer",
     NoChanges,
     {"[TapTapSDKMgr] 当前平台 WindowsPlayer 不支持 TapTap IAP，跳过初始化，请在 Android 真机上验证"},
     {kSkipLine, "IAP 注册商品"},
     13,
     nullptr,
     true},
    {"PublisherSDK", 2, nullptr, NoChanges, {kCount4, kSkipLine}, {"[TapTapSDKMgr]"}, 13, nullptr, true},
    {"NoChargeRows",
     0,
     nullptr,
     NoChargeRows,
     {kCountLine + std::string("0"), kSkipLine},
     {},
     13,
     nullptr,
     true},
    {"NoConfiguration",
     0,
     nullptr,
     NoConfiguration,
     {"加载资源（异步）出错，路径：Config/Config_Unpacked.txt"},
     {kCountLine},
     3,
     "[Boot_R5V] no configuration asset Config/Config_Unpacked.txt",
     false},
    {"NotBase64",
     0,
     nullptr,
     NotBase64,
     {},
     {kCountLine},
     4,
     "The input is not a valid Base-64 string",
     false},
    {"TwelveSections",
     0,
     nullptr,
     TwelveSections,
     {},
     {kCountLine},
     4,
     "the configuration text has only 12 sections, 13 needed",
     false},
    {"ThrowingMainScript",
     0,
     nullptr,
     ThrowingMainScript,
     {kCount4, kSkipLine, "FAILED at "},
     {"Complete: TSMain.Init", "[main] started"},
     7,
     "the main script broke",
     false},
    {"NoClickSound",
     0,
     nullptr,
     NoClickSound,
     {kCount4, kClosingLine, "加载资源（异步）出错，路径：UI/Public/Public_nqxb17.wav"},
     {},
     13,
     nullptr,
     false},
};

class BootR5VStartRows : public BootR5VStartTest, public ::testing::WithParamInterface<StartRow> {};

TEST_P(BootR5VStartRows, ReachesItsLastStep) {
  const StartRow& row = GetParam();
  if (row.platform) {
    ASSERT_EQ(engine::Device::SetProfileJson(nlohmann::json{{"platform", row.platform}}.dump()), "");
  }
  Pack(row.changes());
  Start(row.sdkType);
  EXPECT_EQ(log_.Count(kBanner), 1);
  for (const auto& line : row.must) EXPECT_TRUE(log_.Contains(line)) << "missing: " << line;
  for (const auto& line : row.mustNot) EXPECT_FALSE(log_.Contains(line)) << "unexpected: " << line;
  EXPECT_EQ(LastStep(), row.last);
  auto exceptions = log_.Texts(LogType::Exception);
  if (row.failure) {
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].rfind(kTaskFailure, 0), 0u) << exceptions[0];
    EXPECT_NE(exceptions[0].find(row.failure), std::string::npos) << exceptions[0];
    // The failing step's sample is closed on the way out; no later one opened.
    EXPECT_EQ(Closed("Startup.ParseConfig"), row.last >= 4);
    EXPECT_EQ(Closed("Startup.InitTS"), row.last >= 7);
    EXPECT_FALSE(Closed("Startup.PreLoadAllCellRes"));
  } else {
    EXPECT_TRUE(exceptions.empty()) << exceptions[0];
    EXPECT_TRUE(Closed("Startup.ParseConfig"));
    EXPECT_TRUE(Closed("Startup.InitTS"));
    EXPECT_TRUE(Closed("Startup.PreLoadAllCellRes"));
  }
  EXPECT_TRUE(engine::Profiler::OpenSamples().empty());
  // No error line but those the row expects.
  for (const auto& error : log_.Texts(LogType::Error)) {
    bool listed = false;
    for (const auto& line : row.must) listed = listed || error.find(line) != std::string::npos;
    EXPECT_TRUE(listed) << "unexpected error: " << error;
  }
  auto stored = StoredClickSound();
  EXPECT_EQ(stored != nullptr, row.clickSound);
  if (stored) {
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::AudioClip>(stored));
  }
  // Nothing stored under the location either, not even a none: a later
  // load may still give the clip.
  if (!row.clickSound) {
    EXPECT_FALSE(AssetMgr::Inst()->FairyGUIAssetIsLoaded(Boot_R5V::kClickSoundPath));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, BootR5VStartRows, ::testing::ValuesIn(kStartRows),
                         [](const ::testing::TestParamInfo<StartRow>& info) { return info.param.name; });

// A text with twelve sections sets the twelve tables before the missing
// one, then the start ends at its parse.
TEST_F(BootR5VStartTest, TwelveSectionsKeepTheTablesBeforeTheMissingOne) {
  Pack(TwelveSections());
  Start(0);
  ASSERT_TRUE(ConfigMgr::ChargeConfig());
  EXPECT_EQ(ConfigMgr::ChargeConfig()->Data().size(), 4u);
  EXPECT_TRUE(ConfigMgr::AudioFileConfig());
  EXPECT_EQ(ConfigMgr::AudioConfig(), nullptr);
  EXPECT_FALSE(log_.Contains(kCountLine));
}

/* THE WHOLE START */

// The start's lines from the golden list of the client's end-to-end test:
// from Boot_R5V's banner to the script's first tick.
std::vector<std::string> GoldenStartLines() {
  std::istringstream in(
      content_test::ReadFile(fs::path(CLIENT_SOURCE_DIR) / "tests/app/e2e/boot_golden.txt"));
  std::vector<std::string> out;
  bool on = false;
  for (std::string line; std::getline(in, line);) {
    on = on || line.find(kBanner) != std::string::npos;
    if (on && !line.empty()) out.push_back(line);
    if (line.find("[main] first frame") != std::string::npos) break;
  }
  return out;
}

TEST_F(BootR5VStartTest, TheWholeStartLeavesEveryPartRunning) {
  Pack();
  Start(0);
  EXPECT_TRUE(log_.Texts(LogType::Exception).empty());
  EXPECT_TRUE(log_.Texts(LogType::Error).empty());

  // Its lines in the golden order, as the runner writes them.
  std::string text;
  for (const auto& e : log_.Entries())
    text += std::string("[") + engine::LogTypeName(e.type) + "] " + e.text + "\n";
  auto golden = GoldenStartLines();
  ASSERT_GE(golden.size(), 6u);
  size_t at = 0;
  for (const auto& line : golden) {
    size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing (in this order): " << line << "\n" << text;
    at = found + line.size();
  }

  EXPECT_TRUE(EscapeReachesScript());
  EXPECT_TRUE(ShadersLoaded());
  // The opening music of the audio table, looping.
  ASSERT_TRUE(MusicPlaying());
  EXPECT_TRUE(Music()->loop());
  const auto* opening = ConfigMgr::AudioFileConfig()->Get(ConfigMgr::AudioConfig()->Opening());
  ASSERT_TRUE(opening);
  auto expected =
      AssetMgr::Inst()->LoadAssetSync<engine::AudioClip>(AudioMgr::SoundLocation(opening->File()));
  ASSERT_TRUE(expected);
  EXPECT_EQ(Music()->clip()->data(), expected->data());
  // The click sound stored where the UI toolkit looks.
  EXPECT_TRUE(std::dynamic_pointer_cast<engine::AudioClip>(StoredClickSound()));
  // Every image cell of the editor table has its sprite.
  size_t cells = 0;
  for (const auto& [key, row] : ConfigMgr::EditorBaseConfig()->Data())
    cells += row.IsImg() && !row.Icon().empty();
  ASSERT_GT(cells, 0u);
  EXPECT_EQ(MapMgr::Inst()->CellResCache.size(), cells);
}

/* THE CLICK SOUND */

// A UI package "Public" whose button plays the start's click sound, read
// through the asset manager's file dictionary.
constexpr const char* kPublicPackage = R"({"id": "pub0", "name": "Public", "items": [
  {"id": "btn0", "name": "Button", "type": "button", "width": 100, "height": 40, "sound": "ui://pub0snd0"},
  {"id": "snd0", "name": "click", "type": "sound", "file": "nqxb17.wav"}]})";

TEST_F(BootR5VStartTest, AClickBeforeTheSoundIsStoredFindsItAtALaterClick) {
  Pack();
  ASSERT_TRUE(
      engine::ui::UIPackage::AddPackageFromText(kPublicPackage, "Public", AssetMgr::LoadFairyGUIAsset));
  auto button =
      std::dynamic_pointer_cast<engine::ui::GButton>(engine::ui::UIPackage::CreateObject("Public", "Button"));
  ASSERT_TRUE(button);
  auto root = engine::ui::GRoot::inst();
  button->FireClick();
  EXPECT_EQ(root->soundsPlayed(), 0);
  Start(0);
  button->FireClick();
  EXPECT_EQ(root->soundsPlayed(), 1);
  ASSERT_TRUE(StoredClickSound());
  EXPECT_EQ(root->lastSound(), StoredClickSound());
}

/* THE BEHAVIOUR GONE OR REPLACED */

// Destroyed while the configuration load is in flight: the routine ends at
// its resumption, and nothing after the load runs.
TEST_F(BootR5VStartTest, ABehaviourDestroyedMidStartEndsItsRoutine) {
  Pack();
  auto* go = engine::GameObject::Create("Boot_R5V");
  go->AddComponentByName("Boot_R5V", nlohmann::json::object());
  ASSERT_TRUE(Boot_R5V::Instance());
  EXPECT_TRUE(log_.Contains(kBanner));
  ASSERT_FALSE(log_.Contains(kCountLine));  // the load has not answered yet
  engine::GameObject::Destroy(go);
  Frames(30);
  EXPECT_EQ(Boot_R5V::Instance(), nullptr);
  EXPECT_FALSE(log_.Contains(kCountLine));
  EXPECT_FALSE(Closed("Startup.ParseConfig"));
  EXPECT_FALSE(TSMain::HasInst());
  EXPECT_EQ(ConfigMgr::ChargeConfig(), nullptr);
  EXPECT_TRUE(log_.Texts(LogType::Exception).empty());
  EXPECT_TRUE(log_.Texts(LogType::Error).empty());
}

// From the first scene's Boot to Boot_R5V every frame ticks the registry
// exactly once: neither both nor neither in the frame of the change.
TEST_F(BootR5VStartTest, TheSceneChangeTicksTheRegistryOncePerFrame) {
  struct Counter : Updatable::IAllUpdatable {
    std::map<int, int> updates, lates, fixeds;
    void Update(float) override { ++updates[engine::Time::frameCount]; }
    void LateUpdate(float) override { ++lates[engine::Time::frameCount]; }
    void FixedUpdate(float) override { ++fixeds[engine::Time::frameCount]; }
  } counter;
  Pack();
  // Without its settings the first scene's Boot stops its start, but it
  // still forwards the ticks, which is what matters here.
  engine::GameObject::Create("Boot")->AddComponentByName("Boot", nlohmann::json::object());
  ASSERT_TRUE(Boot::Inst());
  Updatable::UpdatableMgr::Inst()->TryOn(&counter);
  Frames(3);
  int first = engine::Time::frameCount;
  Start(0);
  int last = engine::Time::frameCount;
  Updatable::UpdatableMgr::Inst()->TryOff(&counter);
  EXPECT_EQ(Boot::Inst(), nullptr);
  ASSERT_TRUE(Boot_R5V::Instance());
  for (int f = first - 2; f <= last; ++f) {
    EXPECT_EQ(counter.updates[f], 1) << "frame " << f;
    EXPECT_EQ(counter.lates[f], 1) << "frame " << f;
    // A frame shorter than the fixed step runs at most one.
    EXPECT_LE(counter.fixeds[f], 1) << "frame " << f;
  }
  EXPECT_FALSE(counter.fixeds.empty());
}

}  // namespace
