// The TapTap manager against the TapTap SDK and purchasing stand-ins: login,
// the compliance code table, payment limits, the store's initialisation and
// purchases, and what reaches the log.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/sdk/purchasing.h"
#include "engine/sdk/taptap_sdk.h"
#include "src/config/config_mgr.h"
#include "src/platform/factory/sdk_mgr_factory.h"
#include "src/platform/taptap/taptap_sdk_mgr.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"
#include "tests/config/config_text.h"
#include "tests/support/step_until.h"
#include "tests/support/world_fixture.h"

namespace platform_test {
namespace {

using engine::sdk::TapTapStandIn;
using engine::sdk::purchasing::PurchaseProcessingResult;
using engine::sdk::purchasing::PurchasingStandIn;
using nlohmann::json;

// The last test searches every log line for this whole text, so it has to be something that no
// message contains by chance.
constexpr const char* kToken = "TOKENabcdefghijklmnopqrstuvwxyz0123456789";

// Derives from RefObject so that it can be wrapped in engine::Object and serve as the owner of a
// binding while it also collects what the handlers saw.
class Events : public engine::RefObject {
 public:
  std::vector<std::string> seen;  // "key(arg,arg)"
};

class TapTapTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The settings must be in place before Make(), because the manager's Init takes the client id
    // and token from them.
    settings_ = std::make_shared<GameSettings>();
    settings_->SdkType = SDKType::TapTap;
    settings_->TapTapClientID = "abcdefghij01234567";
    settings_->TapTapClientToken = kToken;
    GameSettings::Inst = settings_;
    EventCenter::ClearAll();
    ConfigMgr::Reset();
    events_ = std::make_shared<Events>();
    // The keys are static strings that a script may rewrite. The recorder binds the values they
    // hold now, so an event sent under a key changed later does not reach it.
    for (const std::string* key :
         {&TapTapSDKMgr::ComplianceCheckEventKey, &TapTapSDKMgr::ComplianceCheckSuccessEventKey,
          &TapTapSDKMgr::ComplianceCheckFailEventKey, &TapTapSDKMgr::ON_TAPTAP_SDK_LOGIN_DONE,
          &TapTapSDKMgr::ON_TAPTAP_SDK_LOGIN_OUT}) {
      // Copies for the handler, which outlives this pass of the loop. Events are recorded as key
      // and arguments, for example "ComplianceCheckEventKey(500,m)".
      std::string k = *key;
      auto ev = events_;
      EventCenter::Bind(k, engine::Object(events_),
                        [ev, k](const engine::Object&, const engine::ObjectArray& a) {
                          std::string s = k + "(";
                          for (size_t i = 0; i < a.size(); ++i) s += (i ? "," : "") + a[i].ToString();
                          ev->seen.push_back(s + ")");
                        });
    }
  }
  void TearDown() override {
    EventCenter::ClearAll();
    ConfigMgr::Reset();
    WorldFixture::TearDown();
    // Cleared last, so the settings stay available while WorldFixture takes the world down.
    GameSettings::Inst = nullptr;
  }

