#include "src/platform/zorv/zorv_json.h"

#include <cmath>
#include <limits>

#include "engine/core/json_nesting.h"

namespace zorv_json {

std::optional<nlohmann::json> Parse(std::string_view text, std::string& error) {
  if (std::string e = engine::JsonNestingError(text); !e.empty()) {
    error = e;
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // The library's message quotes the input: say where only.
    error = "not valid JSON at byte " + std::to_string(e.byte);
  } catch (const std::exception&) {
    error = "not valid JSON";
  }
  return std::nullopt;
}

template <class T>
std::optional<T> ToInteger(const nlohmann::json& v) {
  constexpr auto lo = std::numeric_limits<T>::min();
  constexpr auto hi = std::numeric_limits<T>::max();
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(hi)) return static_cast<T>(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if (i >= lo && i <= hi) return static_cast<T>(i);
    return std::nullopt;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // lo is a power of two, exact as a double, and hi + 1 == -lo.
    if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    if (d < static_cast<double>(lo) || d >= -static_cast<double>(lo)) return std::nullopt;
    return static_cast<T>(d);
  }
  return std::nullopt;
}

std::optional<int32_t> ToInt32(const nlohmann::json& v) { return ToInteger<int32_t>(v); }
std::optional<int64_t> ToInt64(const nlohmann::json& v) { return ToInteger<int64_t>(v); }

std::string Dump(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<int32_t> ParseDecimalInt(std::string_view t) {
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  bool neg = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
  }
  if (neg) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

}  // namespace zorv_json
