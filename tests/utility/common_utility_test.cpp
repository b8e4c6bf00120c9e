#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/clipboard.h"
#include "engine/core/device.h"
#include "engine/core/gc.h"
#include "engine/core/log.h"
#include "engine/render/sorting_layer.h"
#include "engine/tween/tween.h"
#include "engine/ui/groot.h"
#include "src/shell/game_settings.h"
#include "src/utility/common_utility_ts_only.h"
#include "src/utility/debug_aids.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using C = CommonUtilityTSOnly;

class CommonUtilityTest : public test_support::WorldFixture {
 protected:
  static void Frame() { engine::Application::Get().Step(1 / 60.f); }
  // Frames until the task ends; the bound only stops a broken load.
  static void Finish(engine::Task<void>& t) {
    for (int i = 0; i < 600 && !t.IsCompleted(); ++i) Frame();
    ASSERT_TRUE(t.IsCompleted());
  }
};

TEST_F(CommonUtilityTest, InstanceIsMadeOnceAndKept) {
  C::ResetInst();
  auto a = C::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(C::Instance(), a);
}

TEST_F(CommonUtilityTest, Md5OfUtf8BytesAsLowerCaseHex) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
      {"Activationqmvtor17000000000123456789abcdefghijklmnopqrstuv", "e1c89ea599d8b6a7be053f70f27f2300"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(C::MD5Code(in), out) << in;
}

TEST_F(CommonUtilityTest, SortingLayersByName) {
  int front = engine::SortingLayer::Define("Front");
  EXPECT_NE(front, 0);
  EXPECT_EQ(C::SortingLayerNameToID("Front"), front);
  EXPECT_EQ(C::SortingLayerNameToID("Default"), 0);
  EXPECT_EQ(C::SortingLayerNameToID("Nope"), 0);
}

TEST_F(CommonUtilityTest, ClipboardQuitWebAndTheEmptyFileFunctions) {
  C::CopyToClipboard("one");
  EXPECT_EQ(engine::Clipboard::GetText(), "one");
  C::CopyTextToClipboard("two 二");
  EXPECT_EQ(engine::Clipboard::GetText(), "two 二");

  // Nothing is written, nothing is started.
  auto path = std::filesystem::path(CLIENT_BINARY_DIR) / "test_tmp" / "export_text.txt";
  std::filesystem::remove(path);
  C::ExportText("content", path.string(), true);
  C::InvokeCmdForOpenFile(path.string());
  EXPECT_FALSE(std::filesystem::exists(path));

  size_t before = engine::Device::ActivityCalls().size();
  C::OpenWeb("https://example.invalid/?a=1;b", true);
  ASSERT_EQ(engine::Device::ActivityCalls().size(), before + 1);
  EXPECT_EQ(engine::Device::ActivityCalls().back().method, "openWeb");

  EXPECT_FALSE(engine::Application::Get().quitRequested());
  C::QuitGame();
  EXPECT_TRUE(engine::Application::Get().quitRequested());
}

TEST_F(CommonUtilityTest, ManualGCRunsTheRegisteredCollectors) {
  int runs = 0;
  int id = engine::GarbageCollector::AddCollector([&] { ++runs; });
  int before = engine::GarbageCollector::collections();
  C::ManualGC();
  engine::GarbageCollector::RemoveCollector(id);
  C::ManualGC();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(engine::GarbageCollector::collections(), before + 2);
}

TEST_F(CommonUtilityTest, MaskInteractionOfALiveRendererOnly) {
  auto* sk = GameObject::Create("Skeleton")->AddComponent<engine::SkeletonAnimation>();
  for (int v : {1, 2, 0}) {
    C::SetSpineSkeletonAnimationSpriteMaskInteraction(sk, v);
    EXPECT_EQ(static_cast<int>(sk->maskInteraction), v);
  }
  C::SetSpineSkeletonAnimationSpriteMaskInteraction(nullptr, 1);  // nothing, no crash
}

TEST_F(CommonUtilityTest, MovesReachTheirTargetAndEndWhenTheTargetDies) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  auto* rt = b->AddComponent<engine::RectTransform>();
  a->SetLocalPosition({1, 1, 1});
  C::TransformDoMove(a->transform(), {3.25f, -2, 5}, 0.5f);
  C::RectTransformDoMove(rt, {10, 20}, 0.5f);
  EXPECT_EQ(engine::Tween::ActiveCount(), 2);
  Frame();
  Vector3 mid = a->localPosition();
  EXPECT_GT(mid.x, 1);
  EXPECT_LT(mid.x, 3.25f);
  EXPECT_NE(mid.x, std::round(mid.x));  // no snapping
  GameObject::Destroy(b);
  EXPECT_EQ(engine::Tween::ActiveCount(), 1);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(a->localPosition(), (Vector3{3.25f, -2, 5}));
  EXPECT_EQ(engine::Tween::ActiveCount(), 0);
}

