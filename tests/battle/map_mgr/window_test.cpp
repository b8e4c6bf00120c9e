// The visible cell window of dynamic maps, and the map cells themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/sprite_renderer.h"
#include "tests/battle/map_mgr/map_fixture.h"

using engine::Vector2;

namespace map_test {
namespace {

TEST(WindowIndicesTest, Table) {
  struct {
    int64_t c, rows, cols, sx, n;
    std::vector<int> want;
  } cases[] = {
      // Near the left edge the index arithmetic wraps to the far right.
      {0, 4, 4, 10, 100, {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 18, 19, 20, 21, 29, 30}},
      {-1, 2, 2, 10, 100, {0, 8, 9}},
      {5, 0, 4, 10, 100, {}},
      {5, 3, -2147483648LL, 10, 100, {}},
  };
  for (auto& c : cases) EXPECT_EQ(MapMgr::WindowIndices(c.c, c.rows, c.cols, c.sx, c.n), c.want) << c.c;
}

// At a tiny scale the window spans billions of steps; only those that can
// reach the map are visited, and every cell is in the window.
TEST(WindowIndicesTest, HugeWindowIsBounded) {
  for (int64_t sx : {1, 2, 10, 1000}) {
    int64_t n = sx * 50;
    auto w = MapMgr::WindowIndices(n / 2, 2000000000, 2000000000, sx, n);
    std::set<int> distinct(w.begin(), w.end());
    EXPECT_EQ(static_cast<int64_t>(distinct.size()), n) << sx;
    EXPECT_LT(static_cast<int64_t>(w.size()), 4 * n * (n / sx + 2)) << sx;
    EXPECT_TRUE(std::is_sorted(w.begin(), w.end()));
  }
}

class WindowTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    dir_.Png("Cell/grass.png", 64, 32);
    dir_.Png("Cell/tree.png", 20, 40);
    std::string cells = "[";
    for (int i = 0; i < 100; ++i) {
      if (i) cells += ",";
      cells += i == 44   ? R"({"Content": {"1": 1, "2": 2}})"
               : i == 45 ? R"({"Content": {"1": 99}})"
                         : R"({"Content": {"1": 1}})";
    }
    dir_.Write("Map/ten.json", MapJson(10, 10, 100, -30, 0, 0, 0, cells + "]"));
    SetRows({{1, EditorCellType::Floor, "grass", ""},
             {2, EditorCellType::Ornament, "tree", ""},
             {3, EditorCellType::Monster, "grass", "", false},
             {4, EditorCellType::Npc, "grass", "", false}});
    auto* fight = FightMgr::Inst();
    fight->FightSceneMapDynamicEnabled = true;
    sort_ = engine::GameObject::Create("DynamicSortScaler");
    fight->DynamicSortScaler = engine::Handle<engine::Transform>(sort_->transform());
    // A 400 x 300 screen shows 3 rows and 3 columns of cells.
  }
  void Centre(int index) {
    auto* m = MapMgr::Inst();
    Vector2 c = m->CalcPositionByXY(index % 10, index / 10);
    FightMgr::Inst()->MainCameraRect->SetAnchoredPosition(
        {c.x * FightMgr::Inst()->Scale, c.y * FightMgr::Inst()->Scale});
  }
  std::set<int> Built() {
    std::set<int> s;
    for (auto& [k, cell] : MapMgr::Inst()->MapCellDict) {
      EXPECT_EQ(cell->index, k);
      s.insert(k);
    }
    return s;
  }
  engine::GameObject* sort_ = nullptr;
};

