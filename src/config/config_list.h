// Storage of the configuration records' text and list fields. Text fields are
// views into the decoded text, which the table keeps; list elements live in
// one pool per table. Both are released with the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// A text field: a view into the table's retained text (or its pool). It
/// joins with strings by + and converts to std::string where one is needed.
class ConfigText : public std::string_view {
 public:
  ConfigText() = default;
  constexpr ConfigText(std::string_view v) : std::string_view(v) {}
  constexpr ConfigText(const char* s) : std::string_view(s) {}
  ConfigText(const std::string& s) : std::string_view(s) {}
  operator std::string() const { return std::string(data(), size()); }
  std::string str() const { return std::string(data(), size()); }

  friend std::string operator+(std::string a, ConfigText b) { return a.append(b.data(), b.size()); }
  friend std::string operator+(ConfigText a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(ConfigText a, const char* b) { return a.str() + b; }
  friend std::string operator+(const char* a, ConfigText b) { return std::string(a) + b; }
  friend std::string operator+(ConfigText a, ConfigText b) { return a.str() + b; }
};

/// A read-only run of list elements.
template <class T>
class ConfigSpan {
 public:
  ConfigSpan() = default;
  ConfigSpan(const T* data, size_t size) : data_(data), size_(size) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* data() const { return data_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  const T& operator[](size_t i) const { return data_[i]; }
  const T& at(size_t i) const {
    if (i >= size_) throw std::out_of_range("list index out of range");
    return data_[i];
  }
  const T& front() const { return data_[0]; }
  const T& back() const { return data_[size_ - 1]; }

 private:
  const T* data_ = nullptr;
  size_t size_ = 0;
};

/// A list field: absent for an empty cell, else a (maybe empty) list. Reads
/// like an optional of the list.
template <class T>
class ConfigList {
 public:
  ConfigList() = default;
  ConfigList(std::nullopt_t) {}
  explicit ConfigList(ConfigSpan<T> list) : list_(list), present_(true) {}

  bool has_value() const { return present_; }
  explicit operator bool() const { return present_; }
  const ConfigSpan<T>& operator*() const { return list_; }
  const ConfigSpan<T>* operator->() const { return &list_; }
  const ConfigSpan<T>& value() const {
    if (!present_) throw std::logic_error("list field is absent");
    return list_;
  }

 private:
  ConfigSpan<T> list_;
  bool present_ = false;
};

/// Bump allocator for trivially copyable elements; blocks are never moved,
/// so spans into it stay valid for its lifetime.
class ConfigPool {
 public:
  ConfigPool() = default;
  ConfigPool(const ConfigPool&) = delete;
  ConfigPool& operator=(const ConfigPool&) = delete;

  template <class T>
  ConfigSpan<T> Copy(const T* src, size_t n) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (n == 0) return {};
    void* p = Alloc(n * sizeof(T), alignof(T));
    std::memcpy(p, src, n * sizeof(T));
    return {static_cast<const T*>(p), n};
  }
  template <class T>
  ConfigSpan<T> Copy(const std::vector<T>& v) {
    return Copy(v.data(), v.size());
  }
  ConfigText CopyText(std::string_view s) {
    if (s.empty()) return {};
    void* p = Alloc(s.size(), 1);
    std::memcpy(p, s.data(), s.size());
    return ConfigText(std::string_view(static_cast<const char*>(p), s.size()));
  }

 private:
  static constexpr size_t kBlock = 16 * 1024;

  // align is a power of two no larger than max_align_t's.
  void* Alloc(size_t bytes, size_t align) {
    size_t pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(cur_)) & (align - 1);
    if (pad + bytes > left_) return NewBlock(bytes);
    char* p = cur_ + pad;
    cur_ = p + bytes;
    left_ -= pad + bytes;
    return p;
  }
  void* NewBlock(size_t bytes) {
    size_t units = (bytes > kBlock ? bytes : kBlock) / sizeof(std::max_align_t) + 1;
    blocks_.push_back(std::make_unique_for_overwrite<std::max_align_t[]>(units));
    char* p = reinterpret_cast<char*>(blocks_.back().get());
    cur_ = p + bytes;
    left_ = units * sizeof(std::max_align_t) - bytes;
    return p;
  }

  std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
  char* cur_ = nullptr;
  size_t left_ = 0;
};

/// What a table's rows point into: the decoded text and the list pool.
struct ConfigStorage {
  std::shared_ptr<const std::string> text;
  ConfigPool pool;
};

namespace config_detail {

/// Collects string-list elements as views: into the cell when the element is
/// one run of it, else a copy in the pool.
class StringCollector {
 public:
  StringCollector(std::vector<ConfigText>& scratch, ConfigPool& pool) : out_(scratch), pool_(pool) {}
  void Begin(std::string_view cell) {
    cell_ = cell;
    out_.clear();
  }
  void emplace_back(std::string_view v) {
    bool in_cell =
        v.empty() || (v.data() >= cell_.data() && v.data() + v.size() <= cell_.data() + cell_.size());
    out_.push_back(in_cell ? ConfigText(v) : pool_.CopyText(v));
  }
  const std::vector<ConfigText>& elements() const { return out_; }

 private:
  std::vector<ConfigText>& out_;
  ConfigPool& pool_;
  std::string_view cell_;
};

/// The list scanners of ConfigUtility, writing into reused vectors: the
/// elements of a flat list, and each inner list of a two-level list handed to
/// emit(ctx, inner) at its closing bracket. Same rules and errors.
void ScanIntListInto(std::string_view cell, std::vector<int32_t>& out);
void ScanStringListInto(std::string_view cell, StringCollector& out);
void ScanFloatList2Into(std::string_view cell, std::vector<float>& scratch,
                        void (*emit)(void* ctx, const std::vector<float>& inner), void* ctx);

}  // namespace config_detail