TEST_F(CommonUtilityTest, AMoveWhoseTargetDiesBeforeItsFirstStepEnds) {
  GameObject* a = GameObject::Create("A");
  C::TransformDoMove(a->transform(), {1, 2, 3}, 1);
  GameObject::Destroy(a);
  Frame();  // steps a dead target: the tween ends, nothing is touched
  EXPECT_EQ(engine::Tween::ActiveCount(), 0);
  C::TransformDoMove(nullptr, {1, 2, 3}, 1);
  EXPECT_EQ(engine::Tween::ActiveCount(), 0);
}

TEST_F(CommonUtilityTest, DestructionNotifierLogsItsObjectsName) {
  engine::LogCapture log;
  GameObject* go = GameObject::Create("Hero 1");
  C::AddOnDestroyComponentToGO(go);
  C::AddOnDestroyComponentToGO(nullptr);
  EXPECT_NE(go->GetComponent<GOOnDestroy>(), nullptr);
  GameObject::Destroy(go);
  EXPECT_EQ(log.Texts(engine::LogType::Warning),
            std::vector<std::string>{"<<<GOOnDestroy.OnDestroy>>>Hero 1"});
}

TEST_F(CommonUtilityTest, CreateSpriteTakesTheWholeTexture) {
  auto tex = std::make_shared<engine::Texture2D>(64, 32, std::make_shared<const std::string>());
  auto s = C::CreateSprite(tex, {0.25f, 1});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->texture(), tex);
  EXPECT_EQ(s->rect(), (engine::Rect{0, 0, 64, 32}));
  EXPECT_EQ(s->pivot(), (engine::Vector2{0.25f, 1}));
  EXPECT_EQ(C::CreateSprite(nullptr, {0.5f, 0.5f}), nullptr);
}

TEST_F(CommonUtilityTest, TitleWrapperAndTheUIScale) {
  GameObject* title = GameObject::Create("Title");
  auto w = C::CreateTitleWrapper(title);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->wrapTarget(), title);
  EXPECT_EQ(w->position(), (Vector3{0, 0, 0}));
  EXPECT_EQ(w->scale(), (engine::Vector2{100, 100}));
  EXPECT_TRUE(w->supportStencil());
  C::SetWrapperSupportStencil(w.get(), false);
  EXPECT_FALSE(w->supportStencil());
  C::SetWrapperSupportStencil(nullptr, true);
  w->Dispose();

  engine::ui::GRoot::inst()->SetContentScaleFactor(1.5f);
  C::UpdateFGUIScale();
  EXPECT_EQ(GlobalVar::FGUIScale, engine::ui::GRoot::inst()->worldScale());
  EXPECT_EQ(GlobalVar::FGUIScale, (engine::Vector2{1.5f, 1.5f}));
  engine::ui::GRoot::ResetInst();
  ResetGlobalState();
}

class SetImageTest : public CommonUtilityTest {
 protected:
  void SetUp() override {
    CommonUtilityTest::SetUp();
    dir_.Png("UI/Icons/gem.png", 12, 8);
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  content_test::ContentDir dir_;
};

TEST_F(SetImageTest, PackedPngBecomesTheOverrideSpriteCentred) {
  auto* img = GameObject::Create("Icon")->AddComponent<engine::Image>();
  auto t = C::SetImage(img, "UI/Icons/gem.png");
  Finish(t);
  const auto& s = img->overrideSprite();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->rect(), (engine::Rect{0, 0, 12, 8}));
  EXPECT_EQ(s->pivot(), (engine::Vector2{0.5f, 0.5f}));
}

TEST_F(SetImageTest, ImageDestroyedWhileLoadingIsLeftAlone) {
  GameObject* go = GameObject::Create("Icon");
  auto* img = go->AddComponent<engine::Image>();
  auto t = C::SetImage(img, "UI/Icons/gem.png");
  ASSERT_FALSE(t.IsCompleted());  // the texture arrives in a later frame
  GameObject::Destroy(go);
  Finish(t);
  // Also a null image and a texture that does not load.
  auto t2 = C::SetImage(nullptr, "UI/Icons/gem.png");
  Finish(t2);
  auto* other = GameObject::Create("Other")->AddComponent<engine::Image>();
  engine::LogCapture log;
  auto t3 = C::SetImage(other, "UI/Icons/missing.png");
  Finish(t3);
  EXPECT_EQ(other->overrideSprite(), nullptr);
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);
}

}  // namespace