TEST_F(WindowTest, FollowsTheCameraAndPoolsCells) {
  Open();
  auto* m = MapMgr::Inst();
  // The camera outside the map: the load draws nothing.
  FightMgr::Inst()->MainCameraRect->SetAnchoredPosition({5000, 5000});
  ASSERT_EQ(Load("ten"), "");
  EXPECT_TRUE(m->MapCellDict.empty());
  ExpectNear(m->CornerBottom, m->CalcPositionByXY(9, 9) - Vector2{0, 50});
  m->TryDynamicUpdate(false);
  EXPECT_TRUE(m->MapCellDict.empty());
  Centre(33);
  m->TryDynamicUpdate(false);
  auto want = MapMgr::WindowIndices(33, 3, 3, 10, 100);
  EXPECT_EQ(*m->GetCurrentDynamicCellIndexs(), want);
  EXPECT_EQ(Built(), std::set<int>(want.begin(), want.end()));
  EXPECT_TRUE(m->InDynamicCellIndexs(33));
  EXPECT_FALSE(m->InDynamicCellIndexs(99));
  MapCell* c33 = m->GetMapCell(33);
  auto* img = c33->GetTypeImage(EditorCellType::Floor, false);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->gameObject()->localPosition().x, c33->center.x);
  // The same centre again builds nothing.
  size_t idle = m->IdleDynamicCellCount();
  m->TryDynamicUpdate(false);
  EXPECT_EQ(m->IdleDynamicCellCount(), idle);
  // Far away: every cell leaves for the pool; coming back, the window takes
  // the same objects for its indices.
  std::set<MapCell*> before;
  for (auto& [k, c] : m->MapCellDict) before.insert(c);
  Centre(77);
  m->TryDynamicUpdate(false);
  auto want77 = MapMgr::WindowIndices(77, 3, 3, 10, 100);
  EXPECT_EQ(Built(), std::set<int>(want77.begin(), want77.end()));
  EXPECT_EQ(m->IdleDynamicCellCount(), before.size());
  EXPECT_FALSE(img->gameObject()->activeSelf());
  Centre(33);
  m->TryDynamicUpdate(false);
  for (auto& [k, c] : m->MapCellDict) EXPECT_EQ(before.count(c), 1u) << k;
  EXPECT_TRUE(img->gameObject()->activeSelf());
}

TEST_F(WindowTest, CentreOutsideForcedAndTinyScale) {
  Open();
  auto* m = MapMgr::Inst();
  FightMgr::Inst()->MainCameraRect->SetAnchoredPosition({5000, 5000});
  ASSERT_EQ(Load("ten"), "");
  m->TryDynamicUpdate(true);
  auto want = MapMgr::WindowIndices(-1, 3, 3, 10, 100);
  EXPECT_EQ(*m->GetCurrentDynamicCellIndexs(), want);
  EXPECT_EQ(m->LastDynamicIndex(), -1);
  // A tiny scale: the window covers the map; cell 45's missing row is logged
  // and skipped, the update completes.
  FightMgr::Inst()->Scale = 1e-4f;
  Centre(50);
  errors_.clear();
  m->TryDynamicUpdate(true);
  EXPECT_EQ(Built().size(), 100u);
  ASSERT_FALSE(errors_.empty());
  EXPECT_EQ(m->GetMapCell(45)->GetTypeConfig(EditorCellType::Floor), nullptr);
  EXPECT_NE(m->GetMapCell(46)->GetTypeConfig(EditorCellType::Floor), nullptr);
}

// Window cells lose their images at the next load and at Dispose: the
// ornaments sit in the sort layer, outside the map's layers.
TEST_F(WindowTest, ReloadAndDisposeClearTheWindow) {
  Open();
  auto* m = MapMgr::Inst();
  FightMgr::Inst()->MainCameraRect->SetAnchoredPosition({5000, 5000});
  ASSERT_EQ(Load("ten"), "");
  Centre(44);
  m->TryDynamicUpdate(false);
  ASSERT_NE(m->GetMapCell(44), nullptr);
  EXPECT_EQ(sort_->childCount(), 1);  // the ornament
  ASSERT_EQ(Load("ten"), "");
  EXPECT_EQ(sort_->childCount(), 1);  // the old one destroyed, the new one drawn
  m->Dispose();
  EXPECT_EQ(sort_->childCount(), 0);
}

TEST_F(WindowTest, StaticListAnswersOnlyWithoutAWindowCell) {
  Open();
  auto* m = MapMgr::Inst();
  auto* fight = FightMgr::Inst();
  fight->FightSceneMapDynamicEnabled = false;
  ASSERT_NE(Load("ten"), "");  // cell 45's row is missing: the static load fails there
  fight->FightSceneMapDynamicEnabled = true;
  Centre(33);
  ASSERT_EQ(Load("ten"), "");
  MapCell* dyn = m->MapCellDict.at(33);
  EXPECT_EQ(m->GetMapCell(33), dyn);
  EXPECT_EQ(m->GetMapCell(0), (*m->MapCells)[0].get());
  // Leaving the window pools only window cells, never static ones.
  Centre(88);
  m->TryDynamicUpdate(false);
  for (auto& c : *m->MapCells) EXPECT_NE(c->index, -1);
}

