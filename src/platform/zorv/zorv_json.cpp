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

std::string ValidUtf8(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  size_t i = 0;
  while (i < t.size()) {
    auto b = static_cast<unsigned char>(t[i]);
    size_t n = 0;
    uint32_t cp = 0, min = 0;
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      n = 1, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3, cp = b & 0x07, min = 0x10000;
    }
    size_t k = 0;
    while (n && k < n && i + 1 + k < t.size() && (static_cast<unsigned char>(t[i + 1 + k]) & 0xC0) == 0x80) {
      cp = (cp << 6) | (static_cast<unsigned char>(t[i + 1 + k]) & 0x3F);
      ++k;
    }
    if (n && k == n && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
      out.append(t.substr(i, n + 1));
      i += n + 1;
    } else {
      out.append("\xEF\xBF\xBD");
      i += k ? k + 1 : 1;  // the lead and the continuation bytes read with it
    }
  }
  return out;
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
