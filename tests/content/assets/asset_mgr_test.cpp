/*
 * Packs a few small files into a content package, opens it offline and checks AssetMgr's loads,
 * list loads, instantiation, scene loads and UI lookups against it. Asynchronous tests start a
 * load, step the application by a frame or more and then read the task. A failed plain load logs
 * an error and gives null, while a failed instantiation or a repeated location in a list raises an
 * error, through the task if the call is asynchronous. The UI resource loader answers from a
 * dictionary that earlier loads or manual additions have filled, and LogCapture checks which
 * failures were reported.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/content/assets/asset_mgr.h"
#include "src/content/assets/quvin_loader.h"
#include "tests/engine/assets/content_fixture.h"

using namespace engine;
using content_test::ContentDir;

namespace {

// Each test gets its own content directory, and the shared application is reset on both sides so
// that no package or pending load carries over.
class AssetMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Get().Reset();
    dir_.Write("Config/Config_Unpacked.txt", "config");
    dir_.Write("Map/1.json", "{}");
    dir_.Png("Cell/a.png", 4, 2);
    dir_.Png("UI/Main/Main_atlas0.png", 8, 8);
    dir_.Write("UI/Main/Main_fui.bytes", "desc");
    dir_.Wav("UI/Public/Public_nqxb17.wav", 0.1, 8000);
    dir_.Prefab("Prefabs/A_Common/Thing.prefab", "Thing");
    dir_.Write("Scenes/Boot_R5V.scene", R"({"objects": [{"name": "R5V"}]})");
    dir_.Write("Scenes/FightScene.scene", R"({"objects": [{"name": "Fight"}]})");
    // Packing comes after the writes, because the package is what gets opened, not the loose
    // files. A failure here is fatal, and gtest then skips the test body.
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  void TearDown() override { Application::Get().Reset(); }
  static void Frame() { Application::Get().Step(1 / 60.f); }

  // As a fixture member it is destroyed after TearDown, so the application is reset while the
  // directory object still exists.
  ContentDir dir_;
};

TEST_F(AssetMgrTest, AwaitedLoadOfMissingLocationLogsOnceAndSkipsCallback) {
  LogCapture log;
  int calls = 0;
  // The callback captures a local by reference, so the load has to finish inside this test.
  auto t = AssetMgr::Inst()->LoadAssetAsync<TextAsset>(
      "Config/Missing.txt", [&](const std::string&, std::shared_ptr<Asset>) { ++calls; });
  Frame();
  ASSERT_TRUE(t.IsCompleted());
  EXPECT_EQ(t.Result(), nullptr);
  EXPECT_EQ(calls, 0);
  // Comparing the whole list checks the wording and also that there was just one message.
  EXPECT_EQ(log.Texts(LogType::Error),
            std::vector<std::string>{
                "加载资源（异步）出错，路径：Config/Missing.txt, asset not found: Config/Missing.txt"});
}

TEST_F(AssetMgrTest, CallbackRunsOnceBeforeTheCallerContinues) {
  std::vector<std::string> steps;
  // The coroutine reads its captures from the lambda object, so the lambda has a name and outlives
  // the task. Calling a temporary lambda here would leave the captures dangling after the first
  // suspension.
  auto body = [&]() -> Task<void> {
    auto obj = co_await AssetMgr::Inst()->LoadAssetAsync<TextAsset>(
        "Config/Config_Unpacked.txt", [&](const std::string& path, std::shared_ptr<Asset> a) {
          steps.push_back("callback " + path + " " +
                          std::string(std::static_pointer_cast<TextAsset>(a)->text()));
        });
    steps.push_back(std::string("caller ") + (obj ? "got it" : "null"));
  };
  auto t = body();
  Frame();
  // The full sequence shows both that the callback ran once and that it ran before the awaiting
  // code resumed.
  EXPECT_EQ(steps, (std::vector<std::string>{"callback Config/Config_Unpacked.txt config", "caller got it"}));
}

TEST_F(AssetMgrTest, SynchronousLoadsAndTheirErrors) {
  LogCapture log;
  auto* mgr = AssetMgr::Inst();
  auto text = mgr->LoadAssetSync<TextAsset>("Config/Config_Unpacked.txt");
  ASSERT_NE(text, nullptr);
  // The untyped load gives the same object as the typed one, not a second copy.
  EXPECT_EQ(mgr->LoadAsset("Config/Config_Unpacked.txt"), text);
  // The file exists, but asking for it as another type counts as a failed load: null and a logged
  // error.
  EXPECT_EQ(mgr->LoadAssetSync<Texture2D>("Config/Config_Unpacked.txt"), nullptr);
  EXPECT_EQ(mgr->LoadAsset("../outside.txt"), nullptr);
  auto errors = log.Texts(LogType::Error);
  // Four loads but two errors: the two that succeeded logged nothing.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], std::string(AssetMgr::kSyncError) +
                           "Config/Config_Unpacked.txt, asset type mismatch: "
                           "Config/Config_Unpacked.txt is a TextAsset, not a Texture2D");
  EXPECT_EQ(errors[1], std::string(AssetMgr::kSyncError) +
                           "../outside.txt, location leaves the package root: ../outside.txt");

  // A failed location is left out of the map instead of being stored as null, so three requests
  // give two entries.
  auto map = mgr->LoadAssetsSync({"Map/1.json", "Nope.txt", "Cell/a.png"});
  EXPECT_EQ(map.size(), 2u);
  EXPECT_TRUE(map.count("Map/1.json") && map.count("Cell/a.png"));
  EXPECT_THROW(mgr->LoadAssetsSync({"Map/1.json", "Cell/a.png", "Map/1.json"}), DuplicateKeyError);
  // A failed location is never added, so naming it twice is no duplicate.
  log.Clear();
  EXPECT_EQ(mgr->LoadAssetsSync({"Nope.txt", "Map/1.json", "Nope.txt"}).size(), 1u);
  // Both attempts at the missing file are logged, although neither reaches the map.
  EXPECT_EQ(log.Count(AssetMgr::kSyncError), 2);

  GameObject* go = mgr->InstantiateGameObjectSync("Prefabs/A_Common/Thing.prefab");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name(), "Thing");
  log.Clear();
  // A plain load would give null here; with no template there is nothing to instantiate, so the
  // call throws. The failed load beneath it still logs its one error.
  EXPECT_THROW(mgr->InstantiateGameObjectSync("Prefabs/Nope.prefab"), InstantiateError);
  EXPECT_EQ(log.Texts(LogType::Error).size(), 1u);
}

TEST_F(AssetMgrTest, ListLoadsKeepOrderAndSkipFailures) {
  LogCapture log;
  auto t = AssetMgr::Inst()->LoadAssetsAsync({"Map/1.json", "Nope.txt", "Cell/a.png"});
  // More than the single frame used elsewhere, since a list holds several loads. The test pins the
  // result, not the number of frames.
  Application::Get().StepFrames(5);
  ASSERT_TRUE(t.IsCompleted());
  auto map = t.Result();
  EXPECT_EQ(map.size(), 2u);
  EXPECT_TRUE(map.count("Map/1.json") && map.count("Cell/a.png"));
  EXPECT_EQ(log.Count(AssetMgr::kAsyncError), 1);

  auto dup = AssetMgr::Inst()->LoadAssetsAsync({"Map/1.json", "Map/1.json"});
  Application::Get().StepFrames(3);
  // The error does not escape from the stepping; it stays in the task and is raised again by
  // Result().
  ASSERT_TRUE(dup.IsFaulted());
  EXPECT_THROW(dup.Result(), DuplicateKeyError);

  log.Clear();
  auto twiceMissing = AssetMgr::Inst()->LoadAssetsAsync({"Nope.txt", "Cell/a.png", "Nope.txt"});
  Application::Get().StepFrames(5);
  ASSERT_TRUE(twiceMissing.IsCompleted());
  EXPECT_EQ(twiceMissing.Result().size(), 1u);
  EXPECT_EQ(log.Count(AssetMgr::kAsyncError), 2);
}

TEST_F(AssetMgrTest, InstantiateAsyncOfMissingTemplateFailsTheAwaiter) {
  LogCapture log;
  auto ok = AssetMgr::Inst()->InstantiateGameObjectAsync("Prefabs/A_Common/Thing.prefab");
  auto bad = AssetMgr::Inst()->InstantiateGameObjectAsync("Prefabs/A_Common/Nope.prefab");
  // One frame serves both tasks, and the failure of one does not disturb the other.
  Frame();
  ASSERT_TRUE(ok.IsCompleted());
  EXPECT_EQ(ok.Result()->name(), "Thing");
  ASSERT_TRUE(bad.IsFaulted());
  EXPECT_THROW(bad.Result(), InstantiateError);
  EXPECT_EQ(log.Count("Prefabs/A_Common/Nope.prefab"), 1);
}

TEST_F(AssetMgrTest, SceneLoads) {
  LogCapture log;
  // Scenes are named without their extension: the fixture packs Boot_R5V.scene, and the name
  // without it is also what the result and the active scene report.
  auto t = AssetMgr::Inst()->LoadSceneAsync("Scenes/Boot_R5V");
  Frame();
  ASSERT_TRUE(t.IsCompleted());
  EXPECT_EQ(t.Result().name, "Scenes/Boot_R5V");
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Scenes/Boot_R5V");
  auto add = AssetMgr::Inst()->LoadSceneAsync("Scenes/FightScene", LoadSceneMode::Additive, false, 100);
  Frame();
  EXPECT_TRUE(add.Result().IsValid());
  // Still present because the second scene was loaded additively, beside the first.
  EXPECT_NE(GameObject::Find("R5V"), nullptr);
  EXPECT_NE(GameObject::Find("Fight"), nullptr);
  auto bad = AssetMgr::Inst()->LoadSceneAsync("Scenes/Nope");
  Frame();
  // A missing scene does not fault the task; the caller gets an invalid scene and has to test
  // IsValid().
  EXPECT_FALSE(bad.Result().IsValid());
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{std::string(AssetMgr::kSceneError) +
                                                                "Scenes/Nope, asset not found: Scenes/Nope"});
}

TEST_F(AssetMgrTest, WithoutDefaultPackageEveryLoadFailsSoftly) {
  // Drops the package that the fixture opened.
  Assets::Reset();
  LogCapture log;
  EXPECT_EQ(AssetMgr::Inst()->LoadAsset("Map/1.json"), nullptr);
  auto t = AssetMgr::Inst()->LoadAssetAsync("Map/1.json");
  // No frame is stepped here: with no package to load from, the task is already complete when it
  // is returned.
  ASSERT_TRUE(t.IsCompleted());
  EXPECT_EQ(t.Result(), nullptr);
  EXPECT_EQ(log.Texts(LogType::Error).size(), 2u);
}

/* UI PACKAGE FILES */

