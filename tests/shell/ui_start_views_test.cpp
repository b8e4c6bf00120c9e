// The start view and the health advisory, built from the sample's start
// package as the toolkit builds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/prefs.h"
#include "engine/ui/ui.h"
#include "src/shell/game_settings.h"
#include "src/shell/ui_start_views.h"

namespace fs = std::filesystem;
using namespace engine::ui;

namespace {

// What the toolkit builds for the update screen's item here (the real
// class lives with the hot update).
class StubUpdateScreen : public GComponent {};

// Gives each test a fresh application, its own data folder, empty preferences and the GameStart
// package. The views publish themselves through static pointers, so state has to be cleared on
// both sides of a test.
class StartViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::Get().Reset();
    // The process id keeps test processes that run at the same time out of each other's folder.
    data_ = fs::temp_directory_path() / ("start_views_test_" + std::to_string(::getpid()));
    fs::create_directories(data_);
    engine::Application::Get().SetPersistentDataPath(data_.string());
    engine::PlayerPrefs::DeleteAll();
    // The settings must exist before a start view is built, because building it reads the version
    // and the two switches.
    GameSettings::Inst = std::make_shared<GameSettings>();
    GameSettings::Inst->Ver = "9.9.9";
    // A marker value: a test can tell whether building the view wrote the static version or left
    // it alone.
    GlobalVar::R5VStaticVer = "kept";
    std::ifstream in(fs::path(CLIENT_SOURCE_DIR) / "sample/builtin/GameStart_fui.uipkg.json");
    std::stringstream ss;
    ss << in.rdbuf();
    ASSERT_NE(UIPackage::AddPackageFromText(ss.str(), "GameStart"), nullptr);
    // The classes are registered by item URL before any object is created, so that CreateObject
    // builds these types instead of plain components.
    UIObjectFactory::SetPackageItemExtension(UI_GameStartView::URL,
                                             [] { return std::make_shared<UI_GameStartView>(); });
    UIObjectFactory::SetPackageItemExtension(UI_HealthyGameView::URL,
                                             [] { return std::make_shared<UI_HealthyGameView>(); });
    UIObjectFactory::SetPackageItemExtension(UIPackage::GetItemURL("GameStart", "R5VView"),
                                             [] { return std::make_shared<StubUpdateScreen>(); });
  }
  void TearDown() override {
    // The static pointers share ownership and would otherwise carry a view over into the next
    // test.
    UI_GameStartView::gameStartView.reset();
    UI_HealthyGameView::View.reset();
    engine::PlayerPrefs::DeleteAll();
    engine::Application::Get().Reset();
    GameSettings::Inst.reset();
    GlobalVar::R5VStaticVer.reset();
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(data_, ec);
  }
  // CreateObject returns the general object type, so the typed view is taken from the static
  // pointer that building it sets. The check makes sure both are the same object and not a view
  // left from an earlier build.
  static std::shared_ptr<UI_GameStartView> BuildStartView() {
    auto v = UIPackage::CreateObject("GameStart", "GameStartView");
    EXPECT_EQ(v.get(), UI_GameStartView::gameStartView.get());
    return UI_GameStartView::gameStartView;
  }
  fs::path data_;
};

TEST_F(StartViewsTest, TheItemsAreBoundByTheirPackageURLs) {
  EXPECT_EQ(UI_GameStartView::URL, UIPackage::GetItemURL("GameStart", "GameStartView"));
  EXPECT_EQ(UI_HealthyGameView::URL, UIPackage::GetItemURL("GameStart", "HealthyGameView"));
}

TEST_F(StartViewsTest, BuildingTheStartViewSetsItsChildren) {
  auto v = BuildStartView();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_pb->max(), 1);
  EXPECT_EQ(v->m_pb->value(), 0);
  EXPECT_TRUE(v->m_pb->visible());
  EXPECT_EQ(v->m_txt->text(), " 资源正在加载，请稍后！");
  // The forced alignment is off in the format and in effect.
  EXPECT_FALSE(v->auditInfo->textFormat()->multiLineForceAlignEnabled);
  EXPECT_FALSE(v->auditInfo->appliedFormat().multiLineForceAlignEnabled);
  EXPECT_EQ(v->auditInfo->text(), "审批文号：示例\n出版物号：示例");
}

