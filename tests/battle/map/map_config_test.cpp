/*
 * Checks the path of a map from JSON text to one record per grid cell, and the cloning and
 * comparing of cell records. Text or a parsed document is read into a MapConfig, which Unpack
 * expands into a new map, and most results are compared through the Floor value of each cell. Bad
 * input may fail at two stages: reading throws MapFormatError with the path of the value, while
 * unpacking and cloning throw MapDataError. Fixture files are read from the source tree, and the
 * tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "src/battle/map/map_config.h"
#include "src/battle/map/map_json.h"
#include "src/battle/map/map_utility.h"

using namespace GameConfig;

namespace {

// Binary mode keeps the bytes as stored, including a byte order mark and line ends. A file that
// can't be opened fails the test with its path, but the call still returns, with empty text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Fixture(const std::string& name) {
  return ReadFile(std::string(CLIENT_SOURCE_DIR) + "/tests/battle/map/fixtures/" + name);
}

// For fixtures that hold several maps under names, which the tests pick with at(). ordered_json
// keeps members in file order instead of sorting them.
nlohmann::ordered_json FixtureDoc(const std::string& name) {
  return nlohmann::ordered_json::parse(Fixture(name));
}

// Uses the default cell limit; tests of the limit itself call the utility with their own number.
Ref<MapConfig> Unpack(const Ref<MapConfig>& map) {
  return MapUtility::UnpackMapConfigIntoNew(*map, MapUtility::kDefaultMaxCells);
}

// Gives -1 for a cell without a Floor entry, so an expected -1 in the tables below means that no
// record reached the cell.
int32_t Floor(const CellConfig& c) {
  const int32_t* v = c.Content->Find(EditorCellType::Floor);
  return v ? *v : -1;
}

/* UNPACKING */

TEST(MapUnpackTest, PackedListIsTakenRecordByRecord) {
  auto src = ReadMapConfig(Fixture("packed_3x2.json"));
  auto map = Unpack(src);
  // Six records for 3 x 2 cells make a packed list: record i becomes cell i, and index lists play
  // no part.
  ASSERT_EQ(map->CellList->size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const auto& cell = (*map->CellList)[i];
    EXPECT_EQ(Floor(*cell), 100 + i);
    EXPECT_NE(cell, (*src->CellList)[i]);  // a copy, not the same object
    // Index lists say where a source record applies. An unpacked cell is known by its place in the
    // list, so its copy carries none.
    EXPECT_TRUE(cell->CellIndexs->empty());
  }
  EXPECT_EQ(map->Name, "fixture");
  EXPECT_EQ(map->Origin, (engine::Vector2{1.5f, -2.0f}));
  EXPECT_EQ(map->Angle, 45.0f);
  EXPECT_EQ(map->RotationEuler, -30.0f);
  EXPECT_EQ(map->CellSize, 1.25f);
  EXPECT_EQ(src->CellList->size(), 6u);  // source untouched
}