  // Type 1 is the TapTap manager. The cast gives null if the factory made none or another one, and
  // that is recorded as a failure without ending the test.
  TapTapSDKMgr* Make() {
    auto* m = dynamic_cast<TapTapSDKMgr*>(SDKMgrFactory::Start(1, [this] { ++awoken_; }));
    EXPECT_NE(m, nullptr);
    return m;
  }
  // Several steps by default, so that an answer which starts another call can be followed by that
  // call's own answer. The nested purchase test relies on this: one Frames() covers both
  // purchases.
  static void Frames(int n = 3) {
    for (int i = 0; i < n; ++i) engine::Application::Get().Step(1.0f / 60);
  }
  // Steps the application until the task ends, since answers arrive only while frames run.
  // Result() throws for a faulted task, so a test that expects a fault has to step by itself.
  template <class T>
  static T Await(engine::Task<T> t) {
    EXPECT_TRUE(test_support::StepUntil([&] { return t.IsCompleted(); }, 10));
    return t.Result();
  }
  // The charge table with these ids, in rows 1, 2, ...
  static void Charges(const std::vector<int>& ids) {
    // The ids {6001, 6002} become the rows {"1", "6001"} and {"2", "6002"}.
    config_test::Rows rows;
    for (size_t i = 0; i < ids.size(); ++i) rows.push_back({std::to_string(i + 1), std::to_string(ids[i])});
    ConfigMgr::Parse_Unpacked(config_test::Text({{0, config_test::Lines(rows)}}));
  }
  // A ready store over the sample's four products.
  TapTapSDKMgr* Ready() {
    TapTapSDKMgr* m = Make();
    // The table has to be loaded before InitIAP, which otherwise returns early and leaves the
    // store unready.
    Charges({6001, 6002, 6003, 6010});
    m->InitIAP();
    EXPECT_TRUE(test_support::StepUntil([&] { return m->IsIAPReady(); }, 10));
    return m;
  }

  std::shared_ptr<GameSettings> settings_;
  std::shared_ptr<Events> events_;
  int awoken_ = 0;
};

TEST_F(TapTapTest, InitPassesTheOptionsAndRegistersTheComplianceCallBack) {
  TapTapSDKMgr* m = Make();
  EXPECT_EQ(awoken_, 1);
  EXPECT_EQ(m->Type(), SDKType::TapTap);
  EXPECT_EQ(TapTapSDKMgr::Current(), m);
  auto init = TapTapStandIn::CallsOf("Init");
  ASSERT_EQ(init.size(), 1u);
  // Compares the whole options object, so an option that is added, dropped or changed fails here.
  // Only clientId and clientToken come from the settings made in SetUp.
  EXPECT_EQ(init[0].args,
            json::parse(R"({"clientId": "abcdefghij01234567", "clientToken": ")" + std::string(kToken) +
                        R"(", "region": 0, "clientPublicKey": "clientPublicKey", "enableLog": true,
      "screenOrientation": 1, "modules": [{"showSwitchAccount": false, "useAgeRange": true,
      "enableHealthPaymentPanel": true}]})"));
  EXPECT_EQ(TapTapStandIn::CallsOf("RegisterComplianceCallback").size(), 1u);
  EXPECT_EQ(m->clientToken(), kToken);
  EXPECT_TRUE(m->ComplianceCallback);
  // -1 stands for an age range not read yet; StartCheckCompliance fills it in.
  EXPECT_EQ(m->Age, -1);
  EXPECT_FALSE(m->hasCheckedCompliance());
}

TEST_F(TapTapTest, LoginSucceedsOrIsCancelled) {
  TapTapSDKMgr* m = Make();
  TapTapStandIn::Queue("login", {{"unionId", "u-7"}, {"openId", "o-7"}, {"name", "Ann"}});
  // The second answer is an error, for the second login. A failed login must come back as false
  // with a False event, not as a faulted task.
  TapTapStandIn::Queue("login", {{"error", "cancelled by the user"}});
  engine::LogCapture log;
  EXPECT_TRUE(Await(m->DoTapLogin()));
  ASSERT_NE(m->accountData, nullptr);
  EXPECT_EQ(m->accountData->unionId, "u-7");
  EXPECT_TRUE(log.Contains("TapTap登录成功，当前用户 ID：u-7"));
  // A login without a list of scopes asks for public_profile alone.
  EXPECT_EQ(TapTapStandIn::CallsOf("LoginWithScopes")[0].args["scopes"], json({"public_profile"}));

  EXPECT_FALSE(Await(m->DoTapLogin(std::vector<std::string>{"public_profile", "user_friends"})));
  // The failed login drops the account of the earlier one, so u-7 does not live on as the current
  // user.
  EXPECT_EQ(m->accountData, nullptr);
  EXPECT_TRUE(log.Contains("用户登录取消或错误，出现异常：cancelled by the user"));
  EXPECT_EQ(TapTapStandIn::CallsOf("LoginWithScopes")[1].args["scopes"],
            json({"public_profile", "user_friends"}));
  m->DoTaoLoginOut();
  EXPECT_EQ(events_->seen,
            (std::vector<std::string>{"ON_TAPTAP_SDK_LOGIN_DONE(True)", "ON_TAPTAP_SDK_LOGIN_DONE(False)",
                                      "ON_TAPTAP_SDK_LOGIN_OUT()"}));
  EXPECT_EQ(TapTapStandIn::CallsOf("Logout").size(), 1u);
  EXPECT_EQ(TapTapStandIn::CallsOf("Exit").size(), 1u);
}

