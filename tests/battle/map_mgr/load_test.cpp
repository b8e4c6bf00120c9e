// Map loads with progress, the cell sprite cache and its preload, and the
// release of a map.
#include <gtest/gtest.h>

#include "engine/core/profiler.h"
#include "src/battle/map/map_utility.h"
#include "src/shell/game_settings.h"
#include "tests/battle/map_mgr/map_fixture.h"

namespace map_test {
namespace {

// Exercises map loading from packaged files through to drawn cells, together with the sprite cache
// that loads and the preload share. SetUp supplies two textures, a 2 x 2 map and the rows that
// link ids to icons, and records each progress event; a test may add files before Open and then
// loads by name. The cache is keyed by row id, and it outlives Dispose while cells and layers do
// not. An empty string from Load means success, other text means failure.
const char* kRules = R"({"types": [{"suffix": ".spriteatlas", "type": "SpriteAtlas"}],
  "tags": [{"pattern": "Cell/*.png", "tags": ["cell"]}, {"pattern": "CellAtlas/*", "tags": ["cellAtlas"]}]})";

// A 2 x 2 map whose cells show a floor (key 1) and cell 3 an ornament (key 2).
std::string TwoByTwo() {
  // In Content the key is the cell type and the value is a row id, so {"1": 1} puts row 1 on the
  // floor layer. ContentFlip uses the same type keys.
  const std::string floor = R"({"Content": {"1": 1}})";
  return MapJson(2, 2, 100, -30, 0, 0, 0,
                 "[" + floor + "," + floor + "," + floor +
                     R"(, {"Content": {"1": 1, "2": 2}, "ContentFlip": {"2": true}}])");
}

class LoadTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    dir_.Rules(kRules);
    dir_.Png("Cell/grass.png", 64, 32);
    dir_.Png("Cell/tree.png", 20, 40);
    dir_.Write("Map/two.json", TwoByTwo());
    SetRows({{1, EditorCellType::Floor, "grass", ""}, {2, EditorCellType::Ornament, "tree", ""}});
    // Every event is kept, so a test can check how many were raised as well as their values.
    EventCenter::Bind(FightEvent::ON_MAP_LOADING_PROGRESS_CHANGED, engine::Object("test"),
                      [this](const engine::Object&, const engine::ObjectArray& a) {
                        progress_.push_back(static_cast<float>(a.at(0).AsNumber()));
                      });
  }
  std::vector<float> progress_;
};