TEST(MapUnpackTest, IndicesAndRanges) {
  auto src = ReadMapConfig(Fixture("ranges_3x2.json"));
  auto map = Unpack(src);
  ASSERT_EQ(map->CellList->size(), 6u);
  const auto& cells = *map->CellList;
  // 0, 1 from the first record (index 99 ignored), 2, 3 from the range [1, 3]
  // of the second ([4, 2] names nothing), 4, 5 defaults.
  int want[] = {10, 10, 20, 20, -1, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Floor(*cells[i]), want[i]) << i;
  EXPECT_EQ(cells[0]->PassType, EditorCellPassType::None);
  EXPECT_EQ(cells[4]->PassType, EditorCellPassType::Walkable);
  EXPECT_TRUE(cells[4]->Content->Empty());
  EXPECT_EQ(cells[4]->Portal, nullptr);
  // Default cells are separate objects too, so changing one empty cell can't change another.
  EXPECT_NE(cells[4], cells[5]);
  EXPECT_NE(cells[2], cells[3]);  // each cell has a record of its own
  ASSERT_NE(cells[2]->Portal, nullptr);
  EXPECT_EQ(cells[2]->Portal->MoveLevelID, 9);
  EXPECT_EQ(cells[3]->Bubble->ID, 8);
  EXPECT_EQ(cells[2]->TriggerList->size(), 2u);
  // Find returns a pointer to the stored reference, so one dereference gives the reference and the
  // arrow then reaches the CellOffset.
  EXPECT_EQ((*cells[2]->ContentOffset->Find(EditorCellType::Floor))->Scale, (engine::Vector2{2, 3}));

  // The map-wide trigger list is shared with the source.
  EXPECT_EQ(map->GlobalTriggerList, src->GlobalTriggerList);
  // Added through the source after unpacking, yet the unpacked map's list grows from one entry to
  // two, as both hold the same list.
  src->GlobalTriggerList->push_back(std::make_shared<TriggerConfig>());
  EXPECT_EQ(map->GlobalTriggerList->size(), 2u);
}

TEST(MapUnpackTest, HostileSizesAndRanges) {
  auto doc = FixtureDoc("hostile.json");
  auto read = [&](const char* name) { return MapConfigFromJson(doc.at(name)); };

  EXPECT_THROW(Unpack(read("huge size")), MapDataError);
  EXPECT_THROW(Unpack(read("negative size")), MapDataError);
  EXPECT_THROW(Unpack(read("short range")), MapDataError);
  // A cell limit set lower than the map.
  EXPECT_THROW(MapUtility::UnpackMapConfigIntoNew(*read("full int range"), 5), MapDataError);

  // A range far wider than the map is cut to the cells that exist, so all six get the record's
  // floor 5 and nothing is written outside the list.
  auto full = Unpack(read("full int range"));
  ASSERT_EQ(full->CellList->size(), 6u);
  for (const auto& c : *full->CellList) EXPECT_EQ(Floor(*c), 5);

  auto many = Unpack(read("many overlapping ranges"));
  ASSERT_EQ(many->CellList->size(), 64u * 64u);
  // ASSERT stops at the first wrong cell; EXPECT could print up to 4096 failures.
  for (const auto& c : *many->CellList) ASSERT_EQ(Floor(*c), 0);  // the first record wins
}

TEST(MapUnpackTest, FirstRecordNamingACellWins) {
  MapConfig src;
  src.SizeX = 4;
  src.SizeY = 1;
  auto rec = [](int floor) {
    auto c = std::make_shared<CellConfig>();
    c->Content->Set(EditorCellType::Floor, floor);
    return c;
  };
  auto a = rec(1), b = rec(2), c = rec(3);
  a->CellIndexRanges->push_back(std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{2, 2}));
  b->CellIndexs->assign({0, 2});
  b->CellIndexRanges = nullptr;  // null ranges count as none
  // Only the first two numbers count as the range. It is cut to cells 0 and 1, and the 99 names
  // nothing.
  c->CellIndexRanges->push_back(std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{-7, 1, 99}));
  *src.CellList = {a, b, c};
  auto map = MapUtility::UnpackMapConfigIntoNew(src, 100);
  // Cell 2 goes to a, through the range [2, 2], which includes both ends. b then gets cell 0 but
  // not 2, which is taken. c finds 0 taken and gets 1. Nobody names cell 3, so it stays a default.
  int want[] = {2, 3, 1, -1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Floor(*(*map->CellList)[i]), want[i]) << i;
}

/* READING */