TEST_F(TapTapTest, ComplianceCodesDispatchTheirEventsFromAnyThread) {
  Make();
  struct Case {
    int code;
    std::vector<std::string> events;
  };
  // The general event comes first in each row, with code and message. A success or failure event
  // follows it: 500 and 1200 pass the code alone, the other failures add the message. 1030 has no
  // second event.
  const Case cases[] = {
      {500, {"ComplianceCheckEventKey(500,m)", "ComplianceCheckSuccessEventKey(500)"}},
      {1000, {"ComplianceCheckEventKey(1000,m)", "ComplianceCheckFailEventKey(1000,m)"}},
      {1001, {"ComplianceCheckEventKey(1001,m)", "ComplianceCheckFailEventKey(1001,m)"}},
      {9002, {"ComplianceCheckEventKey(9002,m)", "ComplianceCheckFailEventKey(9002,m)"}},
      {1100, {"ComplianceCheckEventKey(1100,m)", "ComplianceCheckFailEventKey(1100,m)"}},
      {1200, {"ComplianceCheckEventKey(1200,m)", "ComplianceCheckFailEventKey(1200)"}},
      {1030, {"ComplianceCheckEventKey(1030,m)"}},
  };
  engine::LogCapture log;
  for (const Case& c : cases) {
    events_->seen.clear();
    // Joining before the check makes it exact: the call-back has been fired, so an empty list
    // means that it waits for the main thread's frame.
    std::thread([&] { TapTapStandIn::FireCompliance(c.code, "m"); }).join();
    EXPECT_TRUE(events_->seen.empty()) << "delivered on the main thread only";
    Frames();
    EXPECT_EQ(events_->seen, c.events) << c.code;
  }
  EXPECT_EQ(log.Count("其他可选回调"), 1);
}

TEST_F(TapTapTest, ThrowingHandlerIsLoggedAndLaterCallBacksStillArrive) {
  TapTapSDKMgr* m = Make();
  auto target = std::make_shared<Events>();
  EventCenter::Bind("ComplianceCheckEventKey", engine::Object(target),
                    [](const engine::Object&, const engine::ObjectArray& a) {
                      // Fails for code 1000 only, so the 500 fired after it shows whether the
                      // queue goes on past the exception.
                      if (a[0].ToString() == "1000") throw std::runtime_error("handler broke");
                    });
  // A key the script rewrote is dispatched by its new value.
  TapTapSDKMgr::ComplianceCheckSuccessEventKey = "MyComplianceOk";
  auto ok = std::make_shared<Events>();
  EventCenter::Bind("MyComplianceOk", engine::Object(ok),
                    [ok](const engine::Object&, const engine::ObjectArray&) { ok->seen.push_back("ok"); });
  engine::LogCapture log;
  TapTapStandIn::FireCompliance(1000, "x");
  TapTapStandIn::FireCompliance(500, "");
  Frames();
  // The key is static and would stay changed for later tests, whose SetUp would then bind the
  // recorder to the wrong name. It is put back before the checks.
  TapTapSDKMgr::ComplianceCheckSuccessEventKey = "ComplianceCheckSuccessEventKey";
  EXPECT_TRUE(log.Contains("TapTap compliance call-back 1000 failed: handler broke"));
  EXPECT_EQ(ok->seen, std::vector<std::string>{"ok"});
  // Set by code 500, which came after the call-back that failed.
  EXPECT_TRUE(m->hasCheckedCompliance());
}

