/*
 * Checks how the text of a config cell becomes numbers, flags and lists up to three levels deep.
 * Most expectations sit in one table: RunParser picks a parser by name, and Outcome turns its
 * value or its exception into text, so results of different types compare as strings. The other
 * tests cover exact float bits, the text of an error and independence from the C locale. That
 * locale is process-wide state, and strtof serves as the reference for floats, so the test that
 * changes the locale sets it back to C at its end.
 */
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "src/config/config_utility.h"
#include "tests/config/show.h"

using config_test::Outcome;

namespace {

struct Case {
  const char* parser;
  std::string cell;
  // The value as text, or the name of an error. A list parser gives null for an empty cell, which
  // differs from [] for an empty list.
  std::string expected;
};

std::string RunParser(const std::string& parser, std::string_view cell) {
  using U = ConfigUtility;
  // Built once, on the first call. The inner lambda delays the parse until Outcome runs it, so a
  // throw happens where it can be turned into text.
  static const std::map<std::string, std::function<std::string(std::string_view)>> parsers = {
      {"Int", [](std::string_view c) { return Outcome([&] { return U::ParseInt(c); }); }},
      {"Float", [](std::string_view c) { return Outcome([&] { return U::ParseFloat(c); }); }},
      {"Bool", [](std::string_view c) { return Outcome([&] { return U::ParseBool(c); }); }},
      {"IntList", [](std::string_view c) { return Outcome([&] { return U::ParseIntList(c); }); }},
      {"FloatList", [](std::string_view c) { return Outcome([&] { return U::ParseFloatList(c); }); }},
      {"StringList", [](std::string_view c) { return Outcome([&] { return U::ParseStringList(c); }); }},
      {"IntList2", [](std::string_view c) { return Outcome([&] { return U::ParseIntList2(c); }); }},
      {"FloatList2", [](std::string_view c) { return Outcome([&] { return U::ParseFloatList2(c); }); }},
      {"StringList2", [](std::string_view c) { return Outcome([&] { return U::ParseStringList2(c); }); }},
      {"IntList3", [](std::string_view c) { return Outcome([&] { return U::ParseIntList3(c); }); }},
      {"FloatList3", [](std::string_view c) { return Outcome([&] { return U::ParseFloatList3(c); }); }},
      {"StringList3", [](std::string_view c) { return Outcome([&] { return U::ParseStringList3(c); }); }},
  };
  // An unknown parser name in a row throws out_of_range here, so a typo can't pass as a result.
  return parsers.at(parser)(cell);
}

// Flat numeric lists gather text and add an element at a comma or closing bracket. The rows show
// that a comma clears the text and a bracket doesn't: [12[34],5] gathers 1234, adds it at the
// first ], adds it again at the comma, then adds 5. Text with no comma or bracket after it is
// dropped, so 1,2 gives [1]. For an Int, a bad character outranks the range: 99999999999x is a
// FormatError, though its digits alone would overflow.
const Case kCases[] = {
    // Scalars: empty is 0/false, white space around is allowed, a lone space is not empty.
    {"Int", "", "0"},
    {"Int", "0", "0"},
    {"Int", " 42 ", "42"},
    {"Int", "\t-7\n", "-7"},
    {"Int", "+5", "5"},
    {"Int", "007", "7"},
    {"Int", "2147483647", "2147483647"},
    {"Int", "-2147483648", "-2147483648"},
    {"Int", "2147483648", "OverflowError"},
    {"Int", "-2147483649", "OverflowError"},
    {"Int", "99999999999999999999", "OverflowError"},
    {"Int", "99999999999x", "FormatError"},
    {"Int", " ", "FormatError"},
    {"Int", "-", "FormatError"},
    {"Int", "+-1", "FormatError"},
    {"Int", "1 2", "FormatError"},
    {"Int", "1.5", "FormatError"},
    {"Int", "1e3", "FormatError"},
    {"Int", "0x10", "FormatError"},
    {"Int", "1,000", "FormatError"},
    {"Int", "\xD9\xA1", "FormatError"},  // ARABIC-INDIC DIGIT ONE
    {"Float", "", "0"},
    {"Float", "1.5", "1.5"},
    {"Float", " -2.25 ", "-2.25"},
    {"Float", "0.1", "0.1"},
    {"Float", "+3", "3"},
    {"Float", ".5", "0.5"},
    {"Float", "5.", "5"},
    {"Float", "1e3", "1000"},
    {"Float", "1E-2", "0.01"},
    {"Float", "2.5e+1", "25"},
    {"Float", "1,000.5", "1000.5"},
    {"Float", "1,5", "15"},
    {"Float", "3.4028235e38", "3.4028235e+38"},
    {"Float", "1e39", "inf"},
    {"Float", "-1e39", "-inf"},
    {"Float", "1e-50", "0"},
    {"Float", "-1e-50", "-0"},
    {"Float", "1e-45", "1e-45"},
    {"Float", " ", "FormatError"},
    {"Float", ".", "FormatError"},
    {"Float", "1.5.2", "FormatError"},
    {"Float", ",5", "FormatError"},
    {"Float", "1.2,3", "FormatError"},
    {"Float", "1e", "FormatError"},
    {"Float", "e5", "FormatError"},
    {"Float", "NaN", "FormatError"},
    {"Float", "Infinity", "FormatError"},
    {"Float", "0x1p3", "FormatError"},
    {"Bool", "", "false"},
    {"Bool", "true", "true"},
    {"Bool", "True", "true"},
    {"Bool", "tRuE", "true"},
    {"Bool", " FALSE\t", "false"},
    {"Bool", " ", "FormatError"},
    {"Bool", "1", "FormatError"},
    {"Bool", "yes", "FormatError"},
    {"Bool", "truee", "FormatError"},

    // Flat numeric lists: elements only at a comma or a closing bracket.
    {"IntList", "", "null"},
    {"IntList", "[]", "[]"},
    {"IntList", "[1,2,3]", "[1,2,3]"},
    {"IntList", "[ 1 , 2 ]", "[1,2]"},
    {"IntList", "[1,2,]", "[1,2]"},
    {"IntList", "[1,,2]", "FormatError"},
    {"IntList", "[,]", "FormatError"},
    {"IntList", "[ ]", "FormatError"},
    {"IntList", "1,2", "[1]"},
    {"IntList", "1,2,3", "[1,2]"},
    {"IntList", "[1]]", "[1,1]"},
    {"IntList", "[1[2]", "[12]"},
    {"IntList", "[1]x", "[1]"},
    {"IntList", "[1]2,]", "[1,12]"},
    {"IntList", "[12[34],5]", "[1234,1234,5]"},
    {"IntList", "[-1,+2]", "[-1,2]"},
    {"IntList", "[2147483648]", "OverflowError"},
    {"IntList", "[a]", "FormatError"},
    {"FloatList", "", "null"},
    {"FloatList", "[]", "[]"},
    {"FloatList", "[1.5, -2,1e2]", "[1.5,-2,100]"},
    {"FloatList", "[1.5,,2]", "FormatError"},

    // Flat string lists: quoted text only; unquoted text vanishes.
    {"StringList", "", "null"},
    {"StringList", "[]", "[]"},
    {"StringList", "[\"a\",\"b\"]", "[\"a\",\"b\"]"},
    {"StringList", "[\"a\" , \"b\"]", "[\"a\",\"b\"]"},
    {"StringList", "[\"a,]b[\"]", "[\"a,]b[\"]"},
    {"StringList", "[abc]", "[]"},
    {"StringList", "[\"a\",b,\"c\"]", "[\"a\",\"c\"]"},
    {"StringList", "[x\"a\"y]", "[\"a\"]"},
    {"StringList", "[\"\"]", "[\"\"]"},
    {"StringList", "[\"ab\"\"cd\"]", "[\"abcd\"]"},
    {"StringList", "[\"a\"]]", "[\"a\"]"},
    {"StringList", "[\"a]", "[]"},
    {"StringList", "[\"a\",\"b", "[\"a\"]"},
    {"StringList", "[\"a\"x\"b\"]", "[\"ab\"]"},
    {"StringList", "[\"a\"]\"b\"]", "[\"a\",\"ab\"]"},
    {"StringList", "\"a\",\"b\"", "[\"a\"]"},
    {"StringList", "[\"中文\",\"é\"]", "[\"中文\",\"é\"]"},

    // Nested lists: inner lists reach the result at their closing bracket.
    {"IntList2", "", "null"},
    {"IntList2", "[]", "[]"},
    {"IntList2", "[[]]", "[[]]"},
    {"IntList2", "[[1,2],[3]]", "[[1,2],[3]]"},
    {"IntList2", "[[1,2]", "[[1,2]]"},
    {"IntList2", "[[1,2", "[]"},
    {"IntList2", "[[1],[2]", "[[1],[2]]"},
    {"IntList2", "[5,[1]]", "[[51]]"},
    {"IntList2", "[[1,,2]]", "[[1,2]]"},
    {"IntList2", "[[1,2,]]", "[[1,2]]"},
    {"IntList2", "[[1]2,[3]]", "[[1],[23]]"},
    {"IntList2", "[[[1]]]", "[[1]]"},
    {"IntList2", "][[1]]", "[]"},
    {"IntList2", "[[ 1 ]]", "[[1]]"},
    {"IntList2", "[[a]]", "FormatError"},
    {"IntList2", "[[2147483648]]", "OverflowError"},
    {"FloatList2", "", "null"},
    {"FloatList2", "[[0.5,1],[2,-3.25]]", "[[0.5,1],[2,-3.25]]"},
    {"StringList2", "", "null"},
    {"StringList2", "[[]]", "[[]]"},
    {"StringList2", "[[\"a\",\"b\"],[\"c\"]]", "[[\"a\",\"b\"],[\"c\"]]"},
    {"StringList2", "[[\"a\",b]]", "[[\"a\"]]"},
    {"StringList2", "[[b,\"a\"]]", "[[\"a\"]]"},
    {"StringList2", "[[\"x,[]\"]]", "[[\"x,[]\"]]"},
    {"StringList2", "[[\"\"]]", "[[\"\"]]"},
    {"StringList2", "[\"a\",[\"b\"]]", "[[\"ab\"]]"},
    {"IntList3", "", "null"},
    {"IntList3", "[]", "[]"},
    {"IntList3", "[[]]", "[[]]"},
    {"IntList3", "[[[]]]", "[[[]]]"},
    {"IntList3", "[[[1,2],[3]],[[4]]]", "[[[1,2],[3]],[[4]]]"},
    {"IntList3", "[[[1]]", "[[[1]]]"},
    {"IntList3", "[[[1]", "[]"},
    {"IntList3", "[[[1],2]]", "[[[1]]]"},
    {"IntList3", "[[[1,,2]]]", "[[[1,2]]]"},
    {"FloatList3", "[[[1.5],[2]],[[0.25]]]", "[[[1.5],[2]],[[0.25]]]"},
    {"StringList3", "", "null"},
    {"StringList3", "[[[\"a\",b,\"c\"]]]", "[[[\"a\",\"c\"]]]"},
    {"StringList3", "[[[b]]]", "[[[]]]"},
    {"StringList3", "[[[\"a\"],[\"b\"]],[[\"c\"]]]", "[[[\"a\"],[\"b\"]],[[\"c\"]]]"},
};

TEST(CellParsers, CaseTable) {
  // In the nested integer rows empty elements are skipped, so [[1,,2]] gives [[1,2]] where the
  // flat [1,,2] is a FormatError. Text after an inner list carries into the next one: in
  // [[1]2,[3]] the 2 joins the 3 and gives [[1],[23]]. An inner list left open is lost, so [[1,2
  // gives [].
  for (const Case& c : kCases) {
    EXPECT_EQ(RunParser(c.parser, c.cell), c.expected) << c.parser << " of \"" << c.cell << "\"";
  }
}

// Short decimals take a shortcut; it must give the correctly rounded float,
// bit for bit, as the full parse does.
TEST(CellParsers, ShortDecimalsRoundLikeTheFullParse) {
  // Covers both sides of 2^24 = 16777216, up to which a float holds every integer. 16777217 lies
  // midway between two floats and rounds to the even one, 16777216; 33554431 likewise goes up to
  // 33554432.
  const char* mantissas[] = {"0",        "1",        "5",        "12",      "75",
                             "999",      "12345",    "1234567",  "9999999", "16777215",
                             "16777216", "16777217", "33554431", "99999999"};
  int checked = 0;
  for (const char* m : mantissas) {
    std::string digits = m;
    // Moves the decimal point through the digits: 12345 with point 2 gives 12.345, and point 5
    // gives the whole number. Only point 0 uses the zeros prefix, so 75 with 0.000 gives 0.00075.
    for (size_t point = 0; point <= digits.size(); ++point) {
      for (const char* sign : {"", "-", "+"}) {
        for (const char* zeros : {"", "0.", "0.000"}) {
          std::string cell = std::string(sign) + (point == 0 ? zeros : "") + digits.substr(0, point);
          if (point > 0 && point < digits.size())
            cell += "." + digits.substr(point);
          else if (point == 0)
            cell += digits;
          // Point 0 without a prefix would give the bare digits, which the last position already
          // covers.
          if (point == 0 && !*zeros) continue;
          // strtof in the C locale is correctly rounded.
          float expected = std::strtof(cell.c_str(), nullptr);
          float got = ConfigUtility::ParseFloat(cell);
          // Comparing bits tells -0 from 0, which == treats as equal.
          EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << cell << " " << got << " " << expected;
          ++checked;
        }
      }
    }
  }
  // 1.00000000005 has twelve significant digits, more than the cells above, and rounds to exactly
  // 1, since the next float is about 0.00000012 higher.
  for (const char* cell : {"0.1", "0.2", "0.3", "0.7", "3.14159", "2.0000001", "0.0000000001", "1234.5678",
                           "16777.217", "-0", "-0.0", "0.00000000001", "1.00000000005"}) {
    float expected = std::strtof(cell, nullptr);
    float got = ConfigUtility::ParseFloat(cell);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << cell;
    ++checked;
  }
  // The two loops make 718 checks; this floor catches an edit that leaves the sweep nearly empty.
  EXPECT_GT(checked, 300);
}

TEST(CellParsers, ErrorNamesTheCell) {
  try {
    ConfigUtility::ParseInt("12ab");
    FAIL();
  } catch (const ConfigFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("\"12ab\""), std::string::npos) << e.what();
    EXPECT_EQ(e.Section(), -1);
  }
}