class MapCellTest : public WindowTest {};

TEST_F(MapCellTest, CoverFlipMarkerAndReset) {
  auto* m = MapMgr::Inst();
  FightMgr::Inst()->FightSceneMapDynamicEnabled = false;
  dir_.Write("Map/one.json", MapJson(1, 1, 100, -30, 0, 0, 0, R"([{"Content": {"1": 1, "3": 3}}])"));
  Open();
  ASSERT_EQ(Load("one"), "");
  MapCell* cell = m->GetMapCell(0);
  const auto* table = ConfigMgr::EditorBaseConfig();
  // Monster content is never drawn by the map.
  EXPECT_EQ(cell->GetTypeImage(EditorCellType::Monster, false), nullptr);
  EXPECT_EQ(cell->GetTypeConfig(EditorCellType::Monster), nullptr);
  // Monster and Npc cover each other.
  cell->SetEditorConfigSync(table->Get(3), false, nullptr);
  auto* monster = cell->GetTypeImage(EditorCellType::Monster, false);
  ASSERT_NE(monster, nullptr);
  cell->SetEditorConfigSync(table->Get(4), false, nullptr);
  EXPECT_EQ(cell->GetTypeConfig(EditorCellType::Monster), nullptr);
  EXPECT_FALSE(monster->gameObject()->activeSelf());
  EXPECT_NE(cell->GetTypeConfig(EditorCellType::Npc), nullptr);
  // The same row again with another flip leaves the image alone.
  auto* floor = cell->GetTypeImage(EditorCellType::Floor, false);
  ASSERT_NE(floor, nullptr);
  cell->SetEditorConfigSync(table->Get(1), true, nullptr);
  EXPECT_EQ(floor->gameObject()->localScale().x, 1);
  EXPECT_FALSE(cell->TypeFlipDict().at(EditorCellType::Floor));
  // Another cell of the same index does not take this cell's image.
  MapCell other;
  other.index = 0;
  EXPECT_EQ(other.GetTypeImage(EditorCellType::Floor, false), nullptr);
  // One marker, red then white; made again when its object is gone.
  cell->ShowCanWalkView(false);
  auto marker = cell->walkUI;
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->name(), "CanWalk_0 x=0 y=0");
  EXPECT_EQ(marker->GetComponent<engine::SpriteRenderer>()->color(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(marker->GetComponent<engine::SpriteRenderer>()->sprite()->rect().width, 128);
  cell->ShowCanWalkView(true);
  EXPECT_EQ(cell->walkUI, marker);
  EXPECT_EQ(marker->GetComponent<engine::SpriteRenderer>()->color(), (engine::Color{1, 1, 1, 1}));
  engine::GameObject::Destroy(marker.Get());
  cell->ShowCanWalkView(true);
  EXPECT_TRUE(cell->walkUI);
  // Reset(false) empties the images in place; Reset(true) destroys them.
  cell->Reset(false);
  EXPECT_TRUE(floor->gameObject()->activeSelf());
  EXPECT_EQ(floor->gameObject()->GetComponent<engine::RectTransform>()->sizeDelta(), (Vector2{0, 0}));
  EXPECT_EQ(floor->sprite(), nullptr);
  auto floorObj = floor->gameObject()->handle();
  cell->Reset(true);
  EXPECT_FALSE(floorObj);
  EXPECT_TRUE(cell->TypeImageDict().empty());
  EXPECT_FALSE(cell->ClearEditorConfig());
}

TEST_F(MapCellTest, DisplayRaisesForAMissingRowAfterLogging) {
  auto* m = MapMgr::Inst();
  FightMgr::Inst()->FightSceneMapDynamicEnabled = false;
  dir_.Write("Map/one.json", MapJson(1, 1));
  Open();
  ASSERT_EQ(Load("one"), "");
  GameConfig::ContentDict dict;
  dict.Set(EditorCellType::Floor, 99);
  errors_.clear();
  EXPECT_THROW(m->SetCellTypeByDictDisplayOnlySync(0, dict, {}, {}, 0, nullptr), MapConfigRowError);
  EXPECT_EQ(errors_.size(), 1u);
  EXPECT_THROW(m->SetCellTypeByDictDisplayOnlySync(5, dict, {}, {}, 0, nullptr), std::out_of_range);
}

}  // namespace
}  // namespace map_test
