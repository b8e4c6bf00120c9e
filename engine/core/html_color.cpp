/*
 * Turns a colour string into four float components by one of two routes. Text that starts with "#"
 * is decoded digit by digit into byte values, and other text is looked up in a fixed name table.
 * Both routes end in the same byte-to-float conversion, and the output is assigned only after the
 * whole input has been accepted.
 */
#include "engine/core/html_color.h"

#include <array>
#include <cstdint>

namespace engine {

namespace {

struct NamedColor {
  std::string_view name;
  uint32_t rgb;
};

constexpr std::array<NamedColor, 20> kNames{{
    {"aqua", 0x00FFFF},   {"black", 0x000000}, {"blue", 0x0000FF},    {"fuchsia", 0xFF00FF},
    {"gray", 0x808080},   {"green", 0x008000}, {"lime", 0x00FF00},    {"maroon", 0x800000},
    {"navy", 0x000080},   {"olive", 0x808000}, {"purple", 0x800080},  {"red", 0xFF0000},
    {"silver", 0xC0C0C0}, {"teal", 0x008080},  {"white", 0xFFFFFF},   {"yellow", 0xFFFF00},
    {"grey", 0x808080},   {"cyan", 0x00FFFF},  {"magenta", 0xFF00FF}, {"orange", 0xFFA500},
}};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds only `a`, so `b` must already be lower case, as the table's names are.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

Color FromBytes(int r, int g, int b, int a) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          static_cast<float>(a) / 255.0f};
}

}  // namespace

bool TryParseHtmlString(std::string_view text, Color& out) {
  if (!text.empty() && text[0] == '#') {
    std::string_view digits = text.substr(1);
    size_t n = digits.size();
    // Also keeps the writes to `v` within its eight elements.
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    int v[8];
    for (size_t i = 0; i < n; ++i)
      if ((v[i] = HexValue(digits[i])) < 0) return false;
    int bytes[4] = {0, 0, 0, 255};
    if (n <= 4) {
      for (size_t i = 0; i < n; ++i) bytes[i] = v[i] * 17;  // "F" is "FF"
    } else {
      // High digit first: "80" gives 8 * 16 + 0 = 128. Six digits fill three bytes, so alpha keeps
      // its 255.
      for (size_t i = 0; i < n / 2; ++i) bytes[i] = v[2 * i] * 16 + v[2 * i + 1];
    }
    out = FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
  }
  for (const NamedColor& c : kNames) {
    if (EqualsIgnoreCase(text, c.name)) {
      out = FromBytes((c.rgb >> 16) & 0xFF, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF, 255);
      return true;
    }
  }
  return false;
}

}  // namespace engine
