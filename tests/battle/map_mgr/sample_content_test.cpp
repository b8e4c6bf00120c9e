// The sample content's cells: every image row of the sample configuration
// finds its texture and atlas sprite, and the sample map loads both ways.
#include <gtest/gtest.h>

#include "src/config/config_utility.h"
#include "tests/battle/map_mgr/map_fixture.h"
#include "tests/support/packed_sample.h"

namespace map_test {
namespace {

class SampleCellsTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    test_support::CopySample(dir_, {"Cell", "CellAtlas", "Map", "Scenes"});
    Open();
    ConfigMgr::Parse_Unpacked(ConfigUtility::DecodeBase64(
        content_test::ReadFile(test_support::SampleRes() / "Config/Config_Unpacked.txt")));
  }
};

TEST_F(SampleCellsTest, PreloadFindsEveryImageRow) {
  auto* m = MapMgr::Inst();
  m->PreLoadAllCellRes();
  for (int i = 0; i < 5; ++i) engine::Application::Get().Step(1 / 60.f);
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  for (const auto& [key, row] : ConfigMgr::EditorBaseConfig()->Data())
    EXPECT_EQ(m->CellResCache.count(key), row.IsImg() ? 1u : 0u) << key;
}

TEST_F(SampleCellsTest, SampleMapLoadsStaticAndDynamic) {
  auto* m = MapMgr::Inst();
  ASSERT_EQ(Load("Level_1"), "");
  EXPECT_TRUE(errors_.empty()) << errors_.front();
  EXPECT_EQ(m->cellTotalNum(), 48);
  // A proper diamond: every centre finds its own cell.
  for (int i = 0; i < 48; ++i) EXPECT_EQ(m->CalcIndexByPosition(m->GetPositionByIndex(i)), i) << i;
  EXPECT_NE(m->GetMapCell(0)->GetTypeImage(EditorCellType::Floor, false), nullptr);
  FightMgr::Inst()->FightSceneMapDynamicEnabled = true;
  ASSERT_EQ(Load("Level_1"), "");
  engine::Vector2 c = m->CalcPositionByXY(3, 3);
  FightMgr::Inst()->MainCameraRect->SetAnchoredPosition(c);
  m->TryDynamicUpdate(false);
  EXPECT_FALSE(m->MapCellDict.empty());
  EXPECT_TRUE(m->InDynamicCellIndexs(m->GetIndexByXY(3, 3)));
  EXPECT_TRUE(errors_.empty()) << errors_.front();
}

}  // namespace
}  // namespace map_test
