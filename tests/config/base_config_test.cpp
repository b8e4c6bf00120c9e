/*
 * Checks the keyed config tables: ConfigData collects rows by key, then moves into a BaseConfig,
 * which adds a name and a lookup that can log a miss. The tests build small tables by hand, look
 * keys up and compare the rows they get. Those about logging hold a LogCapture meanwhile and
 * compare the exact message, which carries the table name and the key as text.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "src/config/base_config.h"
#include "src/config/config_items.h"
#include "src/config/config_utility.h"

namespace {

// Key 3 goes in before 1 and is set twice, so the tests can tell insertion order from sorted order
// and a replaced row from a duplicate. Two rows remain: 3 with id 33, then 1 with id 10.
BaseConfig<int32_t, ChargeConfigItem> ChargeTable() {
  ConfigData<int32_t, ChargeConfigItem> d;
  d.Set(3, {3, 30});
  d.Set(1, {1, 10});
  d.Set(3, {3, 33});  // keeps its first place, takes the later row
  return {"ChargeConfig", std::move(d)};
}

TEST(BaseConfig, DataKeepsFirstPlaceAndLaterRow) {
  auto t = ChargeTable();
  EXPECT_EQ(t.ConfigName(), "ChargeConfig");
  ASSERT_EQ(t.Data().size(), 2u);
  auto it = t.Data().begin();
  EXPECT_EQ(it->first, 3);
  EXPECT_EQ(it->second.Id(), 33);
  ++it;
  EXPECT_EQ(it->first, 1);
}

TEST(BaseConfig, SilentAndLoggingLookup) {
  auto t = ChargeTable();
  engine::LogCapture log;
  EXPECT_EQ(t.Get(7), nullptr);
  EXPECT_EQ(t.Get(7, false), nullptr);
  ASSERT_NE(t.Get(1, true), nullptr);
  EXPECT_EQ(t.Get(1, true)->Id(), 10);
  // A miss without the flag and a hit with it must both log nothing.
  EXPECT_TRUE(log.Entries().empty());

  EXPECT_EQ(t.Get(7, true), nullptr);
  auto errors = log.Texts(engine::LogType::Error);
  ASSERT_EQ(log.Entries().size(), 1u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "无法找到配置数据。配置名称：ChargeConfig，数据主键：7。");
}

TEST(BaseConfig, LoggedKeyText) {
  ConfigData<SpineBoneType, SpineBoneConfigItem> bones;
  bones.Set(SpineBoneType::Hair, {SpineBoneType::Hair, SpineBoneType::Hair, "hair"});
  BaseConfig<SpineBoneType, SpineBoneConfigItem> bt("SpineBoneConfig", std::move(bones));
  ConfigData<std::string, SpineBoneDisplayOverlayConfigItem> ov;
  ov.Set("a_1", {"a_1", 1, 2, SpineBoneType::Head, RoleJobType::Pet, std::nullopt});
  BaseConfig<std::string, SpineBoneDisplayOverlayConfigItem> ot("SpineBoneDisplayOverlayConfig",
                                                                std::move(ov));

  engine::LogCapture log;
  EXPECT_EQ(bt.Get(SpineBoneType::Head, true), nullptr);
  // No enumerator has the value 999, so the message shows the number in place of a name.
  EXPECT_EQ(bt.Get(static_cast<SpineBoneType>(999), true), nullptr);
  EXPECT_EQ(ot.Get("x_9", true), nullptr);
  EXPECT_NE(ot.Get("a_1", true), nullptr);
  auto errors = log.Texts(engine::LogType::Error);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "无法找到配置数据。配置名称：SpineBoneConfig，数据主键：Head。");
  EXPECT_EQ(errors[1], "无法找到配置数据。配置名称：SpineBoneConfig，数据主键：999。");
  EXPECT_EQ(errors[2], "无法找到配置数据。配置名称：SpineBoneDisplayOverlayConfig，数据主键：x_9。");
}

TEST(BaseConfig, ManyKeysStayFindable) {
  ConfigData<int32_t, ChargeConfigItem> d;
  // Keys run from -2000 to 32993 in steps of 7, so negative ones are covered too. Key 1 falls
  // between -5 and 2 and stays absent.
  for (int32_t k = 0; k < 5000; ++k) d.Set(k * 7 - 2000, {k * 7 - 2000, k});
  for (int32_t k = 0; k < 5000; ++k) {
    const ChargeConfigItem* row = d.Find(k * 7 - 2000);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Id(), k);
  }
  EXPECT_EQ(d.Find(1), nullptr);
  EXPECT_EQ(d.size(), 5000u);
  EXPECT_THROW(d.At(1), std::out_of_range);
}

TEST(BaseConfig, LinkedConfigsKeepNullForMissingKeys) {
  auto t = ChargeTable();
  engine::LogCapture log;
  // The result lines up with the keys asked for, so the missing 5 leaves a null in slot 1 instead
  // of shortening the list, and logs one error.
  auto rows = ConfigUtility::GetLinkedConfigs<int32_t, ChargeConfigItem>({1, 5, 3}, t);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->Id(), 10);
  EXPECT_EQ(rows[1], nullptr);
  EXPECT_EQ(rows[2]->Id(), 33);
  EXPECT_EQ(log.Texts(engine::LogType::Error),
            std::vector<std::string>{"无法找到配置数据。配置名称：ChargeConfig，数据主键：5。"});
}

TEST(BaseConfig, SpineBoneTypeNames) {
  EXPECT_EQ(ToString(SpineBoneType::zuooshou), "zuooshou");
  EXPECT_EQ(static_cast<int>(SpineBoneType::zuooshou), 204);
  EXPECT_EQ(ToString(SpineBoneType::zhuangshji), "zhuangshji");
  EXPECT_EQ(static_cast<int>(SpineBoneType::weijing), 317);
  EXPECT_EQ(static_cast<int>(SpineBoneType::youjiao), 407);
  EXPECT_EQ(ToString(static_cast<SpineBoneType>(-3)), "-3");
}

}  // namespace
