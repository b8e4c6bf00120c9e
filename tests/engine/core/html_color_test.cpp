/*
 * Checks the parsing of colour text, given either as # with 3, 4, 6 or 8 hex digits or as a known
 * name in any letter case. Channels are the byte value over 255, and alpha is 1 when the text has
 * none.
 */
#include <gtest/gtest.h>

#include "engine/core/html_color.h"

using engine::Color;

namespace {

TEST(HtmlColor, HexFormsAndNames) {
  struct Case {
    const char* text;
    Color want;
  } cases[] = {
      {"#FF0000", {1, 0, 0, 1}},
      {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
      {"#F00", {1, 0, 0, 1}},
      {"#0F08", {0, 1, 0, 136 / 255.0f}},  // short forms double each digit
      {"#123456", {0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 1}},
      {"red", {1, 0, 0, 1}},
      {"Blue", {0, 0, 1, 1}},
      {"GREY", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
      {"gray", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
      {"green", {0, 128 / 255.0f, 0, 1}},
      {"lime", {0, 1, 0, 1}},
      {"cyan", {0, 1, 1, 1}},
      {"magenta", {1, 0, 1, 1}},
      {"orange", {1, 165 / 255.0f, 0, 1}},
      {"silver", {192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1}},
  };
  // In "#0F08" the last digit 8 doubles to 88 hex, which is 136. Green and lime differ: green is
  // half bright at 128, lime is full.
  for (const Case& c : cases) {
    Color got{};
    ASSERT_TRUE(engine::TryParseHtmlString(c.text, got)) << c.text;
    EXPECT_EQ(got, c.want) << c.text;
  }
}

TEST(HtmlColor, RejectsAndLeavesTheOutputAlone) {
  for (const char* bad : {"", "#", "#12", "#12345", "#1234567", "#123456789", "#GG0000", "FF0000", " red",
                          "red ", "#FF 000", "rebeccapurple", "#+F0"}) {
    // 0.25 would be 63.75 out of 255, which no parsed byte can give, so even one overwritten
    // channel shows.
    Color got{0.25f, 0.25f, 0.25f, 0.25f};
    EXPECT_FALSE(engine::TryParseHtmlString(bad, got)) << bad;
    EXPECT_EQ(got, (Color{0.25f, 0.25f, 0.25f, 0.25f})) << bad;
  }
}

}  // namespace
