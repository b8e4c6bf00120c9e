// Reading the publisher SDK's texts and the report caches, which are
// untrusted: nesting bounded, numbers taken only when integral and in
// range, errors that say where without quoting the text, never a throw out
// of the readers' Try functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zorv_json {

/// Parses `text`; on failure answers nothing and sets `error` to where it
/// failed ("not valid JSON at byte 12"), never to the text itself.
std::optional<nlohmann::json> Parse(std::string_view text, std::string& error);

/// A JSON number as a 32- or 64-bit integer: an integer, or a float with no
/// fraction, within range; else nothing.
std::optional<int32_t> ToInt32(const nlohmann::json& v);
std::optional<int64_t> ToInt64(const nlohmann::json& v);

/// Compact JSON, invalid UTF-8 replaced by U+FFFD.
std::string Dump(const nlohmann::ordered_json& j);

/// `text` with every invalid UTF-8 sequence replaced by U+FFFD (for log lines).
std::string ValidUtf8(std::string_view text);

/// A decimal 32-bit integer with optional blanks around and a sign.
std::optional<int32_t> ParseDecimalInt(std::string_view text);

}  // namespace zorv_json
