/*
 * Checks two text helpers: the spelling of integers in Chinese numerals, and the expansion of
 * UI@key@ and UII@key@ placeholders. For the second, the fixture puts its own lookups into the
 * CallTS delegates; they answer from maps and log the keys they were asked for, so tests can check
 * the number and order of lookups as well as the text.
 */
#include "src/shell/string_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/shell/call_ts.h"

namespace {

// A run of zeros between digits reads as one 零 and trailing zeros are silent: 10010 gives 一万零一十.
// Ten keeps its leading 一, and negative numbers give an empty string.
TEST(StringUtilsTest, NumberToChinese) {
  struct Case {
    int32_t num;
    const char* want;
  } cases[] = {
      {0, "零"},
      {-5, ""},
      {-2147483647 - 1, ""},
      {7, "七"},
      {10, "一十"},
      {11, "一十一"},
      {20, "二十"},
      {101, "一百零一"},
      {110, "一百一十"},
      {1001, "一千零一"},
      {1010, "一千零一十"},
      {10000, "一万"},
      {10001, "一万零一"},
      {10010, "一万零一十"},
      {11000, "一万一千"},
      {100000, "一十万"},
      {10000001, "一千万零一"},
      {100000001, "一亿零一"},
      {100010000, "一亿零一万"},
      {2147483647, "二十一亿四千七百四十八万三千六百四十七"},
  };
  for (const auto& c : cases) EXPECT_EQ(StringUtils::NumberToChinese(c.num), c.want) << c.num;
}

class GetUILangTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CallTS::GetUILang = [this](const std::string& key, const std::vector<std::string>&) {
      ui_asked.push_back(key);
      auto it = ui.find(key);
      return it == ui.end() ? std::string() : it->second;
    };
    CallTS::GetLang = [this](const std::string& key, const std::vector<std::string>&) {
      lang_asked.push_back(key);
      auto it = lang.find(key);
      return it == lang.end() ? std::string() : it->second;
    };
  }
  // The delegates capture this, so they must not outlive the fixture.
  void TearDown() override { CallTS::Clear(); }

  std::map<std::string, std::string> ui, lang;
  std::vector<std::string> ui_asked, lang_asked;
};

TEST_F(GetUILangTest, ExpandsPlaceholders) {
  ui = {{"hp", "生命"}, {"nest", "[UII@atk@]"}};
  lang = {{"atk", "攻击"}};
  EXPECT_EQ(StringUtils::GetUILang("no placeholders"), "no placeholders");
  EXPECT_TRUE(ui_asked.empty());

  EXPECT_EQ(StringUtils::GetUILang("UI@hp@/UI@hp@"), "生命/生命");
  EXPECT_EQ(ui_asked, std::vector<std::string>{"hp"});  // asked once, both replaced

  // UI placeholders first, then UII ones, including those an answer brought in.
  ui_asked.clear();
  // "UII@" does not contain "UI@", so the first pass leaves it alone and yields "UII@atk@
  // [UII@atk@] !". One lookup of atk then fills both places.
  EXPECT_EQ(StringUtils::GetUILang("UII@atk@ UI@nest@ UI@missing@!"), "攻击 [攻击] !");
  EXPECT_EQ(ui_asked, (std::vector<std::string>{"nest", "missing"}));
  EXPECT_EQ(lang_asked, std::vector<std::string>{"atk"});
}

std::string FormatError(const std::string& text) {
  try {
    StringUtils::GetUILang(text);
  } catch (const UITextFormatError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(GetUILangTest, Errors) {
  ui = {{"a", "x"}, {"self", "+UI@self@"}};
  EXPECT_EQ(FormatError("UI@a@ and UI@b"), "UI text format error. -> x and UI@b");
  EXPECT_EQ(FormatError("tail UII@open"), "UI text format error. -> tail UII@open");
  // An answer holding its own placeholder stops after the bound.
  ui_asked.clear();
  // Each answer adds a plus sign and the same placeholder again, so without a bound this would
  // never end.
  std::string runaway = FormatError("UI@self@");
  EXPECT_EQ(runaway.rfind("UI text format error. -> ", 0), 0u);
  EXPECT_EQ(ui_asked.size(), static_cast<size_t>(StringUtils::kMaxLangReplacements));
  // Exactly the bound of replacements still succeeds.
  ui = {};
  std::string many;
  // The keys must differ, because one lookup replaces all copies of a key and would count once.
  for (int i = 0; i < StringUtils::kMaxLangReplacements; ++i) many += "UI@k" + std::to_string(i) + "@";
  EXPECT_EQ(StringUtils::GetUILang(many), "");

  CallTS::Clear();
  // Text without placeholders needs no delegate, so it still works after Clear.
  EXPECT_EQ(StringUtils::GetUILang("plain"), "plain");
  EXPECT_THROW(StringUtils::GetUILang("UI@a@"), MissingDelegateError);
  EXPECT_THROW(StringUtils::GetUILang("UII@a@"), MissingDelegateError);
}

}  // namespace
