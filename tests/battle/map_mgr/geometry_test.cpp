// Grid geometry of a loaded map: conversions between indices, grid
// coordinates and container positions, corners, repeat folding.
#include <gtest/gtest.h>

#include <cmath>

#include "src/battle/map/map_utility.h"
#include "tests/battle/map_mgr/map_fixture.h"

using engine::Vector2;
using engine::Vector2Int;
using GameConfig::MapUtility;

namespace map_test {
namespace {

// Checks the map's grid arithmetic against hand-computed positions and against its own inverse.
// Tests that need a map load a small one, then ask the shared MapMgr instance to turn indices, x/y
// pairs and positions into one another. Positions are relative to the container unless a method's
// name says world. Since the instance is shared, expectations belong to the latest successful
// Load. The last test calls MapUtility's static helpers and needs no map.
void ExpectNear(Vector2 a, Vector2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

class GeometryTest : public MapFixture {};

TEST_F(GeometryTest, FourByThree) {
  LoadGrid(4, 3);
  auto* m = MapMgr::Inst();
  // The two half lengths are 100 times the sine and the cosine of 30 degrees.
  EXPECT_FLOAT_EQ(m->cellVerticalLengthHalf(), 50);
  EXPECT_NEAR(m->cellHorizontalLengthHalf(), 86.60254, 1e-3);
  // A centre lies at ((x - y) * 86.60254, -50 * (x + y + 1)), so (0, 1) gives (-86.60254, -100).
  struct {
    int x, y;
    Vector2 centre;
  } centres[] = {{0, 0, {0, -50}},
                 {1, 0, {86.60254f, -100}},
                 {0, 1, {-86.60254f, -100}},
                 {1, 1, {0, -150}},
                 {2, -1, {173.20508f, -150}}};  // a negative y counts as 0
  for (auto& c : centres) ExpectNear(m->CalcPositionByXY(c.x, c.y), c.centre, "centre");
  ExpectNear(m->CalcPositionByXY(2, -1), m->CalcPositionByXY(2, 0), "negative y");
  ExpectNear(m->CornerTop, {0, 0}, "top");
  // Corners are the outer tips of the whole grid, not cell centres. The bottom tip is 4 - 3 = 1
  // half width across and 4 + 3 = 7 half heights down, hence (86.6, -350).
  ExpectNear(m->CornerRight, {346.4102f, -200}, "right");
  ExpectNear(m->CornerBottom, {86.60254f, -350}, "bottom");
  ExpectNear(m->CornerLeft, {-259.80762f, -150}, "left");
  // At x = 0 the first cell ends at y = -100, so -101 falls into cell (1, 1), index 1 * 4 + 1 = 5.
  // The last two taps lie just either side of the bottom tip at -350.
  struct {
    Vector2 p;
    int index;
  } taps[] = {{{0, -60}, 0}, {{0, 10}, -1}, {{0, -101}, 5}, {{86.6f, -349}, 11}, {{86.6f, -351}, -1}};
  for (auto& t : taps) EXPECT_EQ(m->CalcIndexByPosition(t.p), t.index) << t.p.x << "," << t.p.y;
  EXPECT_EQ(m->CalcXYByPosition({0, 10}, true), (Vector2Int{0, 0}));
  // This result is one past the last cell (3, 2), so a returned pair still needs a range check
  // before use.
  EXPECT_EQ(m->CalcXYByPosition({86.6f, -351}, true), (Vector2Int{4, 3}));
  // The column must be checked by itself: 0 * 4 + 4 would otherwise name cell (0, 1).
  EXPECT_EQ(m->GetIndexByXY(4, 0), -1);
  EXPECT_EQ(m->GetIndexByXY(3, 2), 11);
  EXPECT_EQ(m->GetXYByIndex(12), (Vector2Int{-1, -1}));
  EXPECT_EQ(m->GetXYByIndex(-1), (Vector2Int{-1, -1}));
  EXPECT_EQ(m->GetXYByIndex(6), (Vector2Int{2, 1}));
  // Static mode: the stored centre of the cell object.
  ExpectNear(m->GetPositionByIndex(5), {0, -150}, "stored");
  // The position getters throw for a bad cell, where the index and x/y conversions above answer
  // -1.
  EXPECT_THROW(m->GetPositionByXY(4, 0), std::out_of_range);
  EXPECT_THROW(m->GetPositionByIndex(12), std::out_of_range);
}

// Rotated and moved grids: every cell's centre must map back to its own
// index (with the unrotated origin in the edge lines, 34 of 36 did not).
TEST_F(GeometryTest, EveryCentreFindsItsCell) {
  struct Case {
    const char* name;
    int sx, sy;
    float angle, ox, oy;
  } cases[] = {{"plain", 4, 3, 0, 0, 0},    {"rotated", 6, 6, 30, 300, 200}, {"moved", 5, 2, 0, -40, 70},
               {"row", 4, 1, 0, 0, 0},      {"column", 1, 3, 0, 0, 0},       {"single", 1, 1, 0, 0, 0},
               {"quarter", 3, 3, 90, 10, 0}};
  for (auto& c : cases)
    dir_.Write(std::string("Map/") + c.name + ".json", MapJson(c.sx, c.sy, 100, -30, c.angle, c.ox, c.oy));
  Open();
  auto* m = MapMgr::Inst();
  // The maps are loaded one after another without Dispose, so geometry left from the previous case
  // would show up as wrong indices.
  for (auto& c : cases) {
    ASSERT_EQ(Load(c.name), "") << c.name;
    for (int i = 0; i < c.sx * c.sy; ++i) {
      Vector2Int xy = m->GetXYByIndex(i);
      EXPECT_EQ(m->CalcIndexByPosition(m->CalcPositionByXY(xy.x, xy.y)), i) << c.name << " cell " << i;
    }
  }
}

TEST_F(GeometryTest, DegenerateGrids) {
  dir_.Write("Map/zero.json", MapJson(3, 3, 0));
  dir_.Write("Map/quarter.json", MapJson(2, 2, 100, -30, 90, 20, 0));
  dir_.Write("Map/plus.json", MapJson(3, 3, 100, 30));
  Open();
  auto* m = MapMgr::Inst();
  // No cell size: every quotient is undefined, and gives -1, not a crash.
  ASSERT_EQ(Load("zero"), "");
  EXPECT_EQ(m->CalcIndexByPosition({0, 0}), -1);
  // The x/y form has no -1 answer here: both parts come back as INT32_MIN.
  EXPECT_EQ(m->CalcXYByPosition({5, 5}, true), (Vector2Int{INT32_MIN, INT32_MIN}));
  // Rotation about the container's origin, not about the grid's.
  ASSERT_EQ(Load("quarter"), "");
  Vector2 c{20, -50};
  MapUtility::Vector2Rotate(c, 90);
  // The unrotated centre (20, -50) turns to (50, 20). Turning about the grid's own origin would
  // give (70, 0) instead.
  ExpectNear(m->CalcPositionByXY(0, 0), c, "quarter");
  ExpectNear(m->CalcPositionByXY(0, 0), {50, 20}, "quarter value");
  // A positive RotationEuler folds the grid: cell (1, 1) tops on cell (0, 0).
  ASSERT_EQ(Load("plus"), "");
  ExpectNear(m->CalcPositionByXY(1, 1), m->CalcPositionByXY(0, 0), "folded");
}

TEST_F(GeometryTest, RepeatFolding) {
  dir_.Write("Map/w.json", MapJson(4, 3));
  Open();
  auto* m = MapMgr::Inst();
  // Repeats below 1 count as 1. With repeat 3 a row is 12 wide, so cell 33 is row 2, column 9; the
  // column folds to 9 % 4 = 1, giving base index 2 * 4 + 1 = 9.
  struct {
    int repeat, expectRepeat, cell, base;
  } cases[] = {{1, 1, 5, 5}, {0, 1, 5, 5}, {-3, 1, 5, 5}, {2, 2, 5, 1}, {3, 3, 33, 9}};
  for (auto& c : cases) {
    ASSERT_EQ(Load("w", 0, 1, c.repeat), "");
    EXPECT_EQ(m->RepeatX(), c.expectRepeat);
    EXPECT_EQ(m->MapSizeX(), 4 * c.expectRepeat);
    EXPECT_EQ(m->BaseSizeX(), 4);
    EXPECT_EQ(m->cellTotalNum(), 12 * c.expectRepeat);
    EXPECT_EQ(m->GetBaseCellIndex(c.cell), c.base) << c.repeat;
  }
}

TEST_F(GeometryTest, NoMapRaisesNamedErrors) {
  auto* m = MapMgr::Inst();
  EXPECT_EQ(m->RepeatX(), 1);
  EXPECT_EQ(m->CurrentMapConfig(), nullptr);
  EXPECT_THROW(m->CalcPositionByXY(0, 0), MapNotLoadedError);
  EXPECT_THROW(m->CalcXYByPosition({0, 0}, true), MapNotLoadedError);
  EXPECT_THROW(m->GetWorldPositionByIndex(0), MapNotLoadedError);
  // Without a map this getter reports a bad cell rather than MapNotLoadedError, in line with
  // GetIndexByXY answering -1.
  EXPECT_THROW(m->GetPositionByXY(0, 0), std::out_of_range);
  EXPECT_EQ(m->GetIndexByXY(0, 0), -1);
}

TEST_F(GeometryTest, WorldConversionsThroughTheHelper) {
  LoadGrid(4, 3);
  auto* m = MapMgr::Inst();
  auto* container = FightMgr::Inst()->MapStaticScaler->gameObject();
  container->SetLocalPosition({1000, 500, 0});
  engine::Vector3 w = m->GetWorldPositionByIndex(5);
  // Cell 5 is centred at (0, -150) in the container, which sits at (1000, 500).
  EXPECT_NEAR(w.x, 1000, 1e-3);
  EXPECT_NEAR(w.y, 350, 1e-3);
  EXPECT_EQ(m->TempRT()->gameObject()->name(), "temp");
  EXPECT_EQ(m->CalcIndexByWorldPosition(w), 5);
  // The world origin is (-1000, -500) in the container, well off the grid.
  EXPECT_EQ(m->CalcIndexByWorldPosition({0, 0, 0}), -1);
  m->Dispose();
  // The helper object behind TempRT goes away with the map, so a pointer to it must not be kept
  // across Dispose.
  EXPECT_EQ(engine::GameObject::Find("temp"), nullptr);
}

TEST(MapUtilityTest, Statics) {
  const auto& names = MapUtility::CellTypeNameEN();
  std::vector<std::string> order;
  for (auto& [t, n] : names) order.push_back(std::to_string(static_cast<int>(t)) + n);
  EXPECT_EQ(order, (std::vector<std::string>{"1Floor", "2Ornament", "3Monster", "4Npc", "5Trap", "6Carpet",
                                             "7Mist"}));
  EXPECT_EQ(MapUtility::GetCellTypeTotalNumber(), 7);
  EXPECT_EQ(MapUtility::GetCellTypeNameEN(EditorCellType::Carpet), "Carpet");
  EXPECT_THROW(MapUtility::GetCellTypeNameEN(EditorCellType::None), std::out_of_range);
  Vector2 v{1, 0};
  MapUtility::Vector2Rotate(v, 90);
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_NEAR(v.y, 1, 1e-6);
  // The lines y = x and y = 2 - x cross at (1, 1).
  Vector2 i = MapUtility::GetTwoLineIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0});
  EXPECT_EQ(i, (Vector2{1, 1}));
  Vector2 par = MapUtility::GetTwoLineIntersect({0, 0}, {1, 0}, {0, 1}, {1, 1});
  // Parallel lines raise no error; the caller has to test the result for being finite.
  EXPECT_FALSE(std::isfinite(par.x) && std::isfinite(par.y));
}

}  // namespace
}  // namespace map_test
