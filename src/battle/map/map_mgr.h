// The map manager: the grid geometry of the loaded map, its load into the
// fight scene's cell container (static: one cell object per cell; dynamic:
// only the cells around the camera), the cell sprite cache and its preload.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite.h"
#include "engine/tasks/task.h"
#include "src/battle/map/map_cell.h"
#include "src/battle/map/map_config.h"
#include "src/shell/singleton.h"

/// A conversion that reads the map while none is loaded.
class MapNotLoadedError : public std::logic_error {
 public:
  MapNotLoadedError() : std::logic_error("MapMgr: no map is loaded") {}
};
/// A cell type without its layer object (no map loaded since the last Dispose).
class MapLayerError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};
/// A content key without its EditorBaseConfig row.
class MapConfigRowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
/// A load ended by a newer Init.
class MapLoadSupersededError : public std::runtime_error {
 public:
  MapLoadSupersededError() : std::runtime_error("MapMgr.Init: superseded by a newer load") {}
};

class MapMgr : public Singleton<MapMgr> {
 public:
  using ContentDict = GameConfig::ContentDict;
  using ContentFlipDict = GameConfig::ContentFlipDict;
  using ContentOffsetDict = GameConfig::ContentOffsetDict;

  static constexpr float ConfigLoadProgressRate = 0.15f;
  static constexpr float OffsetConfigLoadProgressRate = 0.05f;
  static constexpr float CellProgressRate = 0.8f;

  MapMgr();
  ~MapMgr() override;

  /* GEOMETRY STATE (set by the load) */

  const GameConfig::Ref<GameConfig::MapConfig>& CurrentMapConfig() const { return current_; }
  int RepeatX() const { return repeat_x_; }
  int BaseSizeX() const { return base_size_x_; }
  int MapSizeX() const { return map_size_x_; }
  int MapSizeY() const { return map_size_y_; }
  int cellTotalNum() const { return cell_total_num_; }
  float cellVerticalLengthHalf() const { return v_half_; }
  float cellHorizontalLengthHalf() const { return h_half_; }
  float cellVerticalLength() const { return v_len_; }
  float cellHorizontalLength() const { return h_len_; }
  engine::RectTransform* CellContainer() const { return container_.Get(); }
  engine::Vector2 CornerTop, CornerRight, CornerLeft, CornerBottom;
  engine::Vector2 BorderH, BorderV;
  /// The helper object "temp" of the world conversions, made on first use.
  engine::RectTransform* TempRT();

  /* GEOMETRY */

  int GetIndexByXY(int x, int y) const;
  engine::Vector2Int GetXYByIndex(int index) const;
  int GetBaseCellIndex(int cellIndex) const;
  engine::Vector2 CalcPositionByXY(int x, int y) const;
  engine::Vector2 CalcPositionByXYFloat(float x, float y) const;
  engine::Vector2 GetPositionByXY(int x, int y) const;
  engine::Vector2 GetPositionByIndex(int index) const;
  engine::Vector3 GetWorldPositionByIndex(int index);
  engine::Vector3 GetScreenPostion(int index);
  engine::Vector2Int CalcXYByPosition(engine::Vector2 position, bool ignoreBorder) const;
  int CalcIndexByPosition(engine::Vector2 position) const;
  int CalcIndexByWorldPosition(engine::Vector3 worldPosition);

  /* LOAD */

  std::map<EditorCellType, engine::Handle<engine::RectTransform>> CellLayers;
  /// Static mode: the cell objects by index (null until the first load).
  std::unique_ptr<std::vector<std::unique_ptr<MapCell>>> MapCells;
  /// Dynamic mode: the cells of the current window by index.
  std::unordered_map<int, MapCell*> MapCellDict;
  std::unordered_map<int, std::shared_ptr<engine::Sprite>> CellResCache;

  float ProgressValue() const { return progress_; }
  /// Loads "Map/" + path + ".json"; ends with an error when the load fails.
  engine::Task<bool> Init(std::string path, float minProgress, float maxProgress, int repeatX);
  void PreLoadAllCellRes();
  void Dispose();
  bool Inited() const { return _inited; }

  /* WINDOW */

  int CalcScreenCenterIndex() const;
  void CalcInScreenCellIndexs(int centerIdx);
  void TryDynamicUpdate(bool force);
  const std::vector<int>* GetCurrentDynamicCellIndexs() const { return _lastDynamicIndexs.get(); }
  bool InDynamicCellIndexs(int cellIndex) const;
  MapCell* GetMapCell(int index) const;
  void SetCellTypeByDictDisplayOnlySync(int index, const ContentDict& dict, const ContentFlipDict& flipDict,
                                        const ContentOffsetDict& offsetDict, float plus, MapCell* mapCell);
  engine::Task<bool> SetCellTypeByDictDisplayOnlyAsync(int index, GameConfig::Ref<ContentDict> dict,
                                                       GameConfig::Ref<ContentFlipDict> flipDict,
                                                       GameConfig::Ref<ContentOffsetDict> offsetDict,
                                                       float plus);
  /// The window being computed (CalcInScreenCellIndexs).
  const std::vector<int>* TempDynamicIndexs() const { return _tempDynamicIndexs.get(); }
  int LastDynamicIndex() const { return _lastDynamicIndex; }
  size_t IdleDynamicCellCount() const { return _idleDynamicMapCells.size(); }

  /// The window of centre c for a rows x cols screen on a map of width sx and
  /// n cells: every index the walk would visit in 0..n-1, ascending.
  static std::vector<int> WindowIndices(int64_t c, int64_t rows, int64_t cols, int64_t sx, int64_t n);
  /// The sprite of a cell texture: the whole texture, centred pivot.
  static std::shared_ptr<engine::Sprite> MakeCellSprite(const std::shared_ptr<engine::Texture2D>& texture);

 private:
  struct Points {
    engine::Vector2 top, center, bottom, left, right;
  };
  const GameConfig::MapConfig& Map() const;
  Points CellPoints(int x, int y) const;
  void SetProgress(float v);
  void SetCorners(int index, const Points& p);
  void ResetWindowCells(bool destroy);
  void CacheCellSpriteSync(int key);

  GameConfig::Ref<GameConfig::MapConfig> current_;
  struct Axes {
    engine::Vector2 ex, ey, origin;
    float cosA = 1, sinA = 0;
  };
  mutable Axes axes_;
  mutable const GameConfig::MapConfig* axes_for_ = nullptr;
  int repeat_x_ = 1, base_size_x_ = 0, map_size_x_ = 0, map_size_y_ = 0, cell_total_num_ = 0;
  float v_half_ = 0, h_half_ = 0, v_len_ = 0, h_len_ = 0;
  engine::Handle<engine::RectTransform> container_;
  engine::Handle<engine::RectTransform> temp_rt_;
  float progress_ = 0;
  bool _progressEnabled = false;
  bool _inited = false;
  uint64_t load_generation_ = 0;

  int _lastDynamicIndex = -1;
  std::unique_ptr<std::vector<int>> _lastDynamicIndexs;
  std::unique_ptr<std::vector<int>> _tempDynamicIndexs;
  // Every cell made for the window; MapCellDict and the idle list point in.
  std::vector<std::unique_ptr<MapCell>> window_cells_;
  std::vector<MapCell*> _idleDynamicMapCells;
};