TEST(MapReadTest, ByteOrderMarkCaseAndUnknownMembers) {
  auto map = ReadMapConfig(Fixture("bom_case_extra.json"));
  EXPECT_EQ(map->CellSize, 1.25f);
  EXPECT_EQ(map->SizeX, 2);
  EXPECT_EQ(map->Origin, (engine::Vector2{3, 4}));
  // Reading keeps the list as it is stored, here one record; filling the grid is left to
  // unpacking.
  ASSERT_EQ(map->CellList->size(), 1u);
  const auto& cell = *(*map->CellList)[0];
  // Table keys keep the file's order.
  std::vector<std::pair<EditorCellType, int32_t>> content(cell.Content->begin(), cell.Content->end());
  std::vector<std::pair<EditorCellType, int32_t>> want = {
      {EditorCellType::Carpet, 3}, {EditorCellType::Floor, 1}, {static_cast<EditorCellType>(10), 4}};
  EXPECT_EQ(content, want);
  // The copy has to keep the key order as well as the entries, hence the check on its first key.
  auto clone = cell.Clone();
  EXPECT_EQ(*clone->Content, *cell.Content);
  EXPECT_EQ(clone->Content->begin()->first, EditorCellType::Carpet);
  // A present vector starts from zero; an absent one keeps the record default.
  const auto& offset = *cell.ContentOffset->Find(EditorCellType::Mist);
  EXPECT_EQ(offset->Offset, (engine::Vector2{0.1f, 0.2f}));
  EXPECT_EQ(offset->Scale, (engine::Vector2{1, 1}));
}

// Returns the message of a failed read, or an empty string when the read succeeds, which then
// fails the caller's comparison. Other exception types pass through and fail the test.
std::string ReadError(const nlohmann::ordered_json& doc) {
  try {
    MapConfigFromJson(doc);
  } catch (const MapFormatError& e) {
    return e.what();
  }
  return "";
}