TEST_F(TapTapTest, ComplianceCheckStartsOnlyWithAnAccount) {
  TapTapSDKMgr* m = Make();
  // Without a login the manager asks the SDK once for the current account. When there is none it
  // answers false and must not start the compliance check.
  EXPECT_FALSE(Await(m->StartCheckCompliance()));
  EXPECT_TRUE(TapTapStandIn::CallsOf("Startup").empty());
  EXPECT_EQ(TapTapStandIn::CallsOf("GetCurrentTapAccount").size(), 1u);

  TapTapStandIn::Queue("login", {{"unionId", "u-1"}});
  TapTapStandIn::Queue("ageRange", 8);
  TapTapStandIn::Queue("startup", json::array({json::array({500, ""})}));
  ASSERT_TRUE(Await(m->DoTapLogin()));
  EXPECT_TRUE(Await(m->StartCheckCompliance()));
  EXPECT_EQ(TapTapStandIn::CallsOf("Startup")[0].args["userIdentifier"], "u-1");
  EXPECT_EQ(m->Age, 8);
  Frames();
  EXPECT_TRUE(m->hasCheckedCompliance());
  // The current account is asked again, and its error gives none.
  TapTapStandIn::Queue("currentAccount", {{"error", "offline"}});
  engine::LogCapture log;
  EXPECT_EQ(Await(m->GetCurrentTapAccount()), nullptr);
  EXPECT_TRUE(log.Contains("获取本地的taptap用户数据信息失败:offline"));
  TapTapStandIn::Queue("remainingTime", {{"error", "offline"}});
  // Unlike the account query, this one passes the SDK's error on as a faulted task. Await would
  // throw inside the test, so the task is stepped by hand.
  auto t = m->GetRemainingTime();
  EXPECT_TRUE(test_support::StepUntil([&] { return t.IsCompleted(); }, 10));
  EXPECT_TRUE(t.IsFaulted());
  EXPECT_THROW(t.Result(), engine::sdk::TapTapError);
}

TEST_F(TapTapTest, PaymentLimitAnswersItsStatusOrZero) {
  TapTapSDKMgr* m = Make();
  TapTapStandIn::Queue("paymentLimit", {{"status", 2}, {"title", "t"}, {"description", "d"}});
  TapTapStandIn::Queue("paymentLimit", {{"error", "denied"}});
  TapTapStandIn::Queue("paymentLimit", {{"status", 1}});
  TapTapStandIn::Queue("submitPayment", {{"error", "late"}});
  engine::LogCapture log;
  std::vector<int> got;
  m->CheckPaymentLimit(600, [&](int s) { got.push_back(s); });
  // 2 to the power of 40 does not fit in 32 bits, so the amount must stay 64 bits wide all the way
  // to the SDK. This call takes the "denied" answer, and an error gives the call-back 0.
  m->CheckPaymentLimit(int64_t{1} << 40, [&](int s) { got.push_back(s); });
  m->CheckPaymentLimit(600, nullptr);  // a null call-back is skipped
  // Has no call-back to report through, so its error shows only in the log.
  m->SubmitPayment(600);
  Frames();
  // Two entries for three calls: status 2, then 0 for the error. The third had no call-back to
  // tell.
  EXPECT_EQ(got, (std::vector<int>{2, 0}));
  EXPECT_TRUE(log.Contains("[TapTapSDKMgr] CheckPaymentLimit status=2, ageRange=-1, title=t, description=d"));
  EXPECT_TRUE(log.Contains("TapTap 限制未成年人消费额度 CheckPaymentLimit 出现异常：denied"));
  EXPECT_TRUE(log.Contains("TapTap 上报玩家充值金额 SubmitPayment 出现异常：late"));
  EXPECT_EQ(TapTapStandIn::CallsOf("CheckPaymentLimit")[1].args["amount"], int64_t{1} << 40);
  int seen = -1;
  TapTapSDKMgr::testCall(7, [&](int n) { seen = n; });
  TapTapSDKMgr::testCall(7, nullptr);
  EXPECT_EQ(seen, 7);
  EXPECT_EQ(log.Count("testCall==111============="), 2);
}

