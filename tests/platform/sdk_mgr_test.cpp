// The SDK manager base and the factory that chooses a manager by type.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/zorv_fixture.h"

namespace platform_test {
namespace {

using SdkMgrTest = ZorvFixture;

template <class T>
T Now(engine::Task<T> t) {
  EXPECT_TRUE(t.IsCompleted());
  return t.Result();
}

TEST_F(SdkMgrTest, FactoryMakesTheManagerOfItsTypeOrNone) {
  struct Case {
    int type;
    bool made;
  };
  for (Case c : {Case{0, false}, Case{2, true}, Case{7, false}, Case{1, true}}) {
    int awoken = 0;
    AbstructSDKMgr* m = SDKMgrFactory::Start(c.type, [&] { ++awoken; });
    EXPECT_EQ(m != nullptr, c.made) << c.type;
    EXPECT_EQ(AbstructSDKMgr::Current(), m) << c.type;
    EXPECT_EQ(GlobalVar::SDKMgr.IsNone(), !c.made) << c.type;
    EXPECT_EQ(awoken, 1) << c.type;  // at once without a manager, by Init with one
    auto* go = engine::GameObject::Find("[SDKMgr]");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->dontDestroyOnLoad(), c.made) << c.type;
    if (m) {
      EXPECT_EQ(static_cast<int>(m->Type()), c.type);
    }
    engine::GameObject::Destroy(go);
    Frame();
    // A destroyed manager is gone from the slot, never dangling.
    EXPECT_EQ(AbstructSDKMgr::Current(), nullptr);
    GlobalVar::SDKMgr = engine::Object();
  }
}

TEST_F(SdkMgrTest, SettingsFilesReadAnUnknownSdkTypeAsNoManager) {
  std::ifstream in(std::string(CLIENT_SOURCE_DIR) + "/sample/settings.json");
  nlohmann::json j = nlohmann::json::parse(in);
  j["GameSettings"]["SdkType"] = 7;
  EXPECT_EQ(GameSettings::FromJson(j["GameSettings"])->SDKType_Int(), 7);
  j["GameSettings"]["SdkType"] = 2147483648LL;
  EXPECT_THROW(GameSettings::FromJson(j["GameSettings"]), SettingsError);
}

TEST_F(SdkMgrTest, BaseOperationsAnswerTheirDefaultsAtOnce) {
  auto* go = engine::GameObject::Create("[SDKMgr]");
  AbstructSDKMgr* m = go->AddComponent<AbstructSDKMgr>();
  EXPECT_EQ(m->Type(), SDKType::None);
  EXPECT_FALSE(m->isLoggedWithPlatform());
  using Op = engine::Task<bool> (AbstructSDKMgr::*)();
  for (Op t : {&AbstructSDKMgr::isLogged, &AbstructSDKMgr::isAuthenticated, &AbstructSDKMgr::Logout,
               &AbstructSDKMgr::HasTestQualification, Op(&AbstructSDKMgr::UpdateGame)})
    EXPECT_FALSE(Now((m->*t)()));
  EXPECT_FALSE(Now(m->Login(1)));
  EXPECT_FALSE(Now(m->SetLanguage()));
  EXPECT_EQ(m->GetAntiAddictionToken(), std::nullopt);
  EXPECT_EQ(m->GetPlayerAgeRange(), -1);
  EXPECT_EQ(m->GetPlayerRemainingTime(), 999999999);
  bool called = false;
  m->Init([&] { called = true; });
  EXPECT_FALSE(called);  // the base never calls it
  // The publisher's manager keeps the base for everything it does not override.
  ZorvSDKMgr* z = Make();
  EXPECT_FALSE(Now(z->Login(0)));
  EXPECT_EQ(z->GetPlayerRemainingTime(), 999999999);
  EXPECT_FALSE(z->isLoggedWithPlatform());
}

}  // namespace
}  // namespace platform_test