TEST(MapReadTest, NullMembers) {
  auto doc = FixtureDoc("null_members.json");
  // The stage at which a null shows: the read throws, the read succeeds but unpacking throws, or
  // both succeed and give all six cells.
  enum Outcome { kReadFails, kUnpackFails, kLoads };
  // Each row names a whole map in the fixture with that one member null. Numbers, vectors and
  // enums can't hold null, so they fail in the read. Members held by reference, and Name, accept
  // it, and fail later only where unpacking needs the object: a null Portal loads, a null Content
  // does not.
  struct Case {
    const char* group;
    const char* member;
    Outcome outcome;
  } cases[] = {
      {"Map", "Name", kLoads},
      {"Map", "Origin", kReadFails},
      {"Map", "Angle", kReadFails},
      {"Map", "RotationEuler", kReadFails},
      {"Map", "CellSize", kReadFails},
      {"Map", "SizeX", kReadFails},
      {"Map", "SizeY", kReadFails},
      {"Map", "GlobalTriggerList", kLoads},
      {"Map", "CellList", kUnpackFails},
      {"Cell", "CellIndexs", kUnpackFails},
      {"Cell", "CellIndexRanges", kLoads},
      {"Cell", "Content", kUnpackFails},
      {"Cell", "ContentFlip", kUnpackFails},
      {"Cell", "ContentOffset", kUnpackFails},
      {"Cell", "TriggerList", kLoads},
      {"Cell", "Portal", kLoads},
      {"Cell", "Bubble", kLoads},
      {"Cell", "PassType", kReadFails},
      {"Nested", "CellList[0]", kUnpackFails},
      {"Nested", "CellIndexs[0]", kReadFails},
      {"Nested", "CellIndexRanges[0]", kUnpackFails},
      {"Nested", "Content.1", kReadFails},
      {"Nested", "ContentOffset.1", kLoads},
      {"Nested", "ContentOffset.1.Offset", kReadFails},
      {"Nested", "TriggerList[0]", kUnpackFails},
      {"Nested", "Portal.Type", kReadFails},
      {"Nested", "Origin.x", kReadFails},
  };
  size_t covered = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + c.member);
    const auto& m = doc.at(c.group).at(c.member);
    if (c.outcome == kReadFails) {
      // A successful read gives an empty message, in which "null" is not found, so this also fails
      // when no error was thrown.
      EXPECT_NE(ReadError(m).find("null"), std::string::npos) << ReadError(m);
    } else {
      auto map = MapConfigFromJson(m);
      if (c.outcome == kUnpackFails) {
        EXPECT_THROW(Unpack(map), MapDataError);
      } else {
        EXPECT_EQ(Unpack(map)->CellList->size(), 6u);
      }
    }
    // Nested rows reach below the direct members of a map or cell, so they stay out of the count
    // compared with the fixture.
    if (std::string(c.group) != "Nested") ++covered;
  }
  // 9 map members and 9 cell members make 18. A member added to the fixture without a row here
  // makes the counts differ.
  EXPECT_EQ(covered, doc.at("Map").size() + doc.at("Cell").size());  // every member listed

  // What the loaded ones hold.
  EXPECT_FALSE(MapConfigFromJson(doc["Map"]["Name"])->Name.has_value());
  auto no_global = MapConfigFromJson(doc["Map"]["GlobalTriggerList"]);
  EXPECT_EQ(Unpack(no_global)->GlobalTriggerList, nullptr);
  // Returns the reference by value, which keeps the cell alive after the temporary unpacked map is
  // gone.
  auto cell0 = [&](const char* group, const char* member) {
    return (*Unpack(MapConfigFromJson(doc[group][member]))->CellList)[0];
  };
  EXPECT_EQ(cell0("Cell", "Portal")->Portal, nullptr);
  EXPECT_NE(cell0("Cell", "Bubble")->Portal, nullptr);
  EXPECT_EQ(cell0("Cell", "Bubble")->Bubble, nullptr);
  // Null is not treated alike everywhere: a null trigger list becomes an empty one in the unpacked
  // cell, while a null Portal or Bubble stays null.
  EXPECT_TRUE(cell0("Cell", "TriggerList")->TriggerList->empty());
  auto offset_null = cell0("Nested", "ContentOffset.1");
  // The key must survive with a null value, so its presence is checked before the value is read.
  ASSERT_TRUE(offset_null->ContentOffset->ContainsKey(EditorCellType::Floor));
  EXPECT_EQ(*offset_null->ContentOffset->Find(EditorCellType::Floor), nullptr);
  // A packed list ignores a null index list.
  auto packed = MapConfigFromJson(doc["Cell"]["CellIndexs"]);
  // Shrinking the map to one cell makes its list packed. At its stored size the same document
  // fails in the table above, because there the indices are needed.
  packed->SizeX = 1;
  packed->SizeY = 1;
  EXPECT_EQ(Unpack(packed)->CellList->size(), 1u);
}

TEST(MapReadTest, BadValuesFailWithTheirPath) {
  auto doc = FixtureDoc("bad_values.json");
  // Messages are compared whole, path included. The sizes are tested before narrowing: 4294967296
  // is 2^32 and would wrap to 0, and -2147483649 is one below the smallest int32. An integer too
  // big for uint64 is parsed as a floating-point number, so its message speaks of a wrong type and
  // not of a range.
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"SizeX above int32", "map file: SizeX: integer 4294967296 outside the 32-bit range"},
      {"SizeY below int32", "map file: SizeY: integer -2147483649 outside the 32-bit range"},
      {"index above int32",
       "map file: CellList[0].CellIndexs[1]: integer 2147483648 outside the 32-bit range"},
      {"content above uint64", "map file: CellList[0].Content.1: expected an integer, got number"},
      {"float above float range", "map file: CellSize: number outside the float range"},
      {"fractional int", "map file: SizeX: expected an integer, got number"},
      {"string int", "map file: SizeX: expected an integer, got string"},
      {"table key not a number",
       "map file: CellList[0].Content.Floor: table key \"Floor\" is not a 32-bit decimal integer"},
      {"table key above int32",
       "map file: CellList[0].Content.4294967296: table key \"4294967296\" is not a 32-bit "
       "decimal integer"},
      {"list not an array", "map file: CellList: expected an array, got object"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadError(doc.at(c.name)), c.message) << c.name;
  // Holds the fixture and the table to the same number of entries, so a new bad value can't be
  // left untested.
  EXPECT_EQ(doc.size(), std::size(cases));

  EXPECT_THROW(ReadMapConfig("{\"SizeX\": 1"), MapFormatError);
  EXPECT_THROW(ReadMapConfig("[1, 2]"), MapFormatError);
  EXPECT_THROW(ReadMapConfig("null"), MapFormatError);
  EXPECT_THROW(ReadMapConfig(""), MapFormatError);
  // An empty object is a valid map: absent members keep the defaults of the record, here an empty
  // cell list.
  EXPECT_EQ(ReadMapConfig("{}")->CellList->size(), 0u);
}