TEST_F(TapTapTest, InitIAPRegistersPositiveIdsOnceInOrder) {
  TapTapSDKMgr* m = Make();
  engine::LogCapture log;
  // Must leave _iapInitStarted false; otherwise the real attempt, once the tables are loaded,
  // would be ignored as a repeat.
  m->InitIAP();  // before the tables
  EXPECT_TRUE(log.Contains("[TapTapSDKMgr] InitIAP 调用过早：ConfigMgr.ChargeConfig 仍为 null。"));
  EXPECT_FALSE(m->_iapInitStarted);

  // 0 is dropped because it is not positive and the second 5 because it is a duplicate, which
  // leaves "5" and "7" in table order.
  Charges({0, 5, 5, 7});
  PurchasingStandIn::Queue("initialize", {{"fail", "AppNotKnown"}, {"message", "no app"}});
  m->InitIAP();
  EXPECT_EQ(m->_registeredProductIds, (std::vector<std::string>{"5", "7"}));
  EXPECT_TRUE(log.Contains("[TapTapSDKMgr] IAP 注册商品 2 个: 5, 7"));
  auto init = PurchasingStandIn::CallsOf("Initialize");
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].args["products"], json({"5", "7"}));
  EXPECT_EQ(init[0].args["clientId"], "abcdefghij01234567");
  EXPECT_EQ(init[0].args["regionCode"], 0);
  // The failure queued above has not arrived yet, so the started flag is still set and the call is
  // ignored.
  m->InitIAP();  // while it runs
  EXPECT_TRUE(log.Contains("[TapTapSDKMgr] IAP 初始化已启动过，忽略重复调用"));
  Frames();
  EXPECT_TRUE(log.Contains("[TapTapIAP] 初始化失败: AppNotKnown, message: no app, 本次注册商品: 5, 7"));
  // A failure clears the flag, which is what lets the next InitIAP try again. Success keeps it
  // set.
  EXPECT_FALSE(m->_iapInitStarted);
  EXPECT_FALSE(m->IsIAPReady());

  // After the failure it initialises again; the store knows only 7.
  PurchasingStandIn::Queue("initialize", {{"products", {"7"}}});
  m->InitIAP();
  Frames();
  EXPECT_EQ(PurchasingStandIn::CallsOf("Initialize").size(), 2u);
  EXPECT_TRUE(m->IsIAPReady());
  EXPECT_TRUE(log.Contains("[TapTapIAP] 初始化成功，请求 2 个商品，拉到 1 个"));
  EXPECT_TRUE(log.Contains("个商品商店里没有: 5；"));
  m->InitIAP();  // after it succeeded
  // One line from the call made while the first attempt ran and one from the call just above.
  // Initialize itself stays at two calls.
  EXPECT_EQ(log.Count("[TapTapSDKMgr] IAP 初始化已启动过，忽略重复调用"), 2);
  EXPECT_EQ(PurchasingStandIn::CallsOf("Initialize").size(), 2u);
}