TEST_F(LoadTest, StaticLoadReportsProgressAndDrawsCells) {
  Open();
  ASSERT_EQ(Load("two"), "");
  // The last four values rise by 0.2 each, matching 0.8 shared among the four cells of the map.
  std::vector<float> want{0, 0.15f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
  ASSERT_EQ(progress_.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(progress_[i], want[i], 1e-5) << i;
  auto* m = MapMgr::Inst();
  EXPECT_TRUE(m->Inited());
  // Seven layers in sorting order under the container.
  std::vector<std::string> names;
  for (auto* ch : FightMgr::Inst()->MapStaticScaler->gameObject()->children()) names.push_back(ch->name());
  // This is not the numeric order of EditorCellType, where Ornament is 2 and Carpet is 6, so the
  // layers cannot be built by simply counting through the enum.
  EXPECT_EQ(names, (std::vector<std::string>{"FloorLayer", "CarpetLayer", "TrapLayer", "OrnamentLayer",
                                             "NpcLayer", "MonsterLayer", "MistLayer"}));
  // Four cells use row 1, yet it takes a single entry; with row 2 that makes two.
  ASSERT_EQ(m->CellResCache.size(), 2u);
  EXPECT_EQ(m->CellResCache[1]->rect().width, 64);
  EXPECT_EQ(m->CellResCache[1]->pivot(), (engine::Vector2{0.5f, 0.5f}));
  MapCell* cell = m->GetMapCell(3);
  ASSERT_NE(cell, nullptr);
  auto* tree = cell->GetTypeImage(EditorCellType::Ornament, false);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->gameObject()->localScale().x, -1);  // mirrored
  EXPECT_EQ(tree->gameObject()->localPosition().y, cell->center.y);
  // The image takes its size from the 20 x 40 texture, not from the cell size of 100.
  EXPECT_EQ(tree->gameObject()->GetComponent<engine::RectTransform>()->sizeDelta(),
            (engine::Vector2{20, 40}));
  EXPECT_EQ(m->GetMapCell(0)->GetTypeConfig(EditorCellType::Ornament), nullptr);
  // An index off the grid gives null here, whereas GetPositionByIndex throws.
  EXPECT_EQ(m->GetMapCell(-1), nullptr);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(LoadTest, ProgressEdgesAndCachedKeys) {
  Open();
  auto* m = MapMgr::Inst();
  // Every key cached already: no texture is asked for, even a missing one.
  auto tex = engine::Sprite::CreateTexture(4, 4, {1, 1, 1, 1});
  m->CellResCache[1] = MapMgr::MakeCellSprite(tex);
  m->CellResCache[2] = MapMgr::MakeCellSprite(tex);
  // The rows now name a texture that does not exist, so any attempt to load one would leave a line
  // in errors_.
  SetRows({{1, EditorCellType::Floor, "absent", ""}, {2, EditorCellType::Ornament, "absent", ""}});
  ASSERT_EQ(Load("two", 0.5f, 0.5f), "");
  EXPECT_TRUE(progress_.empty());  // min = max: no event
  EXPECT_EQ(m->ProgressValue(), 0.5f);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(m->CellResCache[1]->texture(), tex);
}

TEST_F(LoadTest, FailuresEndTheLoad) {
  dir_.Write("Map/bad.json", "{\"SizeX\": ");
  // Cell 0 is valid and cell 1 asks for row 99, which is not in the table, so the load fails
  // partway through the cells.
  dir_.Write("Map/norow.json",
             MapJson(2, 1, 100, -30, 0, 0, 0, R"([{"Content": {"1": 1}}, {"Content": {"1": 99}}])"));
  Open();
  auto* m = MapMgr::Inst();
  EXPECT_NE(Load("absent"), "");
  EXPECT_FALSE(m->Inited());
  EXPECT_EQ(m->ProgressValue(), 0);
  EXPECT_EQ(FightMgr::Inst()->MapStaticScaler->gameObject()->childCount(), 7);  // the layers are built
  EXPECT_NE(Load("bad"), "");
  // Clearing drops the lines of the two earlier failures, so the last entry can only come from
  // this load.
  errors_.clear();
  EXPECT_NE(Load("norow"), "");
  ASSERT_FALSE(errors_.empty());
  EXPECT_NE(errors_.back().find("EditorBaseConfig"), std::string::npos);
  // A failed load does not roll back: the cells made before the failure stay reachable, so a
  // non-null cell is no proof of a complete map.
  EXPECT_NE(m->GetMapCell(0)->GetTypeConfig(EditorCellType::Floor), nullptr);  // built before the bad one
}

// The script's repeat count cannot make a grid past the cell limit.
TEST_F(LoadTest, RepeatCountBoundedByTheCellLimit) {
  Open();
  auto saved = BuildConfig::Section();
  BuildConfig::SetSection({{"MapMaxCells", 100}});
  // The map has 4 cells, so 26 repeats make 104 and are refused, while 25 make exactly 100 and
  // pass. The largest int checks that the product is not taken in 32 bits, where 4 * 2147483647
  // would wrap to -4 and slip under the limit.
  EXPECT_NE(Load("two", 0, 1, 26), "");
  EXPECT_NE(Load("two", 0, 1, 2147483647), "");
  EXPECT_EQ(Load("two", 0, 1, 25), "");
  EXPECT_EQ(MapMgr::Inst()->cellTotalNum(), 100);
  // The section is shared state, so it is put back for later tests. The checks above are EXPECT,
  // which lets a failing one still reach this line.
  BuildConfig::SetSection(saved);
}

// A second Init while one waits ends the first with an error; the second loads.
TEST_F(LoadTest, ANewerLoadEndsTheFirst) {
  Open();
  auto* m = MapMgr::Inst();
  auto first = m->Init("two", 0, 1, 1);
  // Both calls are made before any frame is stepped, so the first load is still waiting when the
  // second starts.
  auto second = m->Init("two", 0, 1, 1);
  // The frame limit turns a load that never ends into a failed assertion instead of a hang.
  for (int i = 0; i < 100 && !(first.IsCompleted() && second.IsCompleted()); ++i)
    engine::Application::Get().Step(1 / 60.f);
  ASSERT_TRUE(first.IsCompleted() && second.IsCompleted());
  EXPECT_THROW(first.Result(), MapLoadSupersededError);
  EXPECT_TRUE(second.Result());
  EXPECT_TRUE(m->Inited());
}

TEST_F(LoadTest, DisposeReleasesAndLayersComeBack) {
  Open();
  auto* m = MapMgr::Inst();
  ASSERT_EQ(Load("two"), "");
  auto* container = FightMgr::Inst()->MapStaticScaler->gameObject();
  m->Dispose();
  EXPECT_FALSE(m->Inited());
  EXPECT_EQ(m->CurrentMapConfig(), nullptr);
  EXPECT_EQ(container->childCount(), 0);
  EXPECT_TRUE(m->CellLayers.empty());
  EXPECT_EQ(m->CellResCache.size(), 2u);  // the cache stays
  ASSERT_EQ(Load("two"), "");
  EXPECT_EQ(container->childCount(), 7);
  // A layer destroyed elsewhere (the fight tear-down) is made again.
  engine::GameObject::Destroy(m->CellLayers[EditorCellType::Floor]->gameObject());
  // There was no Dispose this time, so the load has to notice that the floor layer's object is
  // gone and replace it. A count of 7 also shows that the other six were not duplicated.
  ASSERT_EQ(Load("two"), "");
  EXPECT_EQ(container->childCount(), 7);
  EXPECT_NE(m->GetMapCell(0)->GetTypeImage(EditorCellType::Floor, false), nullptr);
}

TEST_F(LoadTest, PreloadFillsTheCacheAndLogsMissingAssets) {
  dir_.Write("CellAtlas/forest/Atlas.spriteatlas",
             R"({"width": 128, "height": 128, "sprites": [{"name": "bush", "rect": [0, 0, 32, 32]},
                 {"name": "rock", "rect": [32, 0, 16, 16]}]})");
  dir_.Png("Other/stray.png", 8, 8);
  Open();
  // The fields are id, type, icon and atlas. With an atlas named, the icon is a sprite inside
  // CellAtlas/<atlas>/Atlas.spriteatlas; without one it is a texture under Cell/.
  SetRows({{1, EditorCellType::Floor, "grass", ""},
           {2, EditorCellType::Floor, "", ""},       // no icon: skipped silently
           {3, EditorCellType::Floor, "stray", ""},  // not tagged "cell"
           {4, EditorCellType::Ornament, "bush", "forest"},
           {5, EditorCellType::Ornament, "rock", "forest"},
           {6, EditorCellType::Ornament, "none", "forest"},
           {7, EditorCellType::Ornament, "x", "desert"},  // no such atlas
           {8, EditorCellType::Monster, "grass", "", false}});
  auto* m = MapMgr::Inst();
  engine::Profiler::Clear();
  m->PreLoadAllCellRes();
  // The profiler sample is closed by the time the call returns, so it does not cover the frames
  // stepped below.
  EXPECT_TRUE(engine::Profiler::OpenSamples().empty());
  EXPECT_EQ(engine::Profiler::ClosedSamples().back(), "Startup.PreLoadAllCellRes");
  for (int i = 0; i < 5; ++i) engine::Application::Get().Step(1 / 60.f);
  EXPECT_EQ(m->CellResCache.count(1), 1u);
  EXPECT_EQ(m->CellResCache.count(2), 0u);
  EXPECT_EQ(m->CellResCache.count(3), 0u);
  ASSERT_EQ(m->CellResCache.count(4), 1u);
  ASSERT_EQ(m->CellResCache.count(5), 1u);
  EXPECT_EQ(m->CellResCache[4]->rect().width, 32);
  EXPECT_EQ(m->CellResCache[4]->texture(), m->CellResCache[5]->texture());  // one atlas load
  // Row 8 is left out without an error line, although its grass icon exists and row 1 loads it.
  EXPECT_EQ(m->CellResCache.count(8), 0u);
  // The whole list is compared, so rows 2 and 8 must add nothing and the lines must come in row
  // order: 3, 6, 7.
  EXPECT_EQ(errors_, (std::vector<std::string>{
                         "预加载所有地块资源 出错，EditorBase表配置的Icon资源加载不到！路径：Cell/stray.png, "
                         "EditorBase表Id=3",
                         "找不到图集中的精灵！6, forest",
                         "预加载所有地块资源 "
                         "出错，EditorBase表配置的图集加载不到！路径：CellAtlas/desert/Atlas.spriteatlas, "
                         "EditorBase表Id=7"}));
}

// A texture that fails to load leaves no entry (not an empty sprite).
TEST_F(LoadTest, PreloadOfABrokenTextureStoresNothing) {
  // The file exists under the right path and name, so it is found, and only reading it as an image
  // fails.
  dir_.Write("Cell/broken.png", "not a png");
  Open();
  SetRows({{9, EditorCellType::Floor, "broken", ""}});
  auto* m = MapMgr::Inst();
  m->PreLoadAllCellRes();
  for (int i = 0; i < 5; ++i) engine::Application::Get().Step(1 / 60.f);
  // The key itself must be missing. Loads ask for no texture when a key is cached, so an empty
  // entry could leave cells blank.
  EXPECT_EQ(m->CellResCache.count(9), 0u);
  EXPECT_FALSE(errors_.empty());  // the asset manager's own line
}

}  // namespace
}  // namespace map_test
