// The map-file records: a map (`MapConfig`) holding its authored cells
// (`CellConfig`), each with per-content-type tables, triggers, a portal and a
// bubble. Records are shared, mutable objects (the script keeps references);
// a null pointer is a JSON null. Lists and tables that the file may set to
// null are held by pointer for the same reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/mathf.h"
#include "src/battle/map/map_enums.h"

namespace LevelEditor::Setting {

/// Placement of a cell content's image: pivot in fractions of the image and scale.
struct CellOffset {
  engine::Vector2 Offset{0.5f, 0.5f};
  engine::Vector2 Scale{1.0f, 1.0f};

  /// A new record with the same `Offset` and `Scale`.
  std::shared_ptr<CellOffset> Clone() const { return std::make_shared<CellOffset>(*this); }
};

}  // namespace LevelEditor::Setting

namespace GameConfig {

using LevelEditor::Setting::CellOffset;

/// Raised when records cannot be copied or unpacked (null where data must be).
class MapDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A table that keeps its keys in insertion order (as the file lists them);
/// setting an existing key keeps its place. Small tables search their list;
/// past kIndexFrom entries a hash index keeps look-ups constant.
template <typename K, typename V>
class OrderedDict {
 public:
  using value_type = std::pair<K, V>;
  static constexpr size_t kIndexFrom = 16;

  OrderedDict() = default;
  OrderedDict(const OrderedDict& o) : items_(o.items_) { Reindex(); }
  OrderedDict(OrderedDict&&) noexcept = default;
  OrderedDict& operator=(const OrderedDict& o) {
    if (this != &o) {
      items_ = o.items_;
      Reindex();
    }
    return *this;
  }
  OrderedDict& operator=(OrderedDict&&) noexcept = default;

  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  bool ContainsKey(const K& key) const { return Find(key) != nullptr; }
  /// The value for key, or nullptr.
  const V* Find(const K& key) const {
    size_t i = IndexOf(key);
    return i == npos ? nullptr : &items_[i].second;
  }
  V* Find(const K& key) {
    size_t i = IndexOf(key);
    return i == npos ? nullptr : &items_[i].second;
  }
  /// Adds or replaces.
  void Set(const K& key, V value) {
    size_t i = IndexOf(key);
    if (i != npos) {
      items_[i].second = std::move(value);
      return;
    }
    items_.emplace_back(key, std::move(value));
    if (index_) {
      index_->emplace(key, items_.size() - 1);
    } else if (items_.size() > kIndexFrom) {
      Reindex();
    }
  }
  bool Remove(const K& key) {
    size_t i = IndexOf(key);
    if (i == npos) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    Reindex();
    return true;
  }
  void Clear() {
    items_.clear();
    index_.reset();
  }
  void Reserve(size_t n) { items_.reserve(n); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }

  /// Same entries in the same order.
  friend bool operator==(const OrderedDict& a, const OrderedDict& b) { return a.items_ == b.items_; }

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);

  void Reindex() {
    index_.reset();
    if (items_.size() <= kIndexFrom) return;
    index_ = std::make_unique<std::unordered_map<K, size_t>>();
    for (size_t j = 0; j < items_.size(); ++j) index_->emplace(items_[j].first, j);
  }

  size_t IndexOf(const K& key) const {
    if (index_) {
      auto it = index_->find(key);
      return it == index_->end() ? npos : it->second;
    }
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].first == key) return i;
    return npos;
  }

  std::vector<value_type> items_;
  std::unique_ptr<std::unordered_map<K, size_t>> index_;  // null while the table is small
};

template <typename T>
using Ref = std::shared_ptr<T>;
/// A list the file may set to null.
template <typename T>
using ListRef = std::shared_ptr<std::vector<T>>;

template <typename T>
ListRef<T> NewList() {
  return std::make_shared<std::vector<T>>();
}

struct TriggerConfig {
  int32_t ID = 0;
  int32_t Owner = 0;
  bool Enabled = false;
};

struct PortalConfig {
  int32_t Type = 0;
  int32_t MoveCellIndex = 0;
  int32_t MoveLevelID = 0;
};

struct BubbleConfig {
  int32_t Owner = 0;
  int32_t ID = 0;
};

using TriggerConfigList = ListRef<Ref<TriggerConfig>>;
using ContentDict = OrderedDict<EditorCellType, int32_t>;
using ContentFlipDict = OrderedDict<EditorCellType, bool>;
using ContentOffsetDict = OrderedDict<EditorCellType, Ref<CellOffset>>;

/// One authored cell record; it may describe many cells by index and range.
struct CellConfig {
  ListRef<int32_t> CellIndexs = NewList<int32_t>();
  /// Inclusive [first, last] ranges; only the first two numbers are read.
  ListRef<ListRef<int32_t>> CellIndexRanges = NewList<ListRef<int32_t>>();
  Ref<ContentDict> Content = std::make_shared<ContentDict>();
  Ref<ContentFlipDict> ContentFlip = std::make_shared<ContentFlipDict>();
  Ref<ContentOffsetDict> ContentOffset = std::make_shared<ContentOffsetDict>();
  ::GameConfig::TriggerConfigList TriggerList = NewList<Ref<TriggerConfig>>();
  Ref<PortalConfig> Portal;
  Ref<BubbleConfig> Bubble;
  EditorCellPassType PassType = EditorCellPassType::Walkable;

  /// A deep copy of the cell's data; the clone's index lists are empty.
  /// Throws MapDataError when a table or a trigger is null.
  Ref<CellConfig> Clone() const;

  /// Content equality; the indices the records describe are not compared.
  /// Every trigger of this record must have an equal one in `another`.
  bool DataEqual(const CellConfig& another) const;
  /// False for a null record.
  bool DataEqual(const Ref<CellConfig>& another) const { return another != nullptr && DataEqual(*another); }
};

using CellConfigList = ListRef<Ref<CellConfig>>;

/// A map file: the grid's placement and size, map-wide triggers and cells.
struct MapConfig {
  std::optional<std::string> Name;
  engine::Vector2 Origin{0.0f, 0.0f};
  float Angle = 0.0f;
  float RotationEuler = 0.0f;
  float CellSize = 0.0f;
  int32_t SizeX = 0;
  int32_t SizeY = 0;
  TriggerConfigList GlobalTriggerList = NewList<Ref<TriggerConfig>>();
  ::GameConfig::CellConfigList CellList = NewList<Ref<CellConfig>>();
};

/// Maps by name; kept for the script, unused natively.
struct MapCollectionConfig {
  Ref<OrderedDict<std::string, Ref<MapConfig>>> MapCollection =
      std::make_shared<OrderedDict<std::string, Ref<MapConfig>>>();
};

}  // namespace GameConfig