TEST_F(TapTapTest, InitIAPSkipsEveryPlatformButAndroid) {
  for (const char* platform : {"WindowsPlayer", "IPhonePlayer", "WindowsEditor"}) {
    // The profile decides which platform the manager believes it runs on, so it has to be set
    // before Make and InitIAP.
    ASSERT_EQ(engine::Device::SetProfileJson(json({{"platform", platform}}).dump()), "");
    TapTapSDKMgr* m = Make();
    Charges({6001});
    engine::LogCapture log;
    m->InitIAP();
    EXPECT_TRUE(log.Contains(std::string("[TapTapSDKMgr] 当前平台 ") + platform +
                             " 不支持 TapTap IAP，跳过初始化，请在 Android 真机上验证"))
        << platform;
    EXPECT_FALSE(m->_iapInitStarted);
    EXPECT_TRUE(PurchasingStandIn::CallsOf("Initialize").empty());
    // Each platform gets a new manager, and the frame lets the destruction take effect before the
    // next one is made.
    engine::GameObject::Destroy(m->gameObject());
    Frames(1);
  }
  // The profile belongs to the whole process, so without this later tests would run as
  // WindowsEditor and skip the store.
  engine::Device::ResetProfile();
}

TEST_F(TapTapTest, PurchaseBeforeTheStoreIsReadyAnswersZeroOrSkipsANullCallBack) {
  TapTapSDKMgr* m = Make();
  engine::LogCapture log;
  m->OnPurchaseClicked("6001", nullptr);  // must not call the missing call-back
  int got = -1;
  m->OnPurchaseClicked("6002", [&](int r) { got = r; });
  // Answered inside the call, with no frame needed, and the call-back is not kept, so a later
  // purchase cannot call it.
  EXPECT_EQ(got, 0);
  EXPECT_FALSE(m->CurPayCall);
  // The search text stops at "600", which matches the lines for both 6001 and 6002.
  EXPECT_EQ(log.Count("[TapTapIAP] 发起购买失败：IAP 尚未初始化完成（controller == null），商品 600"), 2);
  EXPECT_TRUE(PurchasingStandIn::CallsOf("InitiatePurchase").empty());
}

TEST_F(TapTapTest, PurchasesCompleteFailAndKeepTheCallBackOfOneStartedInside) {
  TapTapSDKMgr* m = Ready();
  engine::LogCapture log;
  // No login: the payload starts with "unknown".
  std::vector<std::string> got;
  PurchasingStandIn::Queue("purchase", {{"transactionId", "T-1"}, {"receipt", "R-secret-1"}});
  m->OnPurchaseClicked("6001", [&](int r) {
    got.push_back("first " + std::to_string(r));
    // A purchase started inside the call-back keeps its own.
    m->OnPurchaseClicked("6002", "my-payload",
                         [&](int r2) { got.push_back("second " + std::to_string(r2)); });
  });
  // The default payload is user id, product id and a 13-digit number, joined by "|". The explicit
  // one given for 6002 is passed on unchanged.
  EXPECT_TRUE(std::regex_match(m->LastPayload(), std::regex("unknown\\|6001\\|[0-9]{13}")))
      << m->LastPayload();
  EXPECT_TRUE(log.Contains("[TapTapIAP] 组装 payload 时拿不到 unionId，请确认支付前已完成 TapTap 登录"));
  Frames();
  EXPECT_EQ(got, (std::vector<std::string>{"first 1", "second 1"}));
  EXPECT_EQ(m->LastPayload(), "my-payload");
  EXPECT_EQ(PurchasingStandIn::ProcessResults(),
            (std::vector<PurchaseProcessingResult>{PurchaseProcessingResult::Complete,
                                                   PurchaseProcessingResult::Complete}));
  auto calls = PurchasingStandIn::CallsOf("InitiatePurchase");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args, json({{"productId", "6002"}, {"payload", "my-payload"}}));
  EXPECT_TRUE(log.Contains("[TapTapIAP] 购买成功: 6001, transactionId: T-1, payload: unknown|6001|"));
  // The receipt goes through the purchase but must not reach the log, unlike the transaction id.
  EXPECT_FALSE(log.Contains("R-secret-1"));

  // A cancelled purchase and one of a product the store does not list.
  got.clear();
  PurchasingStandIn::Queue("purchase", {{"fail", "UserCancelled"}});
  m->OnPurchaseClicked("6003", [&](int r) { got.push_back("cancelled " + std::to_string(r)); });
  Frames();
  // 9999 is not in the charge table, so the store fails the purchase with an empty product id, as
  // the second log line shows.
  m->OnPurchaseClicked("9999", [&](int r) { got.push_back("unknown " + std::to_string(r)); });
  Frames();
  EXPECT_EQ(got, (std::vector<std::string>{"cancelled 0", "unknown 0"}));
  EXPECT_TRUE(log.Contains("[TapTapIAP] 购买失败: 6003, reason: UserCancelled"));
  EXPECT_TRUE(log.Contains("[TapTapIAP] 购买失败: , reason: ProductUnavailable"));
  EXPECT_FALSE(m->CurPayCall);
}

