#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "src/config/config_mgr.h"
#include "src/utility/common_utils.h"
#include "tests/config/config_text.h"
#include "tests/support/world_fixture.h"

namespace {

class CommonUtilsTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // SpineAniConfig (section 2): key, Id, Dft, Idle, Walk, Attack, Death,
    // Damage, Magic, Skill1..Skill5; SpineFileConfig (3) names AniId 10 and 99.
    config_test::Rows ani = {
        {"10", "10", "dft", "idle", "walk", "attack", "die", "hurt", "magic", "s1", "s2", "s3", "s4", "s5"}};
    config_test::Rows file = {
        {"100", "100", "Spine/Role", "warrior", "1", "true", "10", "false", "true", "a"},
        {"101", "101", "Spine/Role", "mage", "1", "true", "99", "false", "true", "a"}};
    ConfigMgr::Parse_Unpacked(
        config_test::Text({{2, config_test::Lines(ani)}, {3, config_test::Lines(file)}}));
  }
  void TearDown() override {
    ConfigMgr::Reset();
    WorldFixture::TearDown();
  }
};

TEST_F(CommonUtilsTest, EveryKindMapsToItsColumnOrRaisesNamingIdAndKind) {
  struct Case {
    int kind;
    const char* name;  // the column's value, or the kind's text in the error
    bool raises;
  };
  const Case cases[] = {
      {0, "None", true},  {1, "idle", false},  {2, "walk", false}, {3, "attack", false}, {4, "die", false},
      {5, "hurt", false}, {6, "magic", false}, {7, "dft", false},  {8, "s1", false},     {9, "s2", false},
      {10, "s3", false},  {11, "s4", false},   {12, "s5", false},  {13, "13", true},     {-1, "-1", true},
  };
  const SpineAniConfigItem& row = *ConfigMgr::SpineAniConfig()->Get(10);
  for (const Case& c : cases) {
    auto kind = static_cast<SpineAniType>(c.kind);
    if (!c.raises) {
      EXPECT_EQ(CommonUtils::GetSpineAniName(row, kind), c.name) << c.kind;
      EXPECT_EQ(CommonUtils::GetSpineAniName(10, kind), c.name) << c.kind;
      continue;
    }
    try {
      CommonUtils::GetSpineAniName(row, kind);
      ADD_FAILURE() << "kind " << c.kind << " did not raise";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), std::string("不清楚你想要播放的动作是哪个。-> 10 ") + c.name);
    }
  }
}

TEST_F(CommonUtilsTest, FileRecordFormFollowsItsAniId) {
  const auto* files = ConfigMgr::SpineFileConfig();
  EXPECT_EQ(CommonUtils::GetSpineAniName(*files->Get(100), SpineAniType::Walk), "walk");
}

TEST_F(CommonUtilsTest, MissingKeyIsLoggedThenRaisesAMissingObjectError) {
  engine::LogCapture log;
  EXPECT_THROW(CommonUtils::GetSpineAniName(99, SpineAniType::Idle), MissingObjectError);
  EXPECT_THROW(CommonUtils::GetSpineAniName(*ConfigMgr::SpineFileConfig()->Get(101), SpineAniType::Idle),
               MissingObjectError);
  EXPECT_EQ(log.Texts(engine::LogType::Error),
            std::vector<std::string>(2, "无法找到配置数据。配置名称：SpineAniConfig，数据主键：99。"));
}

TEST_F(CommonUtilsTest, WithoutTablesTheLookupRaisesToo) {
  ConfigMgr::Reset();
  EXPECT_THROW(CommonUtils::GetSpineAniName(10, SpineAniType::Idle), MissingObjectError);
}

}  // namespace