// A German locale (decimal comma) is built with localedef into a folder of
// the build tree when the system has none installed.
const char* SetDecimalCommaLocale() {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8"};
  for (const char* n : names) {
    if (const char* set = std::setlocale(LC_ALL, n)) return set;
  }
  std::string dir = std::string(CLIENT_BINARY_DIR) + "/tests/config/locale";
  // Built before the first lookup: the C library remembers a locale it failed to find.
  if (!std::filesystem::exists(dir + "/de_DE.UTF-8")) {
    std::filesystem::create_directories(dir);
    // The slash in the output path makes localedef write a folder there and not add to the
    // system's locales. env -u clears LOCPATH for this command alone.
    std::string cmd = "env -u LOCPATH localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    (void)std::system(cmd.c_str());  // exits 1 on mere warnings, the locale still written
  }
  // glibc looks for locales in LOCPATH, so it has to be set before the next line. It overwrites an
  // earlier value and stays set for the rest of the process.
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8");
}

TEST(CellParsers, NumbersIgnoreTheProcessLocale) {
  if (!SetDecimalCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma";
  // Proves that the C library now reads the comma as the decimal point. Otherwise the checks below
  // could pass without testing anything.
  ASSERT_EQ(std::strtod("1,5", nullptr), 1.5) << "locale not active";
  EXPECT_EQ(ConfigUtility::ParseFloat("1.5"), 1.5f);
  // The parser takes the comma as a group separator and drops it, giving 15, where strtod has just
  // read 1.5.
  EXPECT_EQ(ConfigUtility::ParseFloat("1,5"), 15.0f);
  // Covers the way back to text as well: a float printed under the German rules would show 0,5.
  EXPECT_EQ(RunParser("FloatList2", "[[0.5,2]]"), "[[0.5,2]]");
  // The float tests above need strtof to read a decimal point, which it wouldn't do under the
  // German locale.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
