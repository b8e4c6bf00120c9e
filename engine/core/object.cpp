/*
 * Converts, prints, compares and hashes a dynamic value according to the alternative its variant
 * holds. The converting readers fall back to zero or empty text instead of throwing, while
 * equality first demands the same alternative. Equality and hashing must agree for maps keyed by
 * these values, and both pass reference objects on to their own virtual methods.
 */
#include "engine/core/object.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/mathf.h"

namespace engine {

int64_t Object::AsInt() const {
  if (IsInt()) return std::get<int64_t>(v_);
  // NaN gives 0, and 1e30 gives the largest int64.
  if (IsNumber()) return SaturatingToInt64(std::get<double>(v_));
  if (IsBool()) return std::get<bool>(v_) ? 1 : 0;
  return 0;
}

double Object::AsNumber() const {
  if (IsNumber()) return std::get<double>(v_);
  if (IsInt()) return static_cast<double>(std::get<int64_t>(v_));
  return 0.0;
}

const std::string& Object::AsString() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kEmpty;
  return IsString() ? std::get<std::string>(v_) : kEmpty;
}

std::string Object::ToString() const {
  struct V {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return FormatNumber(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const ByteArray&) const { return "System.Byte[]"; }
    std::string operator()(const std::shared_ptr<RefObject>& r) const { return r->ToString(); }
  };
  return std::visit(V{}, v_);
}

bool Object::Equals(const Object& other) const {
  // Integer 1 and number 1.0 are therefore unequal, although AsNumber gives 1.0 for both.
  if (v_.index() != other.v_.index()) return false;
  if (IsRef()) {
    auto& a = std::get<std::shared_ptr<RefObject>>(v_);
    auto& b = std::get<std::shared_ptr<RefObject>>(other.v_);
    return a == b || a->Equals(*b);
  }
  return v_ == other.v_;
}

size_t Object::Hash() const {
  struct V {
    size_t operator()(std::monostate) const { return 0; }
    size_t operator()(bool b) const { return b ? 1 : 2; }
    size_t operator()(int64_t i) const { return std::hash<int64_t>{}(i); }
    size_t operator()(double d) const { return std::hash<double>{}(d); }
    size_t operator()(const std::string& s) const { return std::hash<std::string>{}(s); }
    // Hashes the address, matching the pointer comparison in Equals: two buffers with the same
    // content are different keys.
    size_t operator()(const ByteArray& b) const { return std::hash<const void*>{}(b.get()); }
    size_t operator()(const std::shared_ptr<RefObject>& r) const { return r->Hash(); }
  };
  return std::visit(V{}, v_);
}

}  // namespace engine