TEST(MapReadTest, LargeAndDuplicateTables) {
  // Many members must not cost a search per member; a repeated key keeps its
  // first place and takes the last value.
  std::string content = "{\"5\": 1";
  // Key 20000 - k gets value k, so the keys run down from 20000 to 1. Key 5 comes up three times,
  // with 1, 19995 and 99, which leaves 20000 distinct keys with 5 in front.
  for (int k = 0; k < 20000; ++k) content += ",\"" + std::to_string(20000 - k) + "\": " + std::to_string(k);
  content += ",\"5\": 99}";
  auto map = ReadMapConfig(
      "{\"SizeX\": 1, \"SizeY\": 1, \"sizex\": 2, \"CellList\": [{\"Content\": " + content + "}]}");
  EXPECT_EQ(map->SizeX, 2);  // the later of two members differing in case
  const auto& dict = *(*map->CellList)[0]->Content;
  ASSERT_EQ(dict.Count(), 20000u);
  EXPECT_EQ(dict.begin()->first, static_cast<EditorCellType>(5));
  EXPECT_EQ(dict.begin()->second, 99);
  EXPECT_EQ(*dict.Find(static_cast<EditorCellType>(20000)), 0);
  auto clone = (*map->CellList)[0]->Clone();
  EXPECT_TRUE(clone->DataEqual(*(*map->CellList)[0]));
  // Key 6 was added right after 7, so finding it again, with value 20000 - 6 = 19994, shows that
  // lookup still works for entries behind a removed one.
  clone->Content->Remove(static_cast<EditorCellType>(7));
  EXPECT_FALSE(clone->Content->ContainsKey(static_cast<EditorCellType>(7)));
  EXPECT_EQ(*clone->Content->Find(static_cast<EditorCellType>(6)), 19994);
}

TEST(MapReadTest, DeeplyNestedUnknownMember) {
  // Skipped members may nest deeply; neither reading nor later members may
  // walk them recursively.
  const int depth = 200000;
  // SizeX sits between two skipped members, so the read must both get past the first and cope with
  // one at the end.
  std::string text = "{\"Editor\": " + std::string(depth, '[') + std::string(depth, ']') +
                     ", \"SizeX\": 3, \"Deep\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
  EXPECT_EQ(ReadMapConfig(text)->SizeX, 3);
  // Under a known member the same nesting is an error: CellList holds records, not arrays. It must
  // end in the exception, not in a stack overflow.
  EXPECT_THROW(ReadMapConfig("{\"CellList\": " + std::string(depth, '[') + std::string(depth, ']') + "}"),
               MapFormatError);
}

TEST(MapReadTest, MapCollection) {
  // The member name differs in case from MapCollection and still matches, and the unknown "x" is
  // ignored. "b" stays ahead of "a" because keys keep file order.
  auto col = ReadMapCollectionConfig(R"({"mapcollection": {"b": {"SizeX": 2}, "a": {"Name": "A"}}, "x": 1})");
  ASSERT_EQ(col->MapCollection->Count(), 2u);
  EXPECT_EQ(col->MapCollection->begin()->first, "b");
  EXPECT_EQ((*col->MapCollection->Find("b"))->SizeX, 2);
  // An explicit null is kept as null and not turned into an empty table, so users of the
  // collection have to check for it.
  EXPECT_EQ(ReadMapCollectionConfig("{\"MapCollection\": null}")->MapCollection, nullptr);
}

