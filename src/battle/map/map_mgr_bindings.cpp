// Script bindings of the map manager. Tables keyed by cell type or index
// cross as plain objects keyed by the number; lists as arrays (copies).
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/js/bindings.h"
#include "src/battle/map/map_mgr.h"

namespace engine::js {
/// A list that may be absent: null until it exists.
template <class T>
struct Conv<std::optional<std::vector<T>>> {
  // An absent list brings no mask of its own, so a parameter or result of this type is classed
  // just like the plain list.
  static constexpr int kMask = Conv<std::vector<T>>::kMask;
  // Matching is left wholly to the plain list conversion; the null handling sits in From, which
  // runs after a match.
  static bool Match(CallCtx& c, v8::Local<v8::Value> v) { return Conv<std::vector<T>>::Match(c, v); }
  // Null and undefined are caught before the list conversion sees them, and both become nullopt.
  // An empty array goes through and stays an empty list, so the two cases remain distinct.
  static std::optional<std::vector<T>> From(CallCtx& c, v8::Local<v8::Value> v) {
    if (v->IsNullOrUndefined()) return std::nullopt;
    return Conv<std::vector<T>>::From(c, v);
  }
  // The reverse of From: nullopt goes out as null, while an existing but empty list goes out as an
  // array of length 0.
  static v8::Local<v8::Value> To(CallCtx& c, const std::optional<std::vector<T>>& v) {
    if (!v) return v8::Null(c.isolate);
    return Conv<std::vector<T>>::To(c, *v);
  }
};
}  // namespace engine::js

namespace {

using CellOffsetRef = std::shared_ptr<LevelEditor::Setting::CellOffset>;

// Both types are given at the call: V is the value as it crossed from the script, D the dictionary
// the manager takes. Keys are cast without a range check, so a number that names no cell type is
// still set under that number.
template <class V, class D>
D ToDict(const std::map<int, V>& m) {
  D d;
  for (const auto& [k, v] : m) d.Set(static_cast<EditorCellType>(k), v);
  return d;
}

}  // namespace

