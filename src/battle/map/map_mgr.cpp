// Grid geometry, the map load and the cell sprite preload. Positions are in
// the cell container's coordinates; single-precision arithmetic throughout,
// in the order the formulas are written, so stored maps land where they did.
#include "src/battle/map/map_mgr.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/assets/package.h"
#include "engine/core/log.h"
#include "engine/core/profiler.h"
#include "engine/render/sprite_atlas.h"
#include "src/battle/fight/fight_mgr.h"
#include "src/battle/map/map_json.h"
#include "src/battle/map/map_utility.h"
#include "src/config/config_mgr.h"
#include "src/content/assets/asset_mgr.h"
#include "src/shell/event_center.h"

using engine::Vector2;
using engine::Vector2Int;
using engine::Vector3;
using GameConfig::MapUtility;

namespace {

// The cell extents in Init use this constant, while CellPoints writes its own literal, as that one
// must agree with the arithmetic of Vector2Rotate.
constexpr float kDeg2Rad = 0.0174532924f;

// A float to int as the script's number conversions do it: truncation, and
// -2147483648 for NaN, infinities and values out of range.
int ToIntOrMin(double v) {
  // The two bounds differ because the cast truncates toward zero: -2147483648.9 still becomes
  // -2147483648 and fits, while 2147483648.0 does not. Testing first matters, since casting an
  // out-of-range double to int is undefined behaviour.
  if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Vector2Rotate turns its argument in place; taking v by value leaves the caller's vector as it
// was and lets the result be used inside an expression.
Vector2 Rotated(Vector2 v, float euler) {
  MapUtility::Vector2Rotate(v, euler);
  return v;
}

// The sign tells on which side of a the vector b lies, and zero means they are parallel;
// CalcXYByPosition compares these signs to test the map border.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
float Distance(Vector2 a, Vector2 b) {
  float dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Turns an unloaded table into an exception, so callers may use the reference unchecked.
// TryDynamicUpdate asks ConfigMgr directly instead, because it has to carry on without the table.
const ConfigMgr::EditorBaseConfigTable& EditorTable() {
  const auto* t = ConfigMgr::EditorBaseConfig();
  if (!t) throw MapConfigRowError("EditorBaseConfig is not loaded");
  return *t;
}

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Integer division truncates toward zero, which is wrong for negative window offsets. With b = 3,
// FloorDiv(-7) is -((7 + 2) / 3) = -3, and CeilDiv(7) is -FloorDiv(-7) = 3.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

MapMgr::MapMgr() = default;

MapMgr::~MapMgr() {
  // Cells and layers go with the manager; scene objects of a torn-down scene
  // are checked through their handles.
  if (auto* t = temp_rt_.Get()) engine::GameObject::Destroy(t->gameObject());
}

/* GEOMETRY */

const GameConfig::MapConfig& MapMgr::Map() const {
  if (!current_) throw MapNotLoadedError();
  return *current_;
}

// The helper object is made on first use and made again if its handle has gone empty, for example
// after the scene that held it was destroyed. The conversions below move it about, so no position
// in it survives the next call.
engine::RectTransform* MapMgr::TempRT() {
  if (auto* t = temp_rt_.Get()) return t;
  auto* go = engine::GameObject::Create("temp");
  auto* rt = go->AddComponent<engine::RectTransform>();
  temp_rt_ = engine::Handle<engine::RectTransform>(rt);
  return rt;
}

// Indices run row by row: on a map 30 cells wide, (17, 1) is 17 + 1 * 30 = 47. Without the range
// test, x = 30 would quietly name the first cell of the next row.
int MapMgr::GetIndexByXY(int x, int y) const {
  if (x < 0 || y < 0 || x >= map_size_x_ || y >= map_size_y_) return -1;
  return x + y * map_size_x_;
}

Vector2Int MapMgr::GetXYByIndex(int index) const {
  if (index < 0 || index >= cell_total_num_ || map_size_x_ < 1) return {-1, -1};
  return {index % map_size_x_, index / map_size_x_};
}

// Maps an index of the repeated grid to the record in the unrepeated CellList. With a base width
// of 10 repeated 3 times, index 47 is (17, 1) and gives 17 % 10 + 1 * 10 = 17. Rows are not
// repeated, so y stays. The index must already lie in the grid, as it is not checked here.
int MapMgr::GetBaseCellIndex(int cellIndex) const {
  if (repeat_x_ < 2 || base_size_x_ < 1 || map_size_x_ < 1) return cellIndex;
  int x = cellIndex % map_size_x_, y = cellIndex / map_size_x_;
  return x % base_size_x_ + y * base_size_x_;
}

// Gives the five points of a cell without needing a MapCell. Steps and half extents are applied in
// the unturned frame, and each finished point is then turned by Angle about the container's zero
// point, so Origin turns with it.
MapMgr::Points MapMgr::CellPoints(int x, int y) const {
  const auto& m = Map();
  // The axis steps and the turn by Angle, with the sines computed once per
  // map; the arithmetic is that of Vector2Rotate.
  if (axes_for_ != current_.get()) {
    // Taking RotationEuler -30 and CellSize 2, ex is about (1.73, -1) and ey, at 210 degrees,
    // about (-1.73, -1): x runs down to the right, y down to the left, and one step of both goes
    // straight down by a full cell height.
    axes_.ex = Rotated({m.CellSize, 0}, m.RotationEuler);
    axes_.ey = Rotated({m.CellSize, 0}, std::fabs(m.RotationEuler) + 180);
    float rad = m.Angle * 0.01745329f;
    axes_.cosA = std::cos(rad);
    axes_.sinA = std::sin(rad);
    axes_.origin = m.Origin;
    axes_for_ = current_.get();
  }
  const Axes& a = axes_;
  auto turn = [&a](Vector2 v) -> Vector2 {
    return {a.cosA * v.x - a.sinA * v.y, a.sinA * v.x + a.cosA * v.y};
  };
  // t is the cell's top corner, so Origin is the top corner of cell (0, 0); the centre lies half a
  // cell height below it.
  Vector2 t = a.origin + a.ex * static_cast<float>(x) + a.ey * static_cast<float>(y);
  Vector2 c = t - Vector2{0, v_half_};
  Points p;
  p.top = turn(t);
  p.center = turn(c);
  p.bottom = turn(c - Vector2{0, v_half_});
  p.left = turn(c - Vector2{h_half_, 0});
  p.right = turn(c + Vector2{h_half_, 0});
  return p;
}

// The same centre as CellPoints gives, but worked out from the record on each call, without the
// cached axes. The y step is added only from row 1 on, so a y of zero or less leaves the point on
// row 0.
Vector2 MapMgr::CalcPositionByXY(int x, int y) const {
  const auto& m = Map();
  Vector2 p = m.Origin + Rotated({m.CellSize, 0}, m.RotationEuler) * static_cast<float>(x);
  if (y >= 1) p = p + Rotated({m.CellSize, 0}, std::fabs(m.RotationEuler) + 180) * static_cast<float>(y);
  return Rotated(p - Vector2{0, v_half_}, m.Angle);
}

Vector2 MapMgr::CalcPositionByXYFloat(float x, float y) const {
  const auto& m = Map();
  Vector2 p = m.Origin + Rotated({m.CellSize, 0}, m.RotationEuler) * x;
  if (y > 0) p = p + Rotated({m.CellSize, 0}, std::fabs(m.RotationEuler) + 180) * y;
  return Rotated(p - Vector2{0, v_half_}, m.Angle);
}

// Reads the centre stored by the static load, so it needs a filled MapCells. The size test stands
// beside the grid test because the vector can be shorter than the grid when the map was loaded in
// dynamic mode.
Vector2 MapMgr::GetPositionByXY(int x, int y) const {
  int i = GetIndexByXY(x, y);
  if (!MapCells || i < 0 || static_cast<size_t>(i) >= MapCells->size())
    throw std::out_of_range("MapMgr.GetPositionByXY: no cell at (" + std::to_string(x) + ", " +
                            std::to_string(y) + ")");
  return (*MapCells)[static_cast<size_t>(i)]->center;
}

Vector2 MapMgr::GetPositionByIndex(int index) const {
  Vector2Int xy = GetXYByIndex(index);
  // In dynamic mode only cells near the screen have a MapCell, so the centre is computed rather
  // than read. An index outside the grid arrives here as (-1, -1): the static path throws on it,
  // the computed one does not.
  if (FightMgr::Inst()->FightSceneMapDynamicEnabled) return CalcPositionByXY(xy.x, xy.y);
  return GetPositionByXY(xy.x, xy.y);
}

// Lets the scene graph do the conversion: the helper is placed under the container at the cell's
// local centre and its world position is read back, which takes in the transforms of all parents.
Vector3 MapMgr::GetWorldPositionByIndex(int index) {
  auto* container = CellContainer();
  if (!container) throw MapNotLoadedError();
  Vector2 c = GetPositionByIndex(index);
  auto* temp = TempRT()->gameObject();
  temp->SetParent(container->gameObject(), true);
  temp->SetLocalPosition({c.x, c.y, 0});
  return temp->position();
}

Vector3 MapMgr::GetScreenPostion(int index) {
  return FightMgr::Inst()->WorldToScreenPoint(GetWorldPositionByIndex(index));
}

// Inverts the grid layout: it draws lines through p parallel to the map's two top edges, and their
// lengths up to the edges, in units of CellSize, are the cell coordinates. It depends on the four
// corners that SetCorners recorded during Init.
Vector2Int MapMgr::CalcXYByPosition(Vector2 p, bool ignoreBorder) const {
  const auto& m = Map();
  // The corners are rotated by Angle, so the top corner stands for the origin.
  Vector2 o = CornerTop, cr = CornerRight, cb = CornerBottom, cl = CornerLeft;
  if (!ignoreBorder) {
    // The edges are taken in one direction round the map, so a point inside has all four products
    // of the same sign. A point on an edge gives zero, which passes as inside.
    float c1 = Cross(cr - o, p - o), c2 = Cross(o - cl, p - cl), c3 = Cross(cl - cb, p - cb),
          c4 = Cross(cb - cr, p - cr);
    if (c1 * c2 < 0 || c3 * c2 < 0 || c1 * c4 < 0 || c4 * c3 < 0) return {-1, -1};
  }
  float cs = m.CellSize;
  float kl = (o.y - cl.y) / (o.x - cl.x);
  float kr = (o.y - cr.y) / (o.x - cr.x);
  // i1 lies on the top-right edge, reached along the slope of the left edge, so the distance to it
  // counts rows (y); i2 lies on the top-left edge and its distance counts columns (x). That is why
  // the result uses i2 first.
  Vector2 i1 = MapUtility::GetTwoLineIntersect(o, cr, p, {p.x - cs, kl * (p.x - cs) + p.y - kl * p.x});
  Vector2 i2 = MapUtility::GetTwoLineIntersect(o, cl, p, {p.x - cs, kr * (p.x - cs) + p.y - kr * p.x});
  // Truncation picks the cell that holds the point: 2.9 cell lengths is still cell 2. A quotient
  // that is not finite becomes the smallest int, which the range tests of both callers in this
  // class turn into -1.
  return {ToIntOrMin(Distance(p, i2) / cs), ToIntOrMin(Distance(p, i1) / cs)};
}

int MapMgr::CalcIndexByPosition(Vector2 position) const {
  Vector2Int xy = CalcXYByPosition(position, false);
  if (xy.x < 0 || xy.y < 0) return -1;
  // The upper limits are still needed after the border test, because a point exactly on the lower
  // edges passes it and yields a coordinate equal to the map size.
  if (xy.x < map_size_x_ && xy.y < map_size_y_) return xy.x + xy.y * map_size_x_;
  return -1;
}

// The reverse of GetWorldPositionByIndex. The helper is detached before it gets its world position
// and only then put under the container, so its anchoredPosition reads as the point in the
// container's coordinates.
int MapMgr::CalcIndexByWorldPosition(Vector3 worldPosition) {
  auto* container = CellContainer();
  if (!container) throw MapNotLoadedError();
  auto* temp = TempRT();
  temp->gameObject()->SetParent(nullptr, true);
  temp->gameObject()->SetPosition(worldPosition);
  temp->gameObject()->SetParent(container->gameObject(), true);
  return CalcIndexByPosition(temp->anchoredPosition());
}

// Picks the map's outer corners out of the cells as they are laid out. On a map of 4 by 3 these
// come from index 0 (top), 3 (right), 8 (left) and 11 (bottom). map_size_x_ and map_size_y_ must
// be set before the first call.
void MapMgr::SetCorners(int index, const Points& p) {
  // Separate tests: on a map of one row or column a cell is two corners.
  if (index == 0) CornerTop = p.top;
  if (index == map_size_x_ - 1) CornerRight = p.right;
  if (index == (map_size_y_ - 1) * map_size_x_) CornerLeft = p.left;
  if (index == map_size_y_ * map_size_x_ - 1) CornerBottom = p.bottom;
}

/* LOAD */

std::shared_ptr<engine::Sprite> MapMgr::MakeCellSprite(const std::shared_ptr<engine::Texture2D>& texture) {
  if (!texture) return nullptr;
  return engine::Sprite::Create(
      texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
      {0.5f, 0.5f}, 100);
}

// The value is stored even when no event goes out, because later steps add their share to
// progress_.
void MapMgr::SetProgress(float v) {
  progress_ = v;
  if (_progressEnabled)
    EventCenter::Dispatch(FightEvent::ON_MAP_LOADING_PROGRESS_CHANGED, {engine::Object(v)});
}

// Idle and shown cells together make up the window's cells, so both are walked. Neither container
// is emptied here: Init moves the shown cells to the idle list itself, after this call.
void MapMgr::ResetWindowCells(bool destroy) {
  for (auto it = _idleDynamicMapCells.rbegin(); it != _idleDynamicMapCells.rend(); ++it)
    (*it)->Reset(destroy);
  for (auto& [k, cell] : MapCellDict) cell->Reset(destroy);
}

// Loads a map and lays out its cells: all of them in static mode, or just the window round the
// screen centre in dynamic mode. As a coroutine it takes path by value, since the text is needed
// after the caller may have gone on. Cells, layers and sprites of earlier maps are reused.
engine::Task<bool> MapMgr::Init(std::string path, float minProgress, float maxProgress, int repeatX) {
  // A newer Init ends this one at its next resumption.
  const uint64_t generation = ++load_generation_;
  // Must run after each co_await and before any member or map data is touched: while this load was
  // suspended, another Init or Dispose may have replaced or dropped current_, and m would then
  // refer to a dead record.
  auto check = [this, generation] {
    if (generation != load_generation_) throw MapLoadSupersededError();
  };
  // Stays false through the awaits, so that a TryDynamicUpdate arriving meanwhile returns at once
  // and does not work on a half-loaded map.
  _inited = false;
  float total = maxProgress - minProgress;
  _progressEnabled = total > 0;
  SetProgress(minProgress);

  auto* fight = FightMgr::Inst();
  container_ = fight->MapStaticScaler;
  if (!container_) throw MapNotLoadedError();

  if (MapCells) {
    for (auto it = MapCells->rbegin(); it != MapCells->rend(); ++it) (*it)->Reset(false);
  } else {
    MapCells = std::make_unique<std::vector<std::unique_ptr<MapCell>>>();
  }

  // Missing layers are created in ascending sorting order, so they are also parented in that
  // order; types without an entry count as 0, and the stable sort keeps the table's order among
  // equals.
  std::vector<std::pair<int, EditorCellType>> order;
  for (const auto& [type, name] : MapUtility::CellTypeNameEN()) {
    auto so = MapCell::CellTypeSortingOrder().find(type);
    order.emplace_back(so == MapCell::CellTypeSortingOrder().end() ? 0 : so->second, type);
  }
  std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (const auto& [so, type] : order) {
    auto it = CellLayers.find(type);
    // A layer destroyed with the fight scene counts as absent.
    if (it != CellLayers.end() && it->second) continue;
    auto* go = engine::GameObject::Create(MapUtility::GetCellTypeNameEN(type) + "Layer");
    auto* rt = go->AddComponent<engine::RectTransform>();
    go->SetParent(container_->gameObject(), true);
    go->SetLocalScale({1, 1, 1});
    CellLayers[type] = engine::Handle<engine::RectTransform>(rt);
  }

  std::string location = "Map/" + path + ".json";
  auto text = co_await AssetMgr::Inst()->LoadTextAssetAsync(location);
  check();
  if (!text) throw GameConfig::MapDataError("MapMgr.Init: the map file " + location + " did not load");
  auto source = GameConfig::ReadMapConfig(text->text());
  int rx = repeatX > 1 ? repeatX : 1;
  // The repeat count comes from the script: bound the whole grid before use.
  int64_t cells = int64_t{rx} * int64_t{source->SizeX} * int64_t{source->SizeY};
  // The width has its own test because a SizeY of 0 makes the product 0 and passes the cell limit,
  // while repeat times SizeX must still fit the int map_size_x_.
  if (source->SizeX < 0 || source->SizeY < 0 || cells > MapUtility::MaxCells() ||
      int64_t{rx} * source->SizeX > std::numeric_limits<int>::max())
    throw GameConfig::MapDataError("MapMgr.Init: " + location + " has too many cells (" +
                                   std::to_string(cells) + ")");
  current_ = MapUtility::UnpackMapConfigIntoNew(source);
  // The axis cache is keyed by the record's address, and a new record may be allocated where a
  // freed one was; clearing the key forces CellPoints to work the axes out again.
  axes_for_ = nullptr;
  const auto& m = *current_;

  SetProgress(progress_ + total * ConfigLoadProgressRate);
  SetProgress(progress_ + total * OffsetConfigLoadProgressRate);

  cell_total_num_ = 0;
  // Half the height and half the width of a cell's diamond. With CellSize 2 and RotationEuler -30
  // they are 2 * sin 30 = 1 and 2 * sin 120, about 1.73. They must be set before CellPoints is
  // called.
  v_half_ = std::fabs(m.CellSize * std::sin(m.RotationEuler * kDeg2Rad));
  h_half_ = std::fabs(m.CellSize * std::sin((90 - m.RotationEuler) * kDeg2Rad));
  v_len_ = 2 * v_half_;
  h_len_ = 2 * h_half_;
  base_size_x_ = m.SizeX;
  repeat_x_ = rx;
  map_size_x_ = repeat_x_ * m.SizeX;
  map_size_y_ = m.SizeY;
  cell_total_num_ = map_size_x_ * map_size_y_;
  // Each cell of the static branch adds this share as it is finished. The dynamic branch does not
  // spend it, since TryDynamicUpdate adds 0.
  float perCell = total * CellProgressRate / static_cast<float>(cell_total_num_);

  if (fight->FightSceneMapDynamicEnabled) {
    // -1 names no cell, so the update at the end of this branch builds a window whenever the
    // screen centre is over the map, even if the centre index equals that of the previous map.
    _lastDynamicIndex = -1;
    // The last window's cells lose their images too, else they stay drawn.
    ResetWindowCells(true);
    for (auto& [k, cell] : MapCellDict) {
      cell->index = -1;
      cell->SetActive(false);
      _idleDynamicMapCells.push_back(cell);
    }
    // Indices of the old map would otherwise be found again in the new one and its cells taken for
    // already placed; the cells themselves live on in the idle list.
    MapCellDict.clear();
    if (_lastDynamicIndexs)
      _lastDynamicIndexs->clear();
    else
      _lastDynamicIndexs = std::make_unique<std::vector<int>>();
    // No cells are made here; the whole grid is walked for the corners, which CalcXYByPosition
    // needs before the first window can be found.
    for (int y = 0; y < map_size_y_; ++y)
      for (int x = 0; x < map_size_x_; ++x) {
        int index = x + y * map_size_x_;
        Points p = CellPoints(x, y);
        SetCorners(index, p);
        BorderH = {std::min({p.top.x, p.bottom.x, p.left.x, p.right.x}),
                   std::max({p.top.x, p.bottom.x, p.left.x, p.right.x})};
        BorderV = {std::min({p.top.y, p.bottom.y, p.left.y, p.right.y}),
                   std::max({p.top.y, p.bottom.y, p.left.y, p.right.y})};
      }
    // Has to come before the call below, which returns without doing anything while _inited is
    // false.
    _inited = true;
    TryDynamicUpdate(false);
  } else {
    int c = 0;
    for (int y = 0; y < map_size_y_; ++y)
      for (int x = 0; x < map_size_x_; ++x, ++c) {
        MapCell* cell;
        // Cells left by an earlier map are taken over in order and new ones are made only past the
        // end, so the vector grows to the largest map loaded and does not shrink.
        if (MapCells->size() > static_cast<size_t>(c)) {
          cell = (*MapCells)[static_cast<size_t>(c)].get();
        } else {
          MapCells->push_back(std::make_unique<MapCell>());
          cell = MapCells->back().get();
        }
        cell->Reset(false);
        cell->index = c;
        cell->x = x;
        cell->y = y;
        Points p = CellPoints(x, y);
        cell->top = p.top;
        cell->center = p.center;
        cell->bottom = p.bottom;
        cell->left = p.left;
        cell->right = p.right;
        auto record = (*m.CellList)[static_cast<size_t>(GetBaseCellIndex(c))];
        auto content = record->Content;
        for (const auto& [type, key] : *content) {
          // The cache outlives the map, so a key loaded by the preload, an earlier map or an
          // earlier cell costs no second load.
          if (CellResCache.count(key)) continue;
          const auto* row = EditorTable().Get(key, true);
          if (!row) throw MapConfigRowError("MapMgr.Init: no EditorBaseConfig row " + std::to_string(key));
          if (!row->IsImg()) continue;
          auto texture = co_await AssetMgr::Inst()->LoadAssetAsync<engine::Texture2D>(
              "Cell/" + std::string(row->Icon()) + ".png");
          check();
          // Asked again because the startup preload may have stored this key during the await. A
          // failed load stores nothing, so the next use of the key tries once more.
          if (texture && !CellResCache.count(key)) CellResCache[key] = MakeCellSprite(texture);
        }
        SetCellTypeByDictDisplayOnlySync(c, *content, *record->ContentFlip, *record->ContentOffset, perCell,
                                         cell);
        SetCorners(c, p);
      }
    // After a map of 400 cells, one of 100 leaves 300 cells over; they are reset but kept for
    // reuse. MapCells->size() may therefore exceed cell_total_num_.
    for (size_t i = static_cast<size_t>(c); i < MapCells->size(); ++i) (*MapCells)[i]->Reset(false);
    fight->SortDisplayObjects();
  }
  engine::LogInfo("地图加载完毕！");
  _inited = true;
  co_return true;
}

// Fills CellResCache ahead of the first map. Atlas sprites are there on return, while single
// textures arrive later from spawned loads, so Init and CacheCellSpriteSync still have to cope
// with a key that is not cached yet.
void MapMgr::PreLoadAllCellRes() {
  engine::ProfilerSample sample("Startup.PreLoadAllCellRes");
  engine::LogInfo("===== MapMgr.PreLoadAllCellRes =====");
  // Indexes what the package holds, so a configured but absent asset is reported without trying to
  // load it. With no default package both maps stay empty, and each image row still to be cached
  // is logged and skipped.
  std::map<std::string, engine::AssetInfo> cellAssets, atlasAssets;
  if (auto package = engine::Assets::DefaultPackage()) {
    for (auto& info : package->GetAssetInfos("cell")) {
      const std::string& p = info.path.empty() ? info.location : info.path;
      // Keyed by bare file name. When the path has no slash, rfind gives npos, and npos + 1 wraps
      // to 0, so the whole string is the key.
      cellAssets[p.substr(p.rfind('/') + 1)] = info;
    }
    for (auto& info : package->GetAssetInfos("cellAtlas")) {
      const std::string& p = info.path.empty() ? info.location : info.path;
      size_t last = p.rfind('/');
      // Atlas files share one file name, so the folder is kept in the key:
      // "x/CellAtlas/Trees/Atlas.spriteatlas" becomes "Trees/Atlas.spriteatlas". A slash at
      // position 0 is excluded because last - 1 would wrap round.
      size_t prev = last == std::string::npos || last == 0 ? std::string::npos : p.rfind('/', last - 1);
      atlasAssets[prev == std::string::npos ? p : p.substr(prev + 1)] = info;
    }
  }
  // These keep an atlas or sprite used by several rows from being fetched again during this call;
  // a null result is remembered too, so a failed atlas is not retried for each row.
  std::map<std::string, std::shared_ptr<engine::SpriteAtlas>> atlases;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<engine::Sprite>> atlasSprites;
  const auto* table = ConfigMgr::EditorBaseConfig();
  if (table) {
    for (const auto& [key, row] : table->Data()) {
      if (CellResCache.count(key) || !row.IsImg() || row.Icon().empty()) continue;
      std::string icon(row.Icon());
      if (row.Atlas().empty()) {
        std::string location = "Cell/" + icon + ".png";
        if (!cellAssets.count(icon + ".png")) {
          engine::LogError("预加载所有地块资源 出错，EditorBase表配置的Icon资源加载不到！路径：" + location +
                           ", EditorBase表Id=" + std::to_string(row.Id()));
          continue;
        }
        int k = key;
        // Key and location go in as parameters, not captures: parameters are copied into the
        // coroutine's frame, whereas captures would die with the temporary lambda at the first
        // suspension. HasInst is asked after the await, when the manager may be gone.
        engine::Spawn([](int k, std::string location) -> engine::Task<void> {
          auto texture = co_await AssetMgr::Inst()->LoadAssetAsync<engine::Texture2D>(location);
          // A load that gave nothing stores nothing.
          if (texture && MapMgr::HasInst()) MapMgr::Inst()->CellResCache[k] = MakeCellSprite(texture);
        }(k, location));
        continue;
      }
      std::string atlasName(row.Atlas());
      std::string atlasLocation = "CellAtlas/" + atlasName + "/Atlas.spriteatlas";
      if (!atlasAssets.count(atlasName + "/Atlas.spriteatlas")) {
        engine::LogError("预加载所有地块资源 出错，EditorBase表配置的图集加载不到！路径：" + atlasLocation +
                         ", EditorBase表Id=" + std::to_string(row.Id()));
        continue;
      }
      auto a = atlases.find(atlasName);
      if (a == atlases.end())
        a = atlases.emplace(atlasName, AssetMgr::Inst()->LoadAssetSync<engine::SpriteAtlas>(atlasLocation))
                .first;
      auto pair = std::make_pair(atlasName, icon);
      auto s = atlasSprites.find(pair);
      if (s == atlasSprites.end())
        s = atlasSprites.emplace(pair, a->second ? a->second->GetSprite(icon) : nullptr).first;
      if (s->second) {
        CellResCache[key] = s->second;
      } else {
        engine::LogError("找不到图集中的精灵！" + std::to_string(key) + ", " + atlasName);
      }
    }
  }
}

// Tears down what is shown but keeps the MapCell objects and CellResCache for the next Init, which
// also creates the layers again. Raising the generation makes an Init still waiting on a load
// throw at its next check.
void MapMgr::Dispose() {
  _inited = false;
  ++load_generation_;
  if (MapCells)
    for (auto it = MapCells->rbegin(); it != MapCells->rend(); ++it) (*it)->Reset(true);
  // The window's cells too, else their images (ornaments) outlive the map.
  ResetWindowCells(true);
  for (auto& [type, layer] : CellLayers)
    if (auto* l = layer.Get()) engine::GameObject::Destroy(l->gameObject());
  CellLayers.clear();
  if (auto* t = temp_rt_.Get()) engine::GameObject::Destroy(t->gameObject());
  temp_rt_ = nullptr;
  // From here on Map() throws and TryDynamicUpdate returns early, until another Init sets a
  // record.
  current_ = nullptr;
  axes_for_ = nullptr;
}

/* WINDOW */

int MapMgr::CalcScreenCenterIndex() const {
  auto* fight = FightMgr::Inst();
  auto* cam = fight->MainCameraRect.Get();
  if (!cam || !current_) return -1;
  Vector2 p = cam->anchoredPosition();
  // The camera rectangle's position includes the fight scale; dividing by it gives the container
  // coordinates that the corners are stored in.
  Vector2 q{p.x / fight->Scale, p.y / fight->Scale};
  Vector2Int xy = CalcXYByPosition(q, true);
  if (xy.x >= 0 && xy.x < map_size_x_ && xy.y >= 0 && xy.y < map_size_y_) return xy.x + xy.y * map_size_x_;
  return -1;
}

// Lists the cells of a window of rows by cols diamonds round index c by pure index arithmetic.
// With c = 55, rows = cols = 2, sx = 10 and n = 100, start is 55 + 9 - 11 = 53 and the result is
// 44, 45, 53, 54, 55, 56, 64, 65. The list may hold duplicates, and none are removed.
std::vector<int> MapMgr::WindowIndices(int64_t c, int64_t rows, int64_t cols, int64_t sx, int64_t n) {
  std::vector<int> out;
  if (rows < 1 || cols < 1 || n < 1) return out;
  int64_t hr = rows / 2, hc = cols / 2;
  // The window's top-left diamond: each column to the left adds sx - 1 (x down, y up by one), and
  // each row upward takes off sx + 1.
  int64_t start = c + hc * (sx - 1) - hr * (sx + 1);
  int64_t down = sx + 1;  // one row of the window: one cell height down
  int64_t d = sx - 1;     // one column: the index falls by sx - 1
  // Each position also brings its neighbour h + 1, which fills the half-cell offset between the
  // staggered rows. The two are tested apart, so h = -1 still yields cell 0 and h = n - 1 still
  // yields the last cell.
  auto emit = [&](int64_t h) {
    if (h >= 0 && h < n) out.push_back(static_cast<int>(h));
    if (h >= -1 && h + 1 < n) out.push_back(static_cast<int>(h + 1));
  };
  // Only rows that can reach -1 .. n - 1: h_i - j*d for j in [0, cols).
  int64_t spread = d > 0 ? (cols - 1) * d : 0;
  int64_t lo = d >= 0 ? -1 : -1 - (cols - 1) * d;
  int64_t hi = n - 1 + spread;
  // Skips rows wholly above or below the index range without walking them. With start = -60, down
  // = 11 and lo = -1, i0 is CeilDiv(59, 11) = 6, whose index is 6; row 5 would be at -5.
  int64_t i0 = std::max<int64_t>(0, CeilDiv(lo - start, down));
  int64_t i1 = std::min<int64_t>(rows - 1, FloorDiv(hi - start, down));
  // Rows whose columns span the whole map repeat with the residue of h_i mod d;
  // past the first of each residue they add only repeats, so they are left out.
  // Interior rows (their columns span the whole map) repeat with the residue
  // of h_i mod d, whose period is at most d rows: past the first d of them
  // they add only repeats, so the walk jumps to the last interior row.
  int64_t interiorEnd = d > 0 ? FloorDiv(spread - 1 - start, down) : 0;
  int64_t interiorRows = 0;
  for (int64_t i = i0; i <= i1; ++i) {
    int64_t h0 = start + i * down;
    if (d > 0) {
      if (h0 - spread <= -1 && h0 >= n - 1 && ++interiorRows > d) {
        if (interiorEnd > i) i = interiorEnd;
        continue;
      }
      // Solves -1 <= h0 - j * d <= n - 1 for j, so only columns that emit something are visited.
      // With h0 = 64, d = 9 and n = 100, j1 is at most 65 / 9 = 7, giving index 1; column 8 would
      // give -8.
      int64_t j0 = std::max<int64_t>(0, CeilDiv(h0 - (n - 1), d));
      int64_t j1 = std::min<int64_t>(cols - 1, FloorDiv(h0 + 1, d));
      for (int64_t j = j0; j <= j1; ++j) emit(h0 - j * d);
    } else {
      // A map one cell wide: every column names the same cells; two suffice.
      for (int64_t j = 0; j < std::min<int64_t>(cols, 2); ++j) emit(h0 - j * d);
    }
  }
  // TryDynamicUpdate and InDynamicCellIndexs use binary search on this list, so the order is
  // required.
  std::sort(out.begin(), out.end());
  return out;
}

void MapMgr::CalcInScreenCellIndexs(int centerIdx) {
  if (centerIdx == -1) centerIdx = CalcScreenCenterIndex();
  auto* fight = FightMgr::Inst();
  Vector2 ref = fight->MainCanvasReferenceResolution();
  float s = fight->Scale;
  // Rounded up, so a partly visible row counts: a height of 1080 over cells 100 high gives 11. If
  // the cell height is 0 the quotient is infinite, the count becomes the smallest int, and
  // WindowIndices returns an empty list.
  int rows = ToIntOrMin(std::ceil(static_cast<double>(ref.y / (s * v_len_))));
  int cols = ToIntOrMin(std::ceil(static_cast<double>(ref.x / (s * h_len_))));
  _tempDynamicIndexs =
      std::make_unique<std::vector<int>>(WindowIndices(centerIdx, rows, cols, map_size_x_, cell_total_num_));
}

// Blocks until the texture is loaded, so a cell can be drawn in the same update. A missing row is
// passed over in silence, but an unloaded table throws for an uncached key; TryDynamicUpdate
// filters out that case before calling.
void MapMgr::CacheCellSpriteSync(int key) {
  if (CellResCache.count(key)) return;
  const auto* row = EditorTable().Get(key, true);
  if (!row || !row->IsImg()) return;
  auto texture =
      AssetMgr::Inst()->LoadAssetSync<engine::Texture2D>("Cell/" + std::string(row->Icon()) + ".png");
  if (texture) CellResCache[key] = MakeCellSprite(texture);
}

// Moves the window of live cells to the screen centre. It first finds the wanted indices, then
// places or refreshes a cell for each, then retires cells that fell outside, and last stores the
// new list. Unless forced, it does nothing while the centre stays in the same cell.
void MapMgr::TryDynamicUpdate(bool force) {
  if (!_inited || !current_) return;
  int c = CalcScreenCenterIndex();
  if (!force && c == _lastDynamicIndex) return;
  axes_for_ = nullptr;  // the script may have changed the map record since
  CalcInScreenCellIndexs(c);
  const auto& m = *current_;
  const auto* table = ConfigMgr::EditorBaseConfig();
  const auto& win = *_tempDynamicIndexs;
  for (auto it = win.rbegin(); it != win.rend(); ++it) {
    int k = *it;
    MapCell* cell;
    if (auto f = MapCellDict.find(k); f != MapCellDict.end()) {
      cell = f->second;
    } else if (!_idleDynamicMapCells.empty()) {
      cell = _idleDynamicMapCells.back();
      _idleDynamicMapCells.pop_back();
      cell->Reset(false);
    } else {
      // window_cells_ owns the cells, while MapCellDict and the idle list hold plain pointers to
      // them. A cell must be in just one of those two, or it would be handed out twice.
      window_cells_.push_back(std::make_unique<MapCell>());
      cell = window_cells_.back().get();
    }
    MapCellDict[k] = cell;
    cell->SetActive(true);
    cell->index = k;
    cell->x = k % map_size_x_;
    cell->y = k / map_size_x_;
    cell->cellSize = m.CellSize;
    Points p = CellPoints(cell->x, cell->y);
    cell->top = p.top;
    cell->center = p.center;
    cell->bottom = p.bottom;
    cell->left = p.left;
    cell->right = p.right;
    auto record = (*m.CellList)[static_cast<size_t>(GetBaseCellIndex(k))];
    // A key without its row is logged and its content left out: the update
    // runs inside the frame tick and must finish the window.
    const ContentDict* content = record->Content.get();
    ContentDict filtered;
    bool missing = false;
    for (const auto& [type, key] : *content) {
      if (!CellResCache.count(key) && (!table || !table->Get(key, true))) {
        missing = true;
        continue;
      }
      CacheCellSpriteSync(key);
    }
    if (missing) {
      for (const auto& [type, key] : *content)
        if (table && table->Get(key)) filtered.Set(type, key);
      content = &filtered;
    }
    cell->InitImages();
    SetCellTypeByDictDisplayOnlySync(k, *content, *record->ContentFlip, *record->ContentOffset, 0, cell);
  }
  if (_lastDynamicIndexs) {
    const auto& last = *_lastDynamicIndexs;
    for (size_t pos = last.size(); pos-- > 0;) {
      int k = last[pos];
      // Runs after the new window is placed, so a cell present in both windows keeps its MapCell
      // and is not switched off and on.
      if (std::binary_search(win.begin(), win.end(), k)) continue;
      // Only window cells are pooled; an index listed twice is pooled once.
      auto f = MapCellDict.find(k);
      if (f == MapCellDict.end()) continue;
      MapCell* cell = f->second;
      engine::LogInfo("动态删除" + std::to_string(pos) + ", " + std::to_string(last.size()));
      cell->SetActive(false);
      MapCellDict.erase(f);
      cell->index = -1;
      _idleDynamicMapCells.push_back(cell);
    }
  }
  _lastDynamicIndexs = std::move(_tempDynamicIndexs);
  _tempDynamicIndexs = std::make_unique<std::vector<int>>(*_lastDynamicIndexs);
  // Stored only once the window is finished: if something above throws, the old centre remains and
  // the next call tries again.
  _lastDynamicIndex = c;
  FightMgr::Inst()->SortDisplayObjects();
}

// Answers for the last finished window, whose sorted list makes the binary search valid; before
// the first dynamic load there is no list and the answer is false.
bool MapMgr::InDynamicCellIndexs(int cellIndex) const {
  if (!_lastDynamicIndexs) return false;
  return std::binary_search(_lastDynamicIndexs->begin(), _lastDynamicIndexs->end(), cellIndex);
}

// Looks among the window cells first in dynamic mode and then falls back to the static cells. A
// null result means the index is negative or neither holds a cell for it.
MapCell* MapMgr::GetMapCell(int index) const {
  if (index < 0) return nullptr;
  if (FightMgr::Inst()->FightSceneMapDynamicEnabled) {
    if (auto f = MapCellDict.find(index); f != MapCellDict.end()) return f->second;
  }
  if (MapCells && static_cast<size_t>(index) < MapCells->size())
    return (*MapCells)[static_cast<size_t>(index)].get();
  return nullptr;
}

void MapMgr::SetCellTypeByDictDisplayOnlySync(int index, const ContentDict& dict,
                                              const ContentFlipDict& flipDict,
                                              const ContentOffsetDict& offsetDict, float plus,
                                              MapCell* mapCell) {
  if (!mapCell) {
    if (!MapCells || index < 0 || static_cast<size_t>(index) >= MapCells->size())
      throw std::out_of_range("MapMgr.SetCellTypeByDictDisplayOnlySync: no cell " + std::to_string(index));
    mapCell = (*MapCells)[static_cast<size_t>(index)].get();
  }
  // Walks all known cell types, not just those in dict, so that types the cell showed before and
  // no longer has are deleted. Afterwards the cell matches dict, whatever it held earlier.
  for (const auto& [t, name] : MapUtility::CellTypeNameEN()) {
    const int32_t* key = MapCell::IsDrawnType(t) ? dict.Find(t) : nullptr;
    if (!key) {
      mapCell->DeleteEditorConfig(t);
      continue;
    }
    const bool* flip = flipDict.Find(t);
    const auto* offset = offsetDict.Find(t);
    const auto* row = EditorTable().Get(*key, true);
    if (!row) throw MapConfigRowError("MapMgr: no EditorBaseConfig row " + std::to_string(*key));
    // A type missing from the flip table is drawn unflipped, and one missing from the offset table
    // passes null.
    mapCell->SetEditorConfigSync(row, flip && *flip, offset ? *offset : nullptr);
  }
  SetProgress(progress_ + plus);
}

// The awaiting counterpart of the call above, for cells in MapCells only. The tables are taken as
// Refs by value, since the loop and the offset pointer still use them after a suspension; types
// are set one after another, each awaited before the next.
engine::Task<bool> MapMgr::SetCellTypeByDictDisplayOnlyAsync(int index, GameConfig::Ref<ContentDict> dict,
                                                             GameConfig::Ref<ContentFlipDict> flipDict,
                                                             GameConfig::Ref<ContentOffsetDict> offsetDict,
                                                             float plus) {
  if (!MapCells || index < 0 || static_cast<size_t>(index) >= MapCells->size())
    throw std::out_of_range("MapMgr.SetCellTypeByDictDisplayOnlyAsync: no cell " + std::to_string(index));
  if (!dict || !flipDict || !offsetDict)
    throw std::invalid_argument("MapMgr.SetCellTypeByDictDisplayOnlyAsync: null table");
  // The pointer stays good across the awaits even if MapCells grows, because the vector holds each
  // cell through its own unique_ptr.
  MapCell* cell = (*MapCells)[static_cast<size_t>(index)].get();
  for (const auto& [t, name] : MapUtility::CellTypeNameEN()) {
    const int32_t* key = MapCell::IsDrawnType(t) ? dict->Find(t) : nullptr;
    if (!key) {
      cell->DeleteEditorConfig(t);
      continue;
    }
    const bool* flip = flipDict->Find(t);
    const auto* offset = offsetDict->Find(t);
    const auto* row = EditorTable().Get(*key, true);
    if (!row) throw MapConfigRowError("MapMgr: no EditorBaseConfig row " + std::to_string(*key));
    co_await cell->SetEditorConfigAsync(row, flip && *flip, offset ? *offset : nullptr);
  }
  SetProgress(progress_ + plus);
  co_return true;
}