/* RECORDS */

Ref<CellConfig> RichCell() {
  auto c = std::make_shared<CellConfig>();
  c->CellIndexs->assign({1, 2});
  c->Content->Set(EditorCellType::Floor, 3);
  c->ContentFlip->Set(EditorCellType::Floor, true);
  auto off = std::make_shared<CellOffset>();
  off->Offset = {0.2f, 0.3f};
  c->ContentOffset->Set(EditorCellType::Floor, off);
  c->TriggerList->push_back(std::make_shared<TriggerConfig>(TriggerConfig{1, 2, true}));
  c->TriggerList->push_back(std::make_shared<TriggerConfig>(TriggerConfig{3, 4, false}));
  c->Portal = std::make_shared<PortalConfig>(PortalConfig{1, 2, 3});
  c->Bubble = std::make_shared<BubbleConfig>(BubbleConfig{4, 5});
  c->PassType = EditorCellPassType::None;
  return c;
}

TEST(CellConfigTest, CloneSharesNothing) {
  auto src = RichCell();
  auto clone = src->Clone();
  // The clone counts as equal although its index lists are empty and the source's are not:
  // DataEqual leaves indices out.
  EXPECT_TRUE(clone->DataEqual(*src));
  EXPECT_TRUE(clone->CellIndexs->empty());
  EXPECT_TRUE(clone->CellIndexRanges->empty());
  EXPECT_NE(clone->Portal, src->Portal);
  EXPECT_NE(clone->Bubble, src->Bubble);
  EXPECT_NE(clone->TriggerList, src->TriggerList);
  EXPECT_NE((*clone->TriggerList)[0], (*src->TriggerList)[0]);
  (*clone->ContentOffset->Find(EditorCellType::Floor))->Offset.x = 9;
  // Together with the offset edit above and the trigger edit below, this changes the clone in
  // three nested places. The source must keep 0.2, 3 and 3, which a shallow copy would not.
  clone->Content->Set(EditorCellType::Floor, 8);
  (*clone->TriggerList)[1]->ID = 99;
  EXPECT_EQ((*src->ContentOffset->Find(EditorCellType::Floor))->Offset.x, 0.2f);
  EXPECT_EQ(*src->Content->Find(EditorCellType::Floor), 3);
  EXPECT_EQ((*src->TriggerList)[1]->ID, 3);

  auto bare = std::make_shared<CellConfig>();
  bare->TriggerList = nullptr;  // null triggers clone as an empty list
  EXPECT_TRUE(bare->Clone()->TriggerList->empty());
  bare->Content = nullptr;
  // Unlike the trigger list, Content may not be null: cloning throws. This is why a null Content
  // in a file fails on unpacking.
  EXPECT_THROW(bare->Clone(), MapDataError);
}

