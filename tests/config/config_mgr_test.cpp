/*
 * Feeds hand-built configuration texts to the static ConfigMgr parser and checks the tables, the
 * overlay index and the errors that come out. The Text, Lines and FullText builders join sections
 * with '#' and end cells in CR LF; Dump turns the parsed tables back into one string that a case
 * can compare. Parsing stores one section after another and stops at the first error, so SetMask
 * shows how far a parse got. The results are static and outlast a test, so the fixture clears them
 * around each one, and loops over cases clear them again between parses.
 */
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "src/config/config_mgr.h"
#include "tests/config/config_text.h"

namespace {

using namespace config_test;

// Without the reset before a test, NullBeforeParse would depend on which test ran earlier in the
// process.
class ConfigMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { ConfigMgr::Reset(); }
  void TearDown() override { ConfigMgr::Reset(); }
};

// Which of the thirteen results are set, as a string of 0/1 in section order.
std::string SetMask() {
  using M = ConfigMgr;
  // The position in this array is the section number, so the masks in the tests read left to right
  // in parse order: "1100000000000" means sections 0 and 1 were stored and section 2 was not.
  const void* p[] = {M::ChargeConfig(),
                     M::GameLevelConfig(),
                     M::SpineAniConfig(),
                     M::SpineFileConfig(),
                     M::SpineClipConfig(),
                     M::SpineBoneConfig(),
                     M::SpineBoneDisplayOverlayConfig(),
                     M::SFAniFileConfig(),
                     M::EffectAniConfig(),
                     M::EditorBaseConfig(),
                     M::GameAssetConfig(),
                     M::AudioFileConfig(),
                     M::AudioConfig()};
  std::string s;
  for (const void* t : p) s += t ? '1' : '0';
  return s;
}

TEST_F(ConfigMgrTest, NullBeforeParse) {
  EXPECT_EQ(SetMask(), "0000000000000");
  // The overlay index is a result of its own that SetMask does not cover, so it is checked
  // separately.
  EXPECT_EQ(ConfigMgr::SpineBoneDisplayOverlayConfigMap(), nullptr);
}

TEST_F(ConfigMgrTest, TwoChargeRows) {
  // The text splits into the cells 1, 5, 2, 6 and a final empty one. At two cells a row that gives
  // {1,5} and {2,6}; the single cell left over does not start a third row.
  ConfigMgr::Parse_Unpacked(Text({{0, "1\r\n5\r\n2\r\n6\r\n"}}));
  const auto* t = ConfigMgr::ChargeConfig();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ConfigName(), "ChargeConfig");
  ASSERT_EQ(t->Data().size(), 2u);
  // Get looks a row up by its first cell, the key, not by its position or its Id.
  EXPECT_EQ(t->Get(1)->Id(), 5);
  EXPECT_EQ(t->Get(2)->Id(), 6);
  EXPECT_EQ(t->Data().begin()->first, 1);
}

TEST_F(ConfigMgrTest, FinalCrLfIsOptional) {
  ConfigMgr::Parse_Unpacked(FullText(true));
  std::string with = Dump();
  EXPECT_EQ(SetMask(), "1111111111111");
  // Dump writes "Name: {" only for a table with at least one row. An empty table prints "Name:"
  // and a line end, so this catches a table that is set but lost its rows.
  for (const char* name :
       {"ChargeConfig", "SpineAniConfig", "SpineFileConfig", "GameAssetConfig", "AudioFileConfig"}) {
    EXPECT_NE(with.find(std::string(name) + ": {"), std::string::npos) << name;
  }
  // Cleared so that the second dump cannot show rows left from the first parse.
  ConfigMgr::Reset();
  ConfigMgr::Parse_Unpacked(FullText(false));
  // Rows that end in an empty cell are the hard case. GameLevelConfig without its last CR LF is "1
  // 3 2" plus the empty piece after the final line end: still four cells, so {2,0} survives.
  EXPECT_EQ(Dump(), with);
  // Every field of the rows, as written.
  EXPECT_EQ(with,
            "ChargeConfig: {1,5} {2,6}\n"
            "GameLevelConfig: {1,3} {2,0}\n"
            "SpineAniConfig: {10,10,idle,idle,walk,attack,die,hurt,magic,s1,s2,,,} "
            "{11,11,stand,stand,run,hit,dead,hurt,,,,,,}\n"
            "SpineFileConfig: {100,100,Spine/Role,warrior,1,true,10,false,true,default} "
            "{101,101,Spine/Role,mage,2,false,11,true,false,skin_a}\n"
            "SpineClipConfig: {1,1,[101,301],100,[\"hat_1\",\"coat_1\"]} {2,2,null,101,null}\n"
            "SpineBoneConfig: {101,101,head} {301,301,body}\n"
            "SpineBoneDisplayOverlayConfig: {1_1,1,1,101,1,[2,3]} {1_2,1,2,301,2,[]}\n"
            "SFAniFileConfig: {1,1,fx_hit,[0,-20]} {2,2,fx_buff,null}\n"
            "EffectAniConfig: {1,1,7,1.5,1.5,true,0.5,false,true} {2,2,8,1,2,false,1,true,false}\n"
            "EditorBaseConfig: {1,1,1,floor_01,map_floor,1,1,0,true} {2,2,3,monster_01,,2,2,40,false}\n"
            "GameAssetConfig: {1,1,icon_gold,[\"badge\"],[[10,10]]} {2,2,icon_gem,null,null}\n"
            "AudioFileConfig: {1,1,1,1,0.8} {2,2,2,2,1}\n"
            "AudioConfig: 1,2,3,4,5,6,7,8\n");
  // This table is keyed by the enum instead of a plain int; Head selects the row whose key cell is
  // 101.
  EXPECT_EQ(ConfigMgr::SpineBoneConfig()->Get(SpineBoneType::Head)->Name(), "head");
}