TEST(FairyGUINameTest, MapsNamesToPackageFolders) {
  // The folder is not simply what stands before the last underscore. A_B_c goes to A_B, but
  // Main_atlas0_1 goes to Main and Main_atlas12_atlas3_4 to Main_atlas1. A prefix before a dot is
  // left out of the folder, while the file keeps its whole name: x.Main_y becomes
  // UI/Main/x.Main_y.png. A name with no underscore, or with nothing before it, has no location.
  struct Case {
    const char* name;
    const char* ext;
    const char* location;  // null: no mapping
  } cases[] = {
      {"Start_fui", ".bytes", "UI/Start/Start_fui.bytes"},
      {"Main_atlas0", ".png", "UI/Main/Main_atlas0.png"},
      {"Main_atlas0_1", ".png", "UI/Main/Main_atlas0_1.png"},
      {"Public_nqxb17", ".wav", "UI/Public/Public_nqxb17.wav"},
      {"A_B_c", ".png", "UI/A_B/A_B_c.png"},
      {"x.Main_y", ".png", "UI/Main/x.Main_y.png"},
      {"Main_atlas12_atlas3_4", ".png", "UI/Main_atlas1/Main_atlas12_atlas3_4.png"},
      {"NoUnderscore", ".png", nullptr},
      {"_lead", ".png", nullptr},
      {"", ".png", nullptr},
  };
  for (auto& c : cases) {
    auto loc = AssetMgr::FairyGUILocation(c.name, c.ext);
    if (c.location) {
      ASSERT_TRUE(loc.has_value()) << c.name;
      EXPECT_EQ(*loc, c.location);
    } else {
      EXPECT_FALSE(loc.has_value()) << c.name << " -> " << loc.value_or("");
    }
  }
}