TEST(CellConfigTest, DataEqual) {
  using Edit = std::function<void(CellConfig&)>;
  // Makes an edit that shifts the floor offset's x by dx. 0.00005 still counts as equal and 0.0002
  // does not, so the tolerance lies between them.
  auto offset = [](float dx) {
    return Edit([dx](CellConfig& c) { (*c.ContentOffset->Find(EditorCellType::Floor))->Offset.x += dx; });
  };
  struct Case {
    const char* what;
    Edit edit;
    bool equal;
  } cases[] = {
      {"same", [](CellConfig&) {}, true},
      {"other indices", [](CellConfig& c) { c.CellIndexs->assign({7}); }, true},
      {"offset within tolerance", offset(0.00005f), true},
      {"offset beyond tolerance", offset(0.0002f), false},
      {"scale beyond tolerance",
       [](CellConfig& c) { (*c.ContentOffset->Find(EditorCellType::Floor))->Scale.y = 1.001f; }, false},
      {"pass type", [](CellConfig& c) { c.PassType = EditorCellPassType::Walkable; }, false},
      {"no portal", [](CellConfig& c) { c.Portal = nullptr; }, false},
      {"portal level", [](CellConfig& c) { c.Portal->MoveLevelID = 0; }, false},
      {"no bubble", [](CellConfig& c) { c.Bubble = nullptr; }, false},
      {"bubble id", [](CellConfig& c) { c.Bubble->ID = 0; }, false},
      {"content value", [](CellConfig& c) { c.Content->Set(EditorCellType::Floor, 4); }, false},
      {"content key",
       [](CellConfig& c) {
         // Moves the same value 3 to another key, so entry count and value still match and the key
         // alone makes the difference.
         c.Content->Clear();
         c.Content->Set(EditorCellType::Mist, 3);
       },
       false},
      {"flip", [](CellConfig& c) { c.ContentFlip->Set(EditorCellType::Floor, false); }, false},
      {"offset key",
       [](CellConfig& c) {
         // Copies the reference before Clear, which would otherwise destroy the last owner of the
         // offset.
         auto o = *c.ContentOffset->Find(EditorCellType::Floor);
         c.ContentOffset->Clear();
         c.ContentOffset->Set(EditorCellType::Carpet, o);
       },
       false},
      {"null offset value", [](CellConfig& c) { c.ContentOffset->Set(EditorCellType::Floor, nullptr); },
       false},
      {"trigger reordered", [](CellConfig& c) { std::swap((*c.TriggerList)[0], (*c.TriggerList)[1]); }, true},
      {"trigger enabled", [](CellConfig& c) { (*c.TriggerList)[0]->Enabled = false; }, false},
      {"fewer triggers", [](CellConfig& c) { c.TriggerList->pop_back(); }, false},
      {"null triggers", [](CellConfig& c) { c.TriggerList = nullptr; }, false},
  };
  for (const auto& c : cases) {
    // Fresh cells for each case, so an edit can't carry over into the next one.
    auto a = RichCell(), b = RichCell();
    c.edit(*b);
    EXPECT_EQ(a->DataEqual(*b), c.equal) << c.what;
  }

  // The trigger test runs one way: duplicates in the other list can match.
  auto a = RichCell(), b = RichCell();
  *(*b->TriggerList)[1] = *(*b->TriggerList)[0];
  // Both triggers of b now equal a's first, and each is found in a, so b equals a. The other way
  // round, a's second trigger, with ID 3, has no match in b. Callers can't count on the comparison
  // being symmetric.
  EXPECT_TRUE(b->DataEqual(*a));
  EXPECT_FALSE(a->DataEqual(*b));
  a->TriggerList = nullptr;
  b->TriggerList = nullptr;
  // Two null lists are equal, while the table above has one null list against a filled one as
  // unequal.
  EXPECT_TRUE(a->DataEqual(*b));
  EXPECT_FALSE(a->DataEqual(Ref<CellConfig>()));
}

TEST(CellConfigTest, Defaults) {
  CellConfig c;
  EXPECT_EQ(c.PassType, EditorCellPassType::Walkable);
  EXPECT_TRUE(c.Content->Empty() && c.ContentFlip->Empty() && c.ContentOffset->Empty());
  EXPECT_EQ(c.Portal, nullptr);
  EXPECT_EQ(c.Bubble, nullptr);
  CellOffset o;
  // A new offset starts at the middle, (0.5, 0.5). A file reaches other values only through a
  // member that is present, and that one is read from zero.
  EXPECT_EQ(o.Offset, (engine::Vector2{0.5f, 0.5f}));
  EXPECT_EQ(o.Scale, (engine::Vector2{1, 1}));
  MapConfig m;
  EXPECT_FALSE(m.Name.has_value());
  EXPECT_TRUE(m.CellList->empty() && m.GlobalTriggerList->empty());
}

}  // namespace