// Text and list fields point into what the tables keep, not into the
// caller's text: a string element joined from two quoted pieces included.
TEST_F(ConfigMgrTest, RowsOutliveTheTextTheyWereParsedFrom) {
  // The text lives on the heap so that the test can destroy it while the tables stay. The element
  // "ab""cd" becomes abcd, which appears nowhere in the source as one run of characters, so it
  // needs storage of its own.
  auto text = std::make_unique<std::string>(Text({{4, "1\r\n1\r\n[101]\r\n100\r\n[\"ab\"\"cd\",\"x\"]\r\n"},
                                                  {10, "1\r\n1\r\nicon\r\n[\"b\"]\r\n[[1.5,2],[3]]\r\n"}}));
  ConfigMgr::Parse_Unpacked(*text);
  std::string want = Dump();
  // Overwritten before it is freed, because freed memory may keep its old bytes for a while. A
  // field still pointing into the text would now show '#' characters.
  std::fill(text->begin(), text->end(), '#');
  text.reset();
  EXPECT_EQ(Dump(), want);
  // Comparing two dumps proves only that nothing changed; these searches prove that the first dump
  // was right.
  EXPECT_NE(want.find("SpineClipConfig: {1,1,[101],100,[\"abcd\",\"x\"]}"), std::string::npos) << want;
  EXPECT_NE(want.find("GameAssetConfig: {1,1,icon,[\"b\"],[[1.5,2],[3]]}"), std::string::npos) << want;
}

TEST_F(ConfigMgrTest, SectionAndRecordBounds) {
  struct Case {
    const char* name;
    std::map<int, std::string> sections;
    // The line end is part of the match, so an unexpected extra row at the end of the table's line
    // makes the search fail.
    std::string expected_line;  // the table's line of the dump
  };
  // Cells are the pieces between CR LF pairs, so a text ending in CR LF has one more, empty cell.
  // One leftover cell is ignored, but leftovers that fill a record become a row. In the three-cell
  // bone table, "1", "2" and the final empty cell make {1,2,}; in the two-cell charge table, one
  // blank line yields two empty cells and thus {0,0}.
  const Case cases[] = {
      {"empty section gives an empty table", {}, "SpineFileConfig:\n"},
      {"repeated key keeps its place, takes the later row",
       {{0, "1\r\n5\r\n2\r\n6\r\n1\r\n7\r\n"}},
       "ChargeConfig: {1,7} {2,6}\n"},
      {"empty line after a two-cell table adds key 0",
       {{0, "1\r\n5\r\n\r\n"}},
       "ChargeConfig: {1,5} {0,0}\n"},
      {"empty and written 0 are the same int", {{1, "\r\n0\r\n0\r\n\r\n"}}, "GameLevelConfig: {0,0}\n"},
      {"one stray cell after the last record is ignored",
       {{5, "101\r\n101\r\nhead\r\nstray"}},
       "SpineBoneConfig: {101,101,head}\n"},
      {"two stray lines and the final empty cell fill a record",
       {{5, "101\r\n101\r\nhead\r\n1\r\n2\r\n"}},
       "SpineBoneConfig: {101,101,head} {1,2,}\n"},
      {"a lone LF or CR stays inside the cell",
       {{5, "101\r\n101\r\nhe\nad\r\r\n"}},
       "SpineBoneConfig: {101,101,he\nad\r}\n"},
      {"an empty first cell is key 0",
       {{7, "\r\n1\r\nfx\r\n[1,2]\r\n"}},
       "SFAniFileConfig: {0,1,fx,[1,2]}\n"},
  };
  for (const Case& c : cases) {
    // Each case names one table's line, and a stale table from the case before could satisfy it.
    ConfigMgr::Reset();
    ConfigMgr::Parse_Unpacked(Text(c.sections));
    EXPECT_NE(Dump().find(c.expected_line), std::string::npos) << c.name << "\n" << Dump();
  }
}

