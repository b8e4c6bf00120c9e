// Each bound type's call-back count (constructor, methods, getters and
// setters) against the script interface's table. Extend kTable as types
// land; a listed type that is not linked into this binary is skipped.
#include <gtest/gtest.h>

#include "engine/js/types.h"
#include "tests/engine/js/mem_loader.h"

namespace {

struct Row {
  const char* type;
  int callbacks;
};
constexpr Row kTable[] = {
    {"BufferUtil", 6},
    {"CallTS", 14},
    {"EventCenter", 5},
    {"FightEvent", 9},
    {"GameConst", 5},
    {"GameSettings", 69},
    {"GlobalVar", 23},
    {"Log", 4},
    {"TSEvent", 9},
    {"TSMain", 14},
    // Other folders add their rows here (ConfigUtility 15, HttpUtils 3,
    // NetMgr 7, HttpResult 7, MapConfig 19, ...) and link their bindings into this test.

    // Config utility, map records, holder base and UI loader (tests/bindings).
    {"ConfigUtility", 15},
    {"MapConfig", 19},
    {"CellConfig", 21},
    {"PortalConfig", 7},
    {"TriggerConfig", 7},
    {"BubbleConfig", 5},
    {"EditorBaseConfig", 19},
    {"MapData", 15},
    {"PortalData", 9},
    {"BubbleData", 9},
    {"TriggerData", 5},
    {"AbstractGameObjectHolder", 36},
    {"QuvinLoader", 1},
    {"AssetMgr", 20},
};

TEST(BindingTable, CallbackCountsMatchTheInterfaceTable) {
  engine::js::JsEnv env(std::make_shared<MemLoader>());
  int checked = 0;
  for (const Row& r : kTable) {
    if (!engine::js::Registry::ByName(r.type)) continue;
    const engine::js::TypeRecord* rec = env.TypeRecordOf(r.type);
    ASSERT_NE(rec, nullptr) << r.type;
    EXPECT_EQ(rec->CallbackCount(), r.callbacks) << r.type;
    EXPECT_FALSE(rec->copy) << r.type;
    ASSERT_TRUE(rec->members.count(".ctor")) << r.type;
    for (auto& [key, m] : rec->members) {
      EXPECT_EQ(m.mode, engine::js::kFastBinding) << r.type << "." << key;
      EXPECT_EQ(key, m.IsStatic ? m.Name + "_static" : m.Name) << r.type;
    }
    ++checked;
  }
  EXPECT_GE(checked, 10);
}

TEST(BindingTable, StaticsCarryTheSuffixAndNonPublicMembersAreAbsent) {
  engine::js::JsEnv env(std::make_shared<MemLoader>());
  auto* gs = env.TypeRecordOf("GameSettings");
  ASSERT_NE(gs, nullptr);
  EXPECT_TRUE(gs->members.count("Inst_static"));
  EXPECT_TRUE(gs->members.count("Ver"));
  EXPECT_FALSE(gs->members.count("OnVerChanged"));
  auto* ts = env.TypeRecordOf("TSMain");
  ASSERT_NE(ts, nullptr);
  EXPECT_FALSE(ts->members.count("PrepareMJS"));
  EXPECT_FALSE(ts->members.count("InitJS"));
  EXPECT_EQ(ts->members.at("Inst_static").kind, engine::js::MemberKind::Property);
  EXPECT_TRUE(ts->members.at("Inst_static").getter);
  EXPECT_FALSE(ts->members.at("Inst_static").setter);
  // Nothing is built before its first use.
  engine::js::JsEnv fresh(std::make_shared<MemLoader>());
  EXPECT_FALSE(fresh.IsTypeBuilt("GameSettings"));
}

}  // namespace
