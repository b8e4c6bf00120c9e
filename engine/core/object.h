// Dynamic values for the `object` and `object[]` of the client's interfaces:
// event targets and arguments, log arguments, values handed to the script.
// Reference objects compare by Equals/Hash so the script bridge can make
// script objects usable as targets (identity of the script value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using Bytes = std::vector<uint8_t>;
/// A byte array shared by reference (a script byte buffer can wrap it).
using ByteArray = std::shared_ptr<Bytes>;
inline ByteArray MakeBytes(size_t n = 0) { return std::make_shared<Bytes>(n); }
inline ByteArray MakeBytes(Bytes b) { return std::make_shared<Bytes>(std::move(b)); }

/// Base of every reference object that can travel as an Object.
class RefObject : public std::enable_shared_from_this<RefObject> {
 public:
  virtual ~RefObject() = default;
  /// Equality used by maps keyed by objects; identity unless overridden.
  virtual bool Equals(const RefObject& other) const { return this == &other; }
  virtual size_t Hash() const { return std::hash<const void*>{}(this); }
  virtual std::string ToString() const { return "Object"; }
};

/// A value: none, bool, integer, number, string, byte array or reference.
class Object {
 public:
  using Storage =
      std::variant<std::monostate, bool, int64_t, double, std::string, ByteArray, std::shared_ptr<RefObject>>;

  Object() = default;
  Object(std::nullptr_t) {}
  Object(bool v) : v_(v) {}
  Object(int v) : v_(static_cast<int64_t>(v)) {}
  Object(int64_t v) : v_(v) {}
  Object(float v) : v_(static_cast<double>(v)) {}
  Object(double v) : v_(v) {}
  Object(const char* v) : v_(std::string(v)) {}
  Object(std::string v) : v_(std::move(v)) {}
  Object(ByteArray v) {
    if (v) v_ = std::move(v);
  }
  template <class T, class = std::enable_if_t<std::is_base_of_v<RefObject, T>>>
  Object(std::shared_ptr<T> v) {
    if (v) v_ = std::shared_ptr<RefObject>(std::move(v));
  }

  bool IsNone() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsBool() const { return std::holds_alternative<bool>(v_); }
  bool IsInt() const { return std::holds_alternative<int64_t>(v_); }
  bool IsNumber() const { return std::holds_alternative<double>(v_); }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsBytes() const { return std::holds_alternative<ByteArray>(v_); }
  bool IsRef() const { return std::holds_alternative<std::shared_ptr<RefObject>>(v_); }

  bool AsBool() const { return IsBool() && std::get<bool>(v_); }
  int64_t AsInt() const;                // ints, numbers truncated (saturating), else 0
  double AsNumber() const;              // numbers and ints, else 0
  const std::string& AsString() const;  // "" unless a string
  ByteArray AsBytes() const { return IsBytes() ? std::get<ByteArray>(v_) : nullptr; }
  std::shared_ptr<RefObject> AsRef() const {
    return IsRef() ? std::get<std::shared_ptr<RefObject>>(v_) : nullptr;
  }
  template <class T>
  std::shared_ptr<T> As() const {
    return std::dynamic_pointer_cast<T>(AsRef());
  }

  /// Text form (what a log line shows): "" for none, "True"/"False", numbers, text.
  std::string ToString() const;

  /// Value equality for primitives, identity for byte arrays, Equals for refs.
  bool Equals(const Object& other) const;
  size_t Hash() const;
  bool operator==(const Object& other) const { return Equals(other); }

  const Storage& storage() const { return v_; }

 private:
  Storage v_;
};

struct ObjectHash {
  size_t operator()(const Object& o) const { return o.Hash(); }
};

using ObjectArray = std::vector<Object>;

}  // namespace engine