// The shown version is Ver, a dot and the stored resource version, with -1 when none is stored.
// Audit mode hides that text and leaves the static version untouched even though 12 is stored; a
// hidden update hides just the progress bar.
TEST_F(StartViewsTest, VersionTextAndSwitches) {
  struct Case {
    const char* name;
    bool audit, hidden;
    const char* pref;  // null: absent
    bool verShown, barShown;
    const char* verText;
    const char* staticVer;
  } cases[] = {
      {"fresh install", false, false, nullptr, true, true, "版本 9.9.9.-1", "-1"},
      {"updated before", false, false, "12", true, true, "版本 9.9.9.12", "12"},
      {"audit", true, false, "12", false, true, "", "kept"},
      {"hidden update", false, true, nullptr, true, false, "版本 9.9.9.-1", "-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each case, since an earlier case has overwritten the marker.
    GlobalVar::R5VStaticVer = "kept";
    engine::PlayerPrefs::DeleteAll();
    if (c.pref) engine::PlayerPrefs::SetString("PPK_LocalResVer", c.pref);
    GameSettings::Inst->IsAudit = c.audit;
    GameSettings::Inst->R5VHidden = c.hidden;
    auto v = BuildStartView();
    EXPECT_EQ(v->verText->visible(), c.verShown);
    EXPECT_EQ(v->m_pb->visible(), c.barShown);
    EXPECT_EQ(v->verText->text(), c.verText);
    EXPECT_EQ(GlobalVar::R5VStaticVer.value_or("none"), c.staticVer);
  }
}

TEST_F(StartViewsTest, ProgressTweensFromTheValueReachedSoFar) {
  auto v = BuildStartView();
  auto& app = engine::Application::Get();
  v->SetProgress(0.5);
  // Setting the progress only starts the tween; the value moves when the application steps.
  EXPECT_EQ(v->Progress(), 0);
  app.Step(UI_GameStartView::kProgressTweenSeconds / 2);
  double half = v->Progress();
  EXPECT_NEAR(half, 0.25, 0.02);
  v->SetProgress(1.0);  // within the first tween: starts from `half`
  app.Step(UI_GameStartView::kProgressTweenSeconds / 2);
  // The second tween runs from about 0.25 to 1, so half its time gives about 0.625. A restart from
  // 0 would give 0.5.
  EXPECT_NEAR(v->Progress(), half + (1.0 - half) / 2, 0.02);
  app.StepFrames(30);
  EXPECT_DOUBLE_EQ(v->Progress(), 1.0);
}

TEST_F(StartViewsTest, HealthAdvisoryHandsOverToTheUpdateScreen) {
  auto root = GRoot::inst();
  ShowOnUIRoot(UIPackage::CreateObject("GameStart", "HealthyGameView"));
  // This copy keeps the advisory alive after View is cleared, so its disposal can still be
  // checked.
  auto advisory = UI_HealthyGameView::View;
  ASSERT_NE(advisory, nullptr);
  ASSERT_NE(advisory->t0, nullptr);
  EXPECT_TRUE(advisory->t0->playing());
  EXPECT_TRUE(advisory->onStage());

  engine::Application::Get().StepFrames(200);  // past the transition's 2 s
  EXPECT_EQ(UI_HealthyGameView::View, nullptr);
  EXPECT_TRUE(advisory->isDisposed());
  // A single child means the advisory has left the root and the update screen has taken its place.
  ASSERT_EQ(root->numChildren(), 1);
  auto screen = root->GetChildAt(0);
  EXPECT_NE(std::dynamic_pointer_cast<StubUpdateScreen>(screen), nullptr);
  EXPECT_EQ(screen->width(), root->width());
  EXPECT_EQ(screen->height(), root->height());
  EXPECT_EQ(screen->relationCount(), 2);
}

}  // namespace