TEST_F(ConfigMgrTest, OverlayIndexKeepsTheLastRowOfAPair) {
  // The cells are UniqueKey, MainKey1, MainKey2, bone, job and overlays. Rows "a" and "c" both
  // name the pair (1, 2), and "a" comes back later with the pair (4, 4).
  ConfigMgr::Parse_Unpacked(Text({{6, Lines({{"a", "1", "2", "101", "1", "[1]"},
                                             {"b", "1", "3", "102", "2", ""},
                                             {"c", "1", "2", "103", "3", "[3]"},
                                             {"a", "4", "4", "104", "4", "[4]"}})}}));
  const auto* t = ConfigMgr::SpineBoneDisplayOverlayConfig();
  ASSERT_EQ(t->Data().size(), 3u);  // "a" replaced in place: a, b, c
  EXPECT_EQ(t->Data().begin()->second.MainKey1(), 4);
  const auto* m = ConfigMgr::SpineBoneDisplayOverlayConfigMap();
  ASSERT_NE(m, nullptr);
  // The outer level is keyed by MainKey1 and the inner one by MainKey2. The rows that remain use 1
  // and 4 as first keys.
  EXPECT_EQ(m->size(), 2u);
  EXPECT_EQ(m->at(1).at(2)->UniqueKey(), "c");
  EXPECT_EQ(m->at(1).at(3)->UniqueKey(), "b");
  EXPECT_EQ(m->at(1).size(), 2u);  // the old "a" row (1, 2) is gone with its key
  EXPECT_EQ(m->at(4).at(4)->Job(), RoleJobType::Pet);
  // The same address, not just equal fields: the index points at the table's own rows, so it is
  // valid only as long as the table is.
  EXPECT_EQ(m->at(1).at(2), t->Get("c"));
}

TEST_F(ConfigMgrTest, SectionCount) {
  // A fourteenth section is ignored.
  ConfigMgr::Parse_Unpacked(Text({{13, "anything#at all"}}, 14) + "#more");
  EXPECT_EQ(SetMask(), "1111111111111");

  // Twelve sections: the twelve tables are set, then the index error.
  ConfigMgr::Reset();
  // Caught by hand rather than with EXPECT_THROW because the section number in the error is
  // checked too.
  try {
    ConfigMgr::Parse_Unpacked(Text({{0, "1\r\n5\r\n"}}, 12));
    FAIL() << "no error";
  } catch (const ConfigMissingSectionError& e) {
    // Sections count from 0, so with twelve present the first one missing is 12.
    EXPECT_EQ(e.Section(), 12);
  }
  EXPECT_EQ(SetMask(), "1111111111110");
  // A failed parse does not roll back: tables stored before the error stay readable.
  EXPECT_EQ(ConfigMgr::ChargeConfig()->Get(1)->Id(), 5);

  ConfigMgr::Reset();
  EXPECT_THROW(ConfigMgr::Parse_Unpacked(Text({}, 5)), ConfigIndexError);
  EXPECT_EQ(SetMask(), "1111100000000");
}