TEST_F(AssetMgrTest, ResourceLoaderReadsTheDictionary) {
  auto* mgr = AssetMgr::Inst();
  // The file is in the package, yet the answer is false: loaded means stored in the dictionary.
  EXPECT_FALSE(mgr->FairyGUIAssetIsLoaded("UI/Main/Main_fui.bytes"));
  auto bytes = mgr->LoadFairyGUIBytesAssetAsync("UI/Main/Main_fui.bytes");
  auto tex = mgr->LoadFairyGUITextureAssetAsync("UI/Main/Main_atlas0.png");
  auto missing = mgr->LoadFairyGUITextureAssetAsync("UI/Main/Main_atlas9.png");
  Frame();
  ASSERT_NE(bytes.Result(), nullptr);
  EXPECT_EQ(missing.Result(), nullptr);

  // Starts as a value other than the expected one, so the None checked below must come from the
  // call.
  ui::DestroyMethod dm = ui::DestroyMethod::Destroy;
  EXPECT_EQ(AssetMgr::LoadFairyGUIAsset("Main_fui", ".bytes", "TextAsset", dm), bytes.Result());
  EXPECT_EQ(dm, ui::DestroyMethod::None);
  EXPECT_EQ(AssetMgr::LoadFairyGUIAsset("Main_atlas0", ".png", "Texture2D", dm), tex.Result());

  // A failure stays the answer for its location.
  EXPECT_TRUE(mgr->FairyGUIAssetIsLoaded("UI/Main/Main_atlas9.png"));
  // An addition does not replace an existing entry, not even the null left by a failed load, so
  // the lookup below still gives null.
  mgr->ManualAddFairyGUIRes("UI/Main/Main_atlas9.png", tex.Result());
  EXPECT_EQ(mgr->GetFairyGUIAsset("UI/Main/Main_atlas9.png"), nullptr);

  auto clip = mgr->LoadAssetSync<AudioClip>("UI/Public/Public_nqxb17.wav");
  mgr->ManualAddFairyGUIRes("UI/Public/Public_nqxb17.wav", clip);
  // Ignored for the same reason: the clip was stored first and stays the answer.
  mgr->ManualAddFairyGUIRes("UI/Public/Public_nqxb17.wav", tex.Result());
  EXPECT_EQ(AssetMgr::LoadFairyGUIAsset("Public_nqxb17", ".wav", "AudioClip", dm), clip);

  LogCapture log;
  EXPECT_EQ(AssetMgr::LoadFairyGUIAsset("NoUnderscore", ".png", "Texture2D", dm), nullptr);
  EXPECT_EQ(log.Texts(LogType::Error), std::vector<std::string>{"找不到FGUI资源：NoUnderscore"});
  // This name does map, to UI/Never/Never_stored.png, but nothing was stored under that location,
  // so the answer is null as well.
  EXPECT_EQ(AssetMgr::LoadFairyGUIAsset("Never_stored", ".png", "Texture2D", dm), nullptr);
}

