// The sample content's map, read from the path the loader uses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "src/battle/map/map_json.h"
#include "src/battle/map/map_utility.h"

using namespace GameConfig;

namespace {

// Reads the sample level from the source tree, parses it with ReadMapConfig and expands it with
// UnpackMapConfigIntoNew, then spot-checks chosen cells. The expectations are tied to the shipped
// JSON, so editing that level means updating the indices and values here.
TEST(SampleMapTest, ReadsAndUnpacks) {
  const std::string location = "Map/" + std::string("Level_1") + ".json";
  std::ifstream in(std::string(CLIENT_SOURCE_DIR) + "/sample/Assets/Res/" + location, std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();

  auto src = ReadMapConfig(text.str());
  auto map = MapUtility::UnpackMapConfigIntoNew(src);
  EXPECT_EQ(map->Name, "Level_1");
  // This stops the test on a wrong count, because the checks below index cells up to 47.
  ASSERT_EQ(map->CellList->size(), 48u);
  const auto& cells = *map->CellList;
  // A layer with no entry reads as 0, so comparing with 0 asks whether the cell has anything of
  // that type.
  auto content = [&](int i, EditorCellType t) {
    const int32_t* v = cells[i]->Content->Find(t);
    return v ? *v : 0;
  };
  for (int i = 0; i < 48; ++i) EXPECT_NE(content(i, EditorCellType::Floor), 0) << i;  // no gaps
  EXPECT_EQ(content(0, EditorCellType::Floor), 1);                                    // grass
  EXPECT_EQ(content(24, EditorCellType::Floor), 2);                                   // the path
  EXPECT_EQ(content(29, EditorCellType::Monster), 4);                                 // slime on the path
  EXPECT_EQ(cells[47]->Portal->MoveLevelID, 2);  // portal wins over the path
  EXPECT_EQ(cells[10]->Bubble->ID, 101);
  EXPECT_EQ(cells[10]->PassType, EditorCellPassType::None);
  EXPECT_TRUE(*cells[3]->ContentFlip->Find(EditorCellType::Ornament));
  EXPECT_EQ((*cells[3]->ContentOffset->Find(EditorCellType::Ornament))->Offset.y, 0.1f);
  EXPECT_EQ(content(44, EditorCellType::Mist), 8);
  EXPECT_EQ(map->GlobalTriggerList->size(), 1u);
}

}  // namespace
