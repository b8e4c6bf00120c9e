// The fight scene's load and tear-down through a real content package made
// from the sample scene.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/gc.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "src/battle/fight/fight_input_mgr.h"
#include "src/battle/fight/fight_mgr.h"
#include "src/battle/map/map_mgr.h"
#include "engine/input/input.h"
#include "tests/battle/fight/fight_test_util.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

using engine::GameObject;

namespace {

std::string SampleScene() {
  return content_test::ReadFile(std::string(CLIENT_SOURCE_DIR) +
                                "/sample/Assets/Res/Scenes/FightScene.scene");
}

// Pack must run before mgr().Init(), since it writes and opens the content that the load reads.
// events_ records the manager's load and unload events from SetUp on, so its lines cover the whole
// test.
class FightSceneTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    events_ = std::make_unique<fight_test::EventLog>(
        std::vector<std::string>{FightMgr::kLoadCompleteEvent, FightMgr::kUnloadCompleteEvent});
  }
  void Pack(const std::string& scene) {
    dir_.Write("Scenes/FightScene.scene", scene);
    // 4 x 3 cells of 100, turned -30 degrees, the origin at the container's.
    dir_.Write(
        "Map/Grid.json",
        R"({"Name": "g", "Origin": {"x": 0, "y": 0}, "Angle": 0, "RotationEuler": -30, "CellSize": 100,)"
        R"( "SizeX": 4, "SizeY": 3, "CellList": []})");
    dir_.Png("Background/Sky.png", 64, 32);
    ASSERT_EQ(dir_.Pack(), 0);
    content_test::OpenOffline(dir_.out());
  }
  // The event log goes first because its destructor unbinds from EventCenter, which has to happen
  // while the world is still up.
  void TearDown() override {
    events_.reset();
    MapMgr::ResetInst();
    WorldFixture::TearDown();
  }
  // Advances n frames of 1/60 s. The application step comes first, then the update registry is
  // ticked by hand, as nothing else in this fixture ticks it.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine::Application::Get().Step(1 / 60.f);
      Updatable::UpdatableMgr::Inst()->Update(1 / 60.f);
    }
  }
  FightMgr& mgr() { return *FightMgr::Inst(); }
  content_test::ContentDir dir_;
  std::unique_ptr<fight_test::EventLog> events_;
};

TEST_F(FightSceneTest, LoadsOnceFindsItsObjectsAndTearsDown) {
  Pack(SampleScene());
  engine::LogCapture log;
  mgr().Init();
  mgr().Init();  // during the load: loads nothing more
  Frames(3);
  ASSERT_TRUE(mgr().FightSceneIsExist);
  EXPECT_EQ(log.Count(FightMgr::kLoadedLog), 1);
  EXPECT_EQ(events_->lines, std::vector<std::string>{FightMgr::kLoadCompleteEvent});
  int canvases = 0;
  // Adds one for each root with that name, so a scene loaded twice by the double Init would give
  // 2.
  for (GameObject* r : GameObject::Roots()) canvases += r->name() == "MainCanvas";
  EXPECT_EQ(canvases, 1);
  for (bool found : {bool(mgr().MainCanvas), bool(mgr().MainCanvasScaler), bool(mgr().MainCamera),
                     bool(mgr().MainCameraRect), bool(mgr().FightBackground), bool(mgr().MapStaticScaler),
                     bool(mgr().MapMarkScaler), bool(mgr().EffectScaler), bool(mgr().DynamicSortScaler),
                     bool(mgr().DropMotionScaler), bool(mgr().ElfScaler)})
    EXPECT_TRUE(found);
  EXPECT_EQ(mgr().MainCanvasReferenceResolution(), (engine::Vector2{750, 1650}));
  EXPECT_TRUE(FightInputMgr::Inst()->eventsRegistered());
  EXPECT_FALSE(mgr().dynamicSortEnabled);

  // Ready again: the scene-ready steps run once more, nothing is reloaded.
  mgr().Init();
  Frames(2);
  // The loaded line is written by the scene-ready steps, not by the load, so it counts 2 while one
  // scene stays loaded.
  EXPECT_EQ(log.Count(FightMgr::kLoadedLog), 2);
  EXPECT_EQ(engine::SceneManager::LoadedScenes().size(), 1u);

  // Stands for an object spawned during a fight. It hangs under a scene layer, so it must go with
  // the scene, and its handle must then test false.
  GameObject* child = GameObject::Create("effect", mgr().EffectScaler->gameObject());
  auto h = child->handle();
  // Taken before Dispose so that the check below measures the tear-down alone, which has to run
  // exactly one collection.
  int collections = engine::GarbageCollector::collections();
  mgr().Dispose();
  Frames(3);
  EXPECT_FALSE(h);
  EXPECT_FALSE(mgr().FightSceneIsExist);
  EXPECT_FALSE(mgr().FightSceneIsUnloading);
  EXPECT_FALSE(mgr().HasScene());
  EXPECT_EQ(GameObject::Find("MainCanvas"), nullptr);
  EXPECT_EQ(log.Count(FightMgr::kUnloadedLog), 1);
  // The log still holds the load events from before, so only the last line is compared.
  EXPECT_EQ(events_->lines.back(), FightMgr::kUnloadCompleteEvent);
  EXPECT_FALSE(FightInputMgr::Inst()->eventsRegistered());
  EXPECT_EQ(Updatable::UpdatableMgr::Inst()->UpdateCount(), 0u);
  EXPECT_EQ(engine::GarbageCollector::collections(), collections + 1);

  // A second tear-down without a scene only clears.
  mgr().Dispose();
  Frames(2);
  EXPECT_EQ(log.Count(FightMgr::kUnloadedLog), 1);
}