TEST_F(TapTapTest, ThrowingPurchaseCallBackIsLoggedAndTheNextPurchaseGoesOn) {
  TapTapSDKMgr* m = Ready();
  engine::LogCapture log;
  m->OnPurchaseClicked("6001", [](int) { throw std::runtime_error("script broke"); });
  int got = -1;
  m->OnPurchaseClicked("6002", [&](int r) { got = r; });  // replaces the first call-back
  // There is one slot for the call-back, so of three purchases started before any frame only this
  // last call-back is left. The first completion uses it up and the others find the slot empty, so
  // got stays -1.
  m->OnPurchaseClicked("6003", [](int) { throw std::runtime_error("script broke again"); });
  Frames();
  EXPECT_EQ(got, -1);
  EXPECT_TRUE(log.Contains("purchasing listener call-back ProcessPurchase failed: script broke again"));
  m->OnPurchaseClicked("6010", [&](int r) { got = r; });
  Frames();
  EXPECT_EQ(got, 1);
  // All four purchases reached the store: replacing a call-back does not cancel the purchase it
  // belonged to.
  EXPECT_EQ(PurchasingStandIn::CallsOf("InitiatePurchase").size(), 4u);
}

TEST_F(TapTapTest, HeldAnswersAfterTheManagerIsGoneFindItGone) {
  TapTapSDKMgr* m = Ready();
  // "hold" keeps the answer back until Release, which lets the test destroy the manager in
  // between.
  TapTapStandIn::Queue("login", "hold");
  PurchasingStandIn::Queue("purchase", "hold");
  auto login = m->DoTapLogin();
  int got = -1;
  m->OnPurchaseClicked("6001", [&](int r) { got = r; });
  engine::GameObject::Destroy(m->gameObject());
  Frames(1);
  std::thread([] {
    EXPECT_TRUE(TapTapStandIn::Release("login", {{"unionId", "late"}}));
    EXPECT_TRUE(PurchasingStandIn::Release("purchase", json::object()));
  }).join();
  Frames();
  // The login task must still finish, with false, so that nobody awaits it forever. The purchase
  // call-back and the login event stay silent.
  ASSERT_TRUE(login.IsCompleted());
  EXPECT_FALSE(login.Result());
  EXPECT_EQ(got, -1);
  EXPECT_TRUE(events_->seen.empty());
}

TEST_F(TapTapTest, NoLogLineCarriesTheClientToken) {
  // Starts before the manager is made, so the lines written during Init, where the token is handed
  // over, are searched as well.
  engine::LogCapture log;
  TapTapSDKMgr* m = Ready();
  ASSERT_TRUE(Await(m->DoTapLogin()));
  ASSERT_TRUE(Await(m->StartCheckCompliance()));
  int got = -1;
  m->OnPurchaseClicked("6010", [&](int r) { got = r; });
  ASSERT_TRUE(test_support::StepUntil([&] { return got == 1; }, 10));
  m->ShowHelpPanel("title", "content", "ok");
  // Guards the loop below, which would pass without checking anything if the log were empty.
  ASSERT_GT(log.Entries().size(), 5u);
  for (const auto& e : log.Entries()) EXPECT_EQ(e.text.find(kToken), std::string::npos) << e.text;
}

}  // namespace
}  // namespace platform_test