// The reported cell of a short record is the first one that is not there. The bone text with a
// stray line has cells 101, 101, head, stray and an empty one; two left over are too many to
// ignore and too few for a record, so the error names cell 5.
TEST_F(ConfigMgrTest, Failures) {
  struct Case {
    const char* name;
    std::string text;
    std::string kind;
    int section;
    // Counted from 0 across the whole section, not within a record: in the cells 1, 5, 2, six the
    // bad one is 3.
    int64_t cell;
    // The failing section's own bit is 0 even when earlier records in it were good, since a table
    // is stored only once it is complete.
    std::string mask;  // results set after the failure
  };
  // Each of the seven cells ends in CR LF, which would give an empty eighth cell and a valid
  // record. The case below cuts the last two characters off to get exactly seven.
  auto audio7 = Lines({{"1", "2", "3", "4", "5", "6", "7"}});
  // In the LF case a whole section is one cell, because only CR LF separates cells. One leftover
  // cell is ignored, so the tables come out empty, while the audio record finds one cell of its
  // eight and reports cell 1 as missing.
  const Case cases[] = {
      {"empty line after a record of section 2",
       Text({{2, Lines({{"1", "1", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}}) + "\r\n"}}),
       "PartialRecord", 2, 16, "1100000000000"},
      {"one stray line (and the final empty cell)", Text({{5, "101\r\n101\r\nhead\r\nstray\r\n"}}),
       "PartialRecord", 5, 5, "1111100000000"},
      {"bad int cell", Text({{3, Lines({{"100", "100", "p", "f", "x1", "true", "1", "true", "true", ""}})}}),
       "Format", 3, 4, "1110000000000"},
      {"bad bool cell", Text({{8, Lines({{"1", "1", "1", "1", "1", "yes", "1", "true", "true"}})}}), "Format",
       8, 5, "1111111100000"},
      {"bad float cell", Text({{11, Lines({{"1", "1", "1", "1", "loud"}})}}), "Format", 11, 4,
       "1111111111100"},
      {"bad list element", Text({{4, Lines({{"1", "1", "[1,,2]", "1", ""}})}}), "Format", 4, 2,
       "1111000000000"},
      {"overflowing key", Text({{0, "2147483648\r\n1\r\n"}}), "Overflow", 0, 0, "0000000000000"},
      {"bad second record", Text({{0, "1\r\n5\r\n2\r\nsix\r\n"}}), "Format", 0, 3, "0000000000000"},
      {"seven audio cells", Text({{12, audio7.substr(0, audio7.size() - 2)}}), "AudioCells", 12, 7,
       "1111111111110"},
      {"bad audio cell", Text({{12, Lines({{"1", "2", "3", "x", "5", "6", "7", "8"}})}}), "Format", 12, 3,
       "1111111111110"},
      {"LF line ends: every table empty, then the audio error",
       "1\n5\n#1\n2\n###########1\n2\n3\n4\n5\n6\n7\n8\n", "AudioCells", 12, 1, "1111111111110"},
  };
  for (const Case& c : cases) {
    // Done at the top of the loop, so the last case's tables are still there for the check after
    // it. The LF case therefore has to stay last.
    ConfigMgr::Reset();
    // These starting values match no case, so a parse that raises nothing fails the comparisons
    // below.
    std::string kind = "none";
    int section = -1;
    int64_t cell = -1;
    try {
      ConfigMgr::Parse_Unpacked(c.text);
    } catch (const ConfigPartialRecordError& e) {
      kind = "PartialRecord", section = e.Section(), cell = e.Cell();
    } catch (const ConfigAudioCellsError& e) {
      kind = "AudioCells", section = e.Section(), cell = e.Cell();
    } catch (const ConfigFormatError& e) {
      kind = "Format", section = e.Section(), cell = e.Cell();
    } catch (const ConfigOverflowError& e) {
      kind = "Overflow", section = e.Section(), cell = e.Cell();
    }
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(section, c.section) << c.name;
    EXPECT_EQ(cell, c.cell) << c.name;
    EXPECT_EQ(SetMask(), c.mask) << c.name;
  }
  // The LF-only text leaves its tables empty, not null.
  EXPECT_TRUE(ConfigMgr::ChargeConfig()->Data().empty());
}