ENGINE_JS_CLASS(MapMgr, "MapMgr") {
  c.Constructor<>();
  // Inst() is called at each read, not once at registration.
  c.StaticProperty("Inst", []() { return MapMgr::Inst(); });
  c.Property("CurrentMapConfig", [](MapMgr& m) { return m.CurrentMapConfig(); });
  c.Property("RepeatX", [](MapMgr& m) { return m.RepeatX(); });
  c.Property("BaseSizeX", [](MapMgr& m) { return m.BaseSizeX(); });
  c.Property("MapSizeX", [](MapMgr& m) { return m.MapSizeX(); });
  c.Property("MapSizeY", [](MapMgr& m) { return m.MapSizeY(); });
  c.Property("cellTotalNum", [](MapMgr& m) { return m.cellTotalNum(); });
  c.Property("cellVerticalLengthHalf", [](MapMgr& m) { return m.cellVerticalLengthHalf(); });
  c.Property("cellHorizontalLengthHalf", [](MapMgr& m) { return m.cellHorizontalLengthHalf(); });
  c.Property("cellVerticalLength", [](MapMgr& m) { return m.cellVerticalLength(); });
  c.Property("cellHorizontalLength", [](MapMgr& m) { return m.cellHorizontalLength(); });
  c.Property("CellContainer", [](MapMgr& m) { return m.CellContainer(); });
  // The lambda returns the vector by value, so the script gets a copy; changing its x leaves the
  // manager's corner as it was. The other corners and borders work the same way.
  c.Property("CornerTop", [](MapMgr& m) { return m.CornerTop; });
  c.Property("CornerRight", [](MapMgr& m) { return m.CornerRight; });
  c.Property("CornerLeft", [](MapMgr& m) { return m.CornerLeft; });
  c.Property("CornerBottom", [](MapMgr& m) { return m.CornerBottom; });
  c.Property("BorderH", [](MapMgr& m) { return m.BorderH; });
  c.Property("BorderV", [](MapMgr& m) { return m.BorderV; });
  c.Property("TempRT", [](MapMgr& m) { return m.TempRT(); });
  // Each handle is resolved at the time of the read, and the enum keys become ints to fit the
  // number-keyed object form.
  c.Property("CellLayers", [](MapMgr& m) {
    std::map<int, engine::RectTransform*> out;
    for (auto& [t, h] : m.CellLayers) out[static_cast<int>(t)] = h.Get();
    return out;
  });
  // The manager keeps ownership of the cells; the array carries bare pointers, in index order, so
  // position 7 is the cell with index 7. Before the first load the result is null, not an empty
  // array.
  c.Property("MapCells", [](MapMgr& m) -> std::optional<std::vector<MapCell*>> {
    if (!m.MapCells) return std::nullopt;
    std::vector<MapCell*> out;
    for (auto& cell : *m.MapCells) out.push_back(cell.get());
    return out;
  });
  // Copying into an ordered map lists the cells by ascending index. The whole window is copied at
  // each read, so a loop should read the property once and keep the result.
  c.Property("MapCellDict",
             [](MapMgr& m) { return std::map<int, MapCell*>(m.MapCellDict.begin(), m.MapCellDict.end()); });
  // The copied entries are shared pointers, so each sprite in the result has a further owner for
  // as long as the copy lives.
  c.Property("CellResCache", [](MapMgr& m) {
    return std::map<int, std::shared_ptr<engine::Sprite>>(m.CellResCache.begin(), m.CellResCache.end());
  });
  c.Property("ProgressValue", [](MapMgr& m) { return m.ProgressValue(); });

  c.Method("GetIndexByXY", &MapMgr::GetIndexByXY);
  c.Method("GetXYByIndex", &MapMgr::GetXYByIndex);
  c.Method("GetBaseCellIndex", &MapMgr::GetBaseCellIndex);
  c.Method("CalcPositionByXY", &MapMgr::CalcPositionByXY);
  c.Method("CalcPositionByXYFloat", &MapMgr::CalcPositionByXYFloat);
  c.Method("GetPositionByXY", &MapMgr::GetPositionByXY);
  c.Method("GetPositionByIndex", &MapMgr::GetPositionByIndex);
  c.Method("GetWorldPositionByIndex", &MapMgr::GetWorldPositionByIndex);
  c.Method("GetScreenPostion", &MapMgr::GetScreenPostion);
  c.Method("CalcXYByPosition", &MapMgr::CalcXYByPosition);
  c.Method("CalcIndexByPosition", &MapMgr::CalcIndexByPosition);
  c.Method("CalcIndexByWorldPosition", &MapMgr::CalcIndexByWorldPosition);

  // Init takes its path by value, so the string is copied out of the script argument and the load
  // doesn't depend on how long that argument lives.
  c.Method("Init", [](MapMgr& m, const std::string& path, float minProgress, float maxProgress, int repeatX) {
    return m.Init(path, minProgress, maxProgress, repeatX);
  });
  c.Method("PreLoadAllCellRes", &MapMgr::PreLoadAllCellRes);
  c.Method("Dispose", &MapMgr::Dispose);

  c.Method("CalcScreenCenterIndex", &MapMgr::CalcScreenCenterIndex);
  c.Method("CalcInScreenCellIndexs", &MapMgr::CalcInScreenCellIndexs);
  c.Method("TryDynamicUpdate", &MapMgr::TryDynamicUpdate);
  // The list is copied because the manager can replace its own at the next window update; a null
  // pointer, meaning no window has been stored, becomes null.
  c.Method("GetCurrentDynamicCellIndexs", [](MapMgr& m) -> std::optional<std::vector<int>> {
    if (const auto* l = m.GetCurrentDynamicCellIndexs()) return *l;
    return std::nullopt;
  });
  c.Method("InDynamicCellIndexs", &MapMgr::InDynamicCellIndexs);
  c.Method("GetMapCell", &MapMgr::GetMapCell);
  // The three converted dictionaries are temporaries that live until the call returns, which is
  // enough for the references this synchronous form takes. A script entry 3: 5 in dict becomes the
  // value 5 under the cell type numbered 3.
  c.Method("SetCellTypeByDictDisplayOnlySync",
           [](MapMgr& m, int index, const std::map<int, int>& dict, const std::map<int, bool>& flipDict,
              const std::map<int, CellOffsetRef>& offsetDict, float plus, MapCell* mapCell) {
             m.SetCellTypeByDictDisplayOnlySync(index, ToDict<int, MapMgr::ContentDict>(dict),
                                                ToDict<bool, MapMgr::ContentFlipDict>(flipDict),
                                                ToDict<CellOffsetRef, MapMgr::ContentOffsetDict>(offsetDict),
                                                plus, mapCell);
           });
  // Here the dictionaries go into shared pointers, since the task may still need them after this
  // lambda and its arguments are gone. The offset records inside are shared, not cloned.
  c.Method("SetCellTypeByDictDisplayOnlyAsync",
           [](MapMgr& m, int index, const std::map<int, int>& dict, const std::map<int, bool>& flipDict,
              const std::map<int, CellOffsetRef>& offsetDict, float plus) {
             return m.SetCellTypeByDictDisplayOnlyAsync(
                 index, std::make_shared<MapMgr::ContentDict>(ToDict<int, MapMgr::ContentDict>(dict)),
                 std::make_shared<MapMgr::ContentFlipDict>(ToDict<bool, MapMgr::ContentFlipDict>(flipDict)),
                 std::make_shared<MapMgr::ContentOffsetDict>(
                     ToDict<CellOffsetRef, MapMgr::ContentOffsetDict>(offsetDict)),
                 plus);
           });
}