/* LOADER */

TEST_F(AssetMgrTest, QuvinLoaderReportsOnlyToTheLoaderThatAsked) {
  // The factory setting is shared by the whole process, so it is cleared again at the end of the
  // test; otherwise later tests would get this loader too.
  ui::UIObjectFactory::SetLoaderExtension([] { return std::make_shared<QuvinLoader>(); });
  auto a = ui::UIObjectFactory::NewLoader();
  auto b = ui::UIObjectFactory::NewLoader();
  auto c = ui::UIObjectFactory::NewLoader();
  auto d = ui::UIObjectFactory::NewLoader();
  ASSERT_NE(std::dynamic_pointer_cast<QuvinLoader>(a), nullptr);
  a->SetUrl("Cell/a.png");
  b->SetUrl("Cell/missing.png");
  c->SetUrl("Cell/a.png");
  c->SetUrl("UI/Main/Main_atlas0.png");  // changed before the first load is done
  d->SetUrl("Cell/a.png");
  // Disposed while its load is still pending; the late result must not give it a texture.
  d->Dispose();
  // Held weakly, to show that a pending load does not keep its loader alive.
  std::weak_ptr<ui::GLoader> gone;
  {
    auto e = ui::UIObjectFactory::NewLoader();
    e->SetUrl("Cell/a.png");
    gone = e;
  }
  // SetUrl only starts the load; the state changes once a frame has run.
  EXPECT_EQ(a->state(), ui::GLoader::State::Loading);
  Frame();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(a->state(), ui::GLoader::State::Loaded);
  ASSERT_NE(a->texture(), nullptr);
  // The two pictures differ in width, 4 against 8, so the width tells which one a loader ended up
  // with. For c it must be 8: the result of its first address may not overwrite the second.
  EXPECT_EQ(a->texture()->width(), 4);
  EXPECT_EQ(b->state(), ui::GLoader::State::Failed);
  EXPECT_EQ(c->state(), ui::GLoader::State::Loaded);
  EXPECT_EQ(c->texture()->width(), 8);
  EXPECT_EQ(d->texture(), nullptr);
  ui::UIObjectFactory::SetLoaderExtension(nullptr);
}

}  // namespace
