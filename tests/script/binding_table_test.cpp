// Each bound type's call-back count (constructor, methods, getters and
// setters) against the script interface's table. The binary links every
// registering library, so a listed type missing from the registry means its
// bindings were left out of the link; a registered type missing from the
// table is a binding nobody counted.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/js/types.h"
#include "tests/engine/js/mem_loader.h"

namespace {

struct Row {
  const char* type;
  int callbacks;
};
constexpr Row kTable[] = {
    // The client's own types.
    {"AbstractGameObjectHolder", 36},
    {"AbstructSDKMgr", 19},
    {"AssetMgr", 20},
    // The drop item and its icon.
    {"AssetIconHolder", 9},
    {"DropItemHolder", 28},
    {"AudioMgr", 15},
    {"BubbleConfig", 5},
    {"BubbleData", 9},
    {"BufferUtil", 6},
    {"CallTS", 14},
    {"CellConfig", 21},
    {"CommonImageHolder", 35},
    {"CommonSFHolder", 28},
    {"CommonSFHolder2", 31},
    {"CommonUtilityTSOnly", 29},
    // The generic skeletal holders and the skeletal loading's records.
    {"ChangeSlotCancelToken", 3},
    {"CommonSpine2Holder", 29},
    {"CommonSpineHolder", 31},
    {"CustomSpineData", 12},
    {"SkeletonAnimation", 1},
    {"SkeletonGraphic", 1},
    {"ConfigUtility", 15},
    {"EditorBaseConfig", 19},
    {"EventCenter", 5},
    {"FightEvent", 9},
    {"FightMgr", 44},
    {"GameConst", 5},
    {"GameSettings", 69},
    {"GlobalVar", 23},
    {"HttpResult", 7},
    {"HttpUtils", 3},
    {"InputMgr", 4},
    {"Log", 4},
    {"MapCell", 38},
    {"MapConfig", 19},
    {"MapData", 15},
    {"MapMgr", 48},
    {"NetMgr", 7},
    {"PortalConfig", 7},
    {"PortalData", 9},
    {"PreludeVideoPlayer", 9},
    {"QuvinLoader", 1},
    {"SkillArrowPointerHolder", 21},
    {"WalkingMarkHolder", 11},
    {"BubbleHolder", 11},
    {"LightPlateHolder", 17},
    {"SoundEffect", 13},
    {"TSEvent", 9},
    {"TSMain", 14},
    // The second scene's behaviour and the curves it hands out.
    {"Boot_R5V", 25},
    {"AnimationCurve", 4},
    {"TriggerConfig", 7},
    {"TriggerData", 5},
    {"UI_GameStartView", 14},
    // The interface table says 88; the members it names give 87.
    {"ZorvSDKMgr", 87},
    {"ZorvToken", 42},
    // The channel SDK, Apple purchases and ads, with the channel SDK's records.
    {"QuickSDKMgr", 26},
    {"MyQuickSDKListener", 22},
    {"AppleIAPMgr", 17},
    {"AppleIAPPayResult", 13},
    {"DirichletAdMgr", 38},
    {"QuickUserInfo", 7},
    {"QuickErrorMsg", 3},
    {"QuickGameRoleInfo", 19},
    {"QuickOrderInfo", 21},
    {"QuickPayResult", 7},
    // TapTap's manager and the records it hands over.
    {"TapTapSDKMgr", 56},
    {"TapTapAccount", 11},
    {"StoreProduct", 8},
    {"PurchaseEventArgs", 3},
    {"StoreController", 2},
    {"StoreExtensions", 1},
    // The character holders, and the dictionary of extra skeletons they hand out live.
    {"CharacterHolder", 54},
    {"Character2Holder", 40},
    {"CustomSpineDataDictionary", 8},
    // Records and engine types bound beside them.
    {"Asset", 2},
    {"AudioClip", 4},
    {"AudioSource", 20},
    {"CellData", 41},
    {"CellOffset", 6},
    {"GameObject", 6},
    {"GameObjectTemplate", 1},
    {"RefObject", 2},
    {"Scene", 5},
    {"TextAsset", 3},
    {"Texture2D", 3},
    // The UI toolkit types the script meets.
    {"EventListener", 5},
    {"GButton", 4},
    {"GComponent", 8},
    {"GGraph", 2},
    {"GObject", 25},
    {"GRoot", 3},
    {"GTextField", 5},
    {"GoWrapper", 8},
    {"TextFormat", 31},
    {"UIPackage", 9},
    // The earlier map's cell components (MonsterCom stays unbound).
    {"BaseCom", 10},
    {"FloorCellCom", 1},
    {"OrnamentaCom", 1},
    {"TrapCom", 1},
    {"LifeCom", 3},
    {"BaseCellCom", 11},
    {"CellCom", 17},
    {"TriggerCom", 5},
};

TEST(BindingTable, EveryBoundTypeIsLinked) {
  for (const Row& r : kTable)
    EXPECT_NE(engine::js::Registry::ByName(r.type), nullptr) << r.type << ": its bindings are not linked";
}

TEST(BindingTable, EveryRegisteredTypeHasARow) {
  std::set<std::string> listed;
  for (const Row& r : kTable) listed.insert(r.type);
  for (const engine::js::TypeInfo* t : engine::js::Registry::All())
    EXPECT_TRUE(listed.count(t->name)) << t->name << " is bound but has no row";
}

TEST(BindingTable, CallbackCountsMatchTheInterfaceTable) {
  engine::js::JsEnv env(std::make_shared<MemLoader>());
  for (const Row& r : kTable) {
    if (!engine::js::Registry::ByName(r.type)) continue;  // reported above
    const engine::js::TypeRecord* rec = env.TypeRecordOf(r.type);
    ASSERT_NE(rec, nullptr) << r.type;
    EXPECT_EQ(rec->CallbackCount(), r.callbacks) << r.type;
    EXPECT_FALSE(rec->copy) << r.type;
    ASSERT_TRUE(rec->members.count(".ctor")) << r.type;
    for (auto& [key, m] : rec->members) {
      EXPECT_EQ(m.mode, engine::js::kFastBinding) << r.type << "." << key;
      EXPECT_EQ(key, m.IsStatic ? m.Name + "_static" : m.Name) << r.type;
    }
  }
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
