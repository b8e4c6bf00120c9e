// Canonical text of parser results, so case tables can compare one string.
#pragma once

#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/config/config_errors.h"
#include "src/config/config_list.h"

namespace config_test {

inline std::string Show(int32_t v) { return std::to_string(v); }
inline std::string Show(bool v) { return v ? "true" : "false"; }
inline std::string Show(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
inline std::string Show(const std::string& v) { return "\"" + v + "\""; }
template <class T>
std::string Show(const std::vector<T>& v) {
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) s += ",";
    s += Show(v[i]);
  }
  return s + "]";
}
template <class T>
std::string Show(const std::optional<T>& v) {
  return v ? Show(*v) : "null";
}
// Record list fields: the same text as the parsers' lists.
template <class T>
std::string Show(const ConfigSpan<T>& v) {
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) s += ",";
    s += Show(v[i]);
  }
  return s + "]";
}
template <class T>
std::string Show(const ConfigList<T>& v) {
  return v ? Show(*v) : "null";
}

/// The result's text, or the kind of error it raised.
template <class F>
std::string Outcome(F&& f) {
  try {
    return Show(f());
  } catch (const ConfigOverflowError&) {
    return "OverflowError";
  } catch (const ConfigFormatError&) {
    return "FormatError";
  }
}

}  // namespace config_test
