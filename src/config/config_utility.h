// Cell value parsers of the configuration tables, Base64 of whole texts and
// the key-list lookup. Texts are UTF-8; brackets, commas and quotes are ASCII,
// so scanning bytes gives the same elements as scanning characters.
//
// Numbers are read with fixed (invariant) conventions, whatever the process
// locale: white space (space, tab, LF, VT, FF, CR) around, an optional sign,
// ASCII digits; floats also take a point, "," group separators in the integer
// part and an exponent. Parse failures are thrown (config_errors.h); nothing
// is caught or logged here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/config/base_config.h"
#include "src/config/config_errors.h"

using IntList = std::vector<int32_t>;
using FloatList = std::vector<float>;
using StringList = std::vector<std::string>;
using IntList2 = std::vector<IntList>;
using FloatList2 = std::vector<FloatList>;
using StringList2 = std::vector<StringList>;
using IntList3 = std::vector<IntList2>;
using FloatList3 = std::vector<FloatList2>;
using StringList3 = std::vector<StringList2>;

class ConfigUtility {
 public:
  ConfigUtility() = delete;

  /// Character encodings of the Base64 payload.
  enum class Encoding : int32_t {
    UTF8 = 0,
    Unicode = 1,           // UTF-16 little endian
    BigEndianUnicode = 2,  // UTF-16 big endian
    ASCII = 3,             // unmappable characters become '?'
    Latin1 = 4,
  };

  /* SCALAR CELLS */

  /// 32-bit integer; 0 for an empty cell. Throws ConfigFormatError or
  /// ConfigOverflowError.
  static int32_t ParseInt(std::string_view cell);
  /// 32-bit float; 0 for an empty cell; out-of-range values give an infinity
  /// or zero. Throws ConfigFormatError.
  static float ParseFloat(std::string_view cell);
  /// true/false in any letter case, white space trimmed; false for an empty
  /// cell. Throws ConfigFormatError.
  static bool ParseBool(std::string_view cell);

  /* LIST CELLS: nullopt for an empty cell, an empty list for "[]" */

  static std::optional<IntList> ParseIntList(std::string_view cell);
  static std::optional<FloatList> ParseFloatList(std::string_view cell);
  static std::optional<StringList> ParseStringList(std::string_view cell);
  static std::optional<IntList2> ParseIntList2(std::string_view cell);
  static std::optional<FloatList2> ParseFloatList2(std::string_view cell);
  static std::optional<StringList2> ParseStringList2(std::string_view cell);
  static std::optional<IntList3> ParseIntList3(std::string_view cell);
  static std::optional<FloatList3> ParseFloatList3(std::string_view cell);
  static std::optional<StringList3> ParseStringList3(std::string_view cell);

  /* BASE64 */

  /// Standard Base64 (padded, no line breaks) of the text's bytes in the
  /// encoding. A null text throws ConfigArgumentError.
  static std::string EncodeBase64(std::optional<std::string_view> text);
  static std::string EncodeBase64(Encoding encoding, std::optional<std::string_view> text);
  /// Decodes standard Base64 (space, tab, CR and LF skipped) and reads the
  /// bytes in the encoding; the result is UTF-8, invalid sequences replaced by
  /// U+FFFD. Throws ConfigFormatError for text that is not Base64 and
  /// ConfigArgumentError for a null text.
  static std::string DecodeBase64(std::optional<std::string_view> text);
  static std::string DecodeBase64(Encoding encoding, std::optional<std::string_view> text);

  /// The bare Base64 decode: the bytes, no character decoding.
  static std::string DecodeBase64Bytes(std::string_view text);
  /// Standard Base64 of raw bytes.
  static std::string EncodeBase64Bytes(std::string_view bytes);
  /// The bytes read as UTF-8, one U+FFFD per maximal invalid subsequence.
  /// Answers the bytes unchanged (moved) when they are valid.
  static std::string DecodeUtf8(std::string bytes);
  static bool IsValidUtf8(std::string_view bytes);

  /* TABLES (native only) */

  /// The rows of the keys in key order, by the logging lookup: a missing key
  /// logs one error and gives a null entry.
  template <class K, class V>
  static std::vector<const V*> GetLinkedConfigs(const std::vector<K>& keys, const BaseConfig<K, V>& table) {
    std::vector<const V*> rows;
    rows.reserve(keys.size());
    for (const K& key : keys) rows.push_back(table.Get(key, true));
    return rows;
  }
};
