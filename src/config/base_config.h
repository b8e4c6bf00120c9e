// Keyed configuration table: a name and a read-only dictionary from key to row.
//
// ConfigData keeps rows in the order their keys first appeared, the order the
// game's tables were written in; a key met again keeps its first place and
// takes the later row. Storage is two flat vectors (rows, and an open-addressed
// index of row positions), so a table of n rows costs a handful of
// allocations, not one per row. Tables are built once at start and read-only
// afterwards; row pointers stay valid for the table's lifetime.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace config_detail {

inline uint64_t MixHash(uint64_t h) {
  // Fibonacci hashing spreads sequential ids over the high bits.
  return h * 0x9E3779B97F4A7C15ull;
}

template <class K>
uint64_t HashKey(const K& key) {
  if constexpr (std::is_enum_v<K>) {
    return MixHash(static_cast<uint64_t>(static_cast<std::underlying_type_t<K>>(key)));
  } else if constexpr (std::is_integral_v<K>) {
    return MixHash(static_cast<uint64_t>(key));
  } else {
    return MixHash(std::hash<std::string_view>{}(std::string_view(key)));
  }
}

}  // namespace config_detail

/// Text form of a key in the lookup's log line (the number, or the text).
inline std::string ConfigKeyText(int32_t key) { return std::to_string(key); }
inline std::string ConfigKeyText(const std::string& key) { return key; }

/// Insertion-ordered, read-only (once built) dictionary of a table's rows.
template <class K, class V>
class ConfigData {
 public:
  using value_type = std::pair<K, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  ConfigData() = default;

  /// Room for n rows without growing.
  void Reserve(size_t n) {
    entries_.reserve(n);
    if (n * 2 > slots_.size()) Rehash(SlotCountFor(n));
  }

  /// Stores the row under its key; a key already present keeps its place and
  /// takes the new row.
  void Set(K key, V value) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(SlotCountFor(entries_.size() + 1));
    size_t mask = slots_.size() - 1;
    size_t i = Slot(key);
    while (slots_[i] != 0) {
      value_type& e = entries_[slots_[i] - 1];
      if (e.first == key) {
        e.second = std::move(value);
        return;
      }
      i = (i + 1) & mask;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    slots_[i] = static_cast<uint32_t>(entries_.size());
  }

  /// As Set, with the row built in place by make() (called exactly once,
  /// also for a key already present). If make() throws, nothing changes.
  template <class Make>
  void SetWith(K key, Make&& make) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(SlotCountFor(entries_.size() + 1));
    size_t mask = slots_.size() - 1;
    size_t i = Slot(key);
    while (slots_[i] != 0) {
      value_type& e = entries_[slots_[i] - 1];
      if (e.first == key) {
        e.second = make();
        return;
      }
      i = (i + 1) & mask;
    }
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                          std::forward_as_tuple(Deferred<Make>{make}));
    slots_[i] = static_cast<uint32_t>(entries_.size());
  }

  /// The row of the key, or nullptr.
  template <class Q>
  const V* Find(const Q& key) const {
    if (entries_.empty()) return nullptr;
    size_t mask = slots_.size() - 1;
    for (size_t i = Slot(key); slots_[i] != 0; i = (i + 1) & mask) {
      const value_type& e = entries_[slots_[i] - 1];
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  template <class Q>
  bool Contains(const Q& key) const {
    return Find(key) != nullptr;
  }
  /// The row of the key; throws std::out_of_range when absent.
  template <class Q>
  const V& At(const Q& key) const {
    const V* v = Find(key);
    if (!v) throw std::out_of_range("key not in table");
    return *v;
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  static size_t SlotCountFor(size_t n) {
    size_t s = 16;
    while (s < n * 2) s *= 2;
    return s;
  }
  template <class Q>
  size_t Slot(const Q& key) const {
    uint64_t h;
    if constexpr (std::is_same_v<K, std::string>) {
      h = config_detail::HashKey(std::string_view(key));
    } else {
      h = config_detail::HashKey(key);
    }
    // High bits carry the mixed hash; the table size is a power of two.
    return static_cast<size_t>(h >> shift_);
  }
  static int Log2(size_t n) {
    int b = 0;
    while ((size_t{1} << b) < n) ++b;
    return b;
  }
  void Rehash(size_t count) {
    slots_.assign(count, 0);
    shift_ = 64 - Log2(count);
    size_t mask = count - 1;
    for (size_t k = 0; k < entries_.size(); ++k) {
      size_t i = Slot(entries_[k].first);
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = static_cast<uint32_t>(k + 1);
    }
  }

  // Converts to the row by calling make(): the row is made right in its slot.
  template <class Make>
  struct Deferred {
    Make& make;
    operator V() { return make(); }
  };

  std::vector<value_type> entries_;
  std::vector<uint32_t> slots_;  // row position + 1; 0 is empty
  int shift_ = 64;               // 64 - log2(slots_.size())
};

/// A named configuration table (K: int, SpineBoneType or std::string).
template <class K, class V>
class BaseConfig {
 public:
  using KeyType = K;
  using RowType = V;
  using Dictionary = ConfigData<K, V>;

  /// `storage` keeps alive what the rows point into (text, list pool).
  BaseConfig(std::string configName, Dictionary data, std::shared_ptr<const void> storage = nullptr)
      : config_name_(std::move(configName)), data_(std::move(data)), storage_(std::move(storage)) {}

  /// The table's name, the ConfigMgr property that holds it.
  const std::string& ConfigName() const { return config_name_; }
  /// Every row by its key, in the order the keys first appeared.
  const Dictionary& Data() const { return data_; }

  /// The row of the key, or nullptr. Never logs.
  const V* Get(const K& key) const { return data_.Find(key); }

  /// As Get(key); when ifNullLogErr is set and the key is missing, logs one
  /// error line naming the table and the key first.
  const V* Get(const K& key, bool ifNullLogErr) const {
    const V* row = data_.Find(key);
    if (!row && ifNullLogErr) {
      std::string line = "无法找到配置数据。配置名称：";
      line += config_name_;
      line += "，数据主键：";
      line += ConfigKeyText(key);
      line += "。";
      engine::LogError(line);
    }
    return row;
  }

 private:
  std::string config_name_;
  Dictionary data_;
  std::shared_ptr<const void> storage_;
};