TEST_F(FightSceneTest, BackgroundFollowsTheCamera) {
  Pack(SampleScene());
  mgr().Init();
  Frames(3);
  ASSERT_TRUE(mgr().FightSceneIsExist);
  auto* bg = mgr().FightBackground.Get();
  ASSERT_NE(bg, nullptr);
  EXPECT_FALSE(bg->gameObject()->activeSelf());

  auto ok = mgr().SetFightBackground("Background/Sky.png", 5, 6);
  Frames(2);
  ASSERT_TRUE(ok.IsCompleted());
  EXPECT_TRUE(ok.Result());
  ASSERT_NE(bg->sprite(), nullptr);
  EXPECT_EQ(bg->sprite()->rect().width, 64);
  EXPECT_EQ(bg->sprite()->pivot(), (engine::Vector2{0.5f, 0.5f}));
  EXPECT_TRUE(bg->gameObject()->activeSelf());
  mgr().SetScale(1);
  // The camera moves after the background was set with offset (5, 6). The differences below still
  // come out as 5 and 6, so the background is placed again when the camera moves.
  mgr().SetCameraPos(100, 0, true);
  engine::Vector3 cam = mgr().MainCamera->gameObject()->position();
  engine::Vector3 p = bg->gameObject()->position();
  EXPECT_EQ(p.x - cam.x, 5);
  EXPECT_EQ(p.y - cam.y, 6);
  EXPECT_EQ(p.z - cam.z, 1000);

  // Both calls are made before a frame runs. Each must end with false, and the picture shown
  // before must be gone with its object inactive, not left on screen.
  auto none = mgr().SetFightBackground("");
  auto missing = mgr().SetFightBackground("Background/Nope.png");
  Frames(2);
  EXPECT_FALSE(none.Result());
  EXPECT_FALSE(missing.Result());
  EXPECT_EQ(bg->sprite(), nullptr);
  EXPECT_FALSE(bg->gameObject()->activeSelf());
  mgr().Dispose();
  Frames(3);
}

TEST_F(FightSceneTest, TapsOnTheLoadedMapGiveTheCellUnderEachPosition) {
  Pack(SampleScene());
  // A second log for the tap events, local to the test, so it unbinds before TearDown.
  fight_test::EventLog taps({"ClickCellDown", "ClickCellUp", "LongTapCell"});
  mgr().Init();
  Frames(3);
  ASSERT_TRUE(mgr().FightSceneIsExist);
  // Scale 1 keeps a container unit equal to a screen pixel, which the positions in the table rely
  // on.
  mgr().SetScale(1, true);
  auto load = MapMgr::Inst()->Init("Grid", 0, 1, 1);
  Frames(10);
  ASSERT_TRUE(load.IsCompleted());
  ASSERT_TRUE(load.Result());
  // The camera sits on the container's origin, a world unit per pixel:
  // container point (x, y) is screen (540 + x, 960 + y).
  using engine::Input;
  struct Row {
    engine::Vector2 press, release;
    std::vector<std::string> events;
  };
  // By the mapping above, 859 is y = -101, in cell 5, and 970 is y = 10, off the map, reported as
  // -1. In the last row 611 is y = -349, still in cell 11, the last of 4 x 3, while 609 is y =
  // -351, just past its edge.
  const Row rows[] = {
      {{540, 900}, {540, 900}, {"ClickCellDown 0", "ClickCellUp 0"}},
      {{540, 859}, {540, 970}, {"ClickCellDown 5", "ClickCellUp -1"}},
      {{626.6f, 611}, {626.6f, 609}, {"ClickCellDown 11", "ClickCellUp -1"}},
  };
  for (const auto& r : rows) {
    taps.lines.clear();
    Input::InjectTouchDown(0, r.press);
    // The press gets a frame of its own, so it is handled at its own position before the finger
    // moves.
    Frames(1);
    Input::InjectTouchMove(0, r.release);
    Input::InjectTouchUp(0);
    Frames(2);
    EXPECT_EQ(taps.lines, r.events);
  }
  // The last release was at x = 626.6, and 626.6 - 540 = 86.6. The tolerance allows for float
  // rounding.
  EXPECT_NEAR(FightInputMgr::Inst()->convertedPosition().x, 86.6f, 1e-3);
  // Held still: a long press on the cell under the finger.
  taps.lines.clear();
  Input::InjectTouchDown(0, {540, 900});
  // 40 frames are about 0.67 s, enough for the long press to fire. The release after it then sends
  // no ClickCellUp.
  Frames(40);
  Input::InjectTouchUp(0);
  Frames(2);
  EXPECT_EQ(taps.lines, (std::vector<std::string>{"ClickCellDown 0", "LongTapCell 0"}));
  MapMgr::Inst()->Dispose();
  mgr().Dispose();
  Frames(3);
}

TEST_F(FightSceneTest, AMissingLayerEndsTheLoadWithANamedError) {
  std::string scene = SampleScene();
  auto at = scene.find("\"ElfScaler\"");
  ASSERT_NE(at, std::string::npos);
  // 11 is the length of the name with its two quotes. Searching with the quotes keeps longer names
  // that contain it from matching.
  scene.replace(at, 11, "\"Elf\"");
  Pack(scene);
  engine::LogCapture log;
  mgr().Init();
  Frames(3);
  EXPECT_EQ(log.Count("MainCanvas/DynamicCanvas/ElfScaler"), 1);
  EXPECT_FALSE(mgr().FightSceneIsExist);
  EXPECT_TRUE(events_->lines.empty());
  mgr().Dispose();  // not ready: the stored scene waits for the next Init
  Frames(3);
  // Dispose left the scene loaded, so it is unloaded here directly and the next test does not
  // start with it.
  engine::SceneManager::UnloadScene(FightMgr::kScenePath);
}

}  // namespace