// Plain digits and the bare words are read by a shortcut; every other
// spelling must still follow the full cell rules.
TEST_F(ConfigMgrTest, CellSpellingsInRecords) {
  // The keys are read as 7, 8, 1234567890, 9 and 10: leading zeros, a leading space and a trailing
  // tab do not change the number. 2147483647 is the largest int32 and must pass, where one more is
  // an overflow.
  ConfigMgr::Parse_Unpacked(
      Text({{0, Lines({{"007", "+5"}, {" 8", "-3"}, {"1234567890", "2147483647"}, {"9\t", "0"}, {"10", ""}})},
            {8, Lines({{"1", "1", "7", "1.5", " 2.5e0 ", "TRUE", "-0.25", " false", "True"},
                       {"2", "2", "7", "16777217", "0.1", "true", "1,000.5", "false", "fAlSe"}})}}));
  const auto* c = ConfigMgr::ChargeConfig();
  // Five rows show that no two spellings fell together on one key.
  ASSERT_EQ(c->Data().size(), 5u);
  EXPECT_EQ(c->Get(7)->Id(), 5);
  EXPECT_EQ(c->Get(8)->Id(), -3);
  EXPECT_EQ(c->Get(1234567890)->Id(), 2147483647);
  EXPECT_EQ(c->Get(9)->Id(), 0);
  EXPECT_EQ(c->Get(10)->Id(), 0);
  const auto* e = ConfigMgr::EffectAniConfig()->Get(1);
  EXPECT_EQ(e->SizeY(), 2.5f);
  EXPECT_TRUE(e->IsTop());
  EXPECT_EQ(e->Speed(), -0.25f);
  EXPECT_FALSE(e->Loop());
  EXPECT_TRUE(e->VerticalFlipEnabled());
  const auto* e2 = ConfigMgr::EffectAniConfig()->Get(2);
  // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218; the tie goes to the
  // even one.
  EXPECT_EQ(e2->SizeX(), 16777216.0f);  // nearest float
  EXPECT_EQ(e2->SizeY(), 0.1f);
  // The comma in "1,000.5" is accepted as a group separator.
  EXPECT_EQ(e2->Speed(), 1000.5f);
  EXPECT_FALSE(e2->VerticalFlipEnabled());
}

TEST_F(ConfigMgrTest, AudioSection) {
  // Seven cells and a final CR LF make eight: the last one empty, so 0.
  ConfigMgr::Parse_Unpacked(Text({{12, Lines({{"1", "2", "3", "4", "5", "6", "7"}})}}));
  ASSERT_NE(ConfigMgr::AudioConfig(), nullptr);
  EXPECT_EQ(ConfigMgr::AudioConfig()->ConfigName(), "AudioConfig");
  EXPECT_EQ(ConfigMgr::AudioConfig()->Portal(), 4);
  EXPECT_EQ(ConfigMgr::AudioConfig()->Fail(), 0);
  // Further cells are ignored, whatever they hold.
  ConfigMgr::Parse_Unpacked(Text({{12, Lines({{"9", "2", "3", "4", "5", "6", "7", "8", "junk", "x"}})}}));
  // No reset lies between the two parses, so the change from 1 to 9 also shows that a new parse
  // replaces the old record.
  EXPECT_EQ(ConfigMgr::AudioConfig()->Opening(), 9);
  EXPECT_EQ(ConfigMgr::AudioConfig()->Fail(), 8);
}

TEST_F(ConfigMgrTest, MissingTextAndByteOrderMark) {
  // Absent text is an error of its own, raised before a table is stored, unlike an empty section,
  // which gives an empty table.
  EXPECT_THROW(ConfigMgr::Parse_Unpacked(std::nullopt), ConfigMissingTextError);
  EXPECT_EQ(SetMask(), "0000000000000");
  ConfigMgr::Parse_Unpacked("\xEF\xBB\xBF" + Text({{0, "1\r\n5\r\n"}}));
  EXPECT_EQ(ConfigMgr::ChargeConfig()->Get(1)->Id(), 5);
  // Only one leading mark is skipped; a second one is cell text.
  ConfigMgr::Reset();
  // The second mark becomes part of the first key cell, which is then not a number.
  EXPECT_THROW(ConfigMgr::Parse_Unpacked("\xEF\xBB\xBF\xEF\xBB\xBF" + Text({{0, "1\r\n5\r\n"}})),
               ConfigFormatError);
}

TEST_F(ConfigMgrTest, DecodedAssetRoundTrip) {
  // The asset holds the text in Base64, so this follows the path of a real asset: encode, decode,
  // parse.
  std::string asset = ConfigUtility::EncodeBase64(FullText(true));
  ConfigMgr::Parse_Unpacked(ConfigUtility::DecodeBase64(asset));
  EXPECT_EQ(SetMask(), "1111111111111");
  EXPECT_EQ(ConfigMgr::AudioFileConfig()->Get(1)->DefaultVolume(), 0.8f);
}

}  // namespace
