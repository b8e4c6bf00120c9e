// The channel SDK manager: the privacy consent that start-up waits for, the
// user state the listener keeps, and the SDK calls with the role record.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/sdk/quick_sdk.h"
#include "src/platform/factory/sdk_mgr_factory.h"
#include "src/platform/quick/quick_sdk_mgr.h"
#include "src/platform/zorv/zorv_sdk_mgr.h"
#include "tests/platform/channel_fixture.h"

namespace platform_test {
namespace {

using engine::sdk::QuickSDK;

// Each test drives the manager from the SDK's side. QuickSDK::Fire plays a call-back by its name,
// Frame() lets it arrive, and Events() then gives what the bound keys received, as text such as
// "ON_SDK_LOGIN_FAILED(network)". An event whose key ListenAll does not bind leaves no trace
// there.
class QuickTest : public ChannelFixture {
 protected:
  void SetUp() override {
    ChannelFixture::SetUp();
    ListenAll();
  }
  // Kept apart from SetUp because the consent test clears EventCenter for each row and has to bind
  // the same keys again.
  void ListenAll() {
    Listen({"ON_SDK_LOGIN_SUCCESS", "ON_SDK_SWITCH_ACCOUNT_SUCCESS", "ON_SDK_LOGIN_FAILED",
            "ON_SDK_LOGOUT_SUCCESS", "ON_SDK_PAY_FAILED", "ON_SDK_PAY_CANCEL",
            MyQuickSDKListener::ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT});
  }
  // Goes through the factory with type 3, so the tests cover the same path as start-up. A failed
  // cast only records a failure and still returns null; a caller that wants to stop there has to
  // assert on the result.
  QuickSDKMgr* Start() {
    auto* m = dynamic_cast<QuickSDKMgr*>(SDKMgrFactory::Start(3, [this] { ++awoken_; }));
    EXPECT_NE(m, nullptr);
    return m;
  }
  // Counts runs of the continuation passed to Start or Init: 0 means start-up is still waiting, 1
  // that it went on once.
  int awoken_ = 0;
};

// Only a stored 1 skips the dialog. A stored 0, left by an earlier refusal, asks again just as a
// missing value does.
TEST_F(QuickTest, StartUpWaitsForConsentThenGoesOnOnce) {
  struct Case {
    const char* name;
    int stored;          // -1: nothing stored
    const char* answer;  // the dialog's call-back, or null
    int awoken, inits, privacy, stored_after;
    bool quits;
  };
  const Case cases[] = {
      {"first launch, agreed", -1, "onPrivaceAgree", 1, 1, 1, 1, false},
      {"first launch, no answer yet", -1, nullptr, 0, 0, 1, -1, false},
      {"consent stored", 1, nullptr, 1, 1, 0, 1, false},
      {"refused", -1, "onPrivaceRefuse", 0, 0, 1, 0, true},
      {"refused before, agreed now", 0, "onPrivaceAgree", 1, 1, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Call counts, preferences, bindings and the tape would otherwise carry over from the row
    // before and spoil the exact counts below. ClearAll also drops the fixture's own bindings, so
    // ListenAll has to come after it.
    test_support::ResetWorld();
    engine::Application::Get().SetPersistentDataPath(dir_.string());
    engine::PlayerPrefs::DeleteAll();
    EventCenter::ClearAll();
    tape_->events.clear();
    ListenAll();
    awoken_ = 0;
    if (c.stored >= 0) engine::PlayerPrefs::SetInt("ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE", c.stored);
    engine::LogCapture log;
    QuickSDKMgr* m = Start();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Type(), SDKType::Quick);
    // Holds in every row, before any answer is fired: the dialog's answer comes through this
    // listener, so it must be set before consent is known.
    EXPECT_EQ(QuickSDK::CallCount("setListener"), 1);
    if (c.answer) QuickSDK::Fire(c.answer);
    Frame();
    EXPECT_EQ(awoken_, c.awoken);
    EXPECT_EQ(QuickSDK::CallCount("init"), c.inits);
    EXPECT_EQ(QuickSDK::CallCount("showPrivace"), c.privacy);
    EXPECT_EQ(log.Count("ShowPrivace========来调起隐私弹窗"), c.privacy);
    // A stored_after of -1 means the key must be absent, not that it holds -1: a dialog left
    // unanswered must write nothing, so that the next launch asks again.
    EXPECT_EQ(engine::PlayerPrefs::HasKey("ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE"), c.stored_after >= 0);
    if (c.stored_after >= 0) {
      EXPECT_EQ(engine::PlayerPrefs::GetInt("ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE"), c.stored_after);
    }
    // Refusing leaves through both doors, the SDK's exitGame and the application's own quit. The
    // other rows must touch neither.
    EXPECT_EQ(QuickSDK::CallCount("exitGame"), c.quits ? 1 : 0);
    EXPECT_EQ(engine::Application::Get().quitRequested(), c.quits);
    if (c.answer) {
      ASSERT_EQ(Events().size(), 1u);
      EXPECT_EQ(Events()[0],
                std::string("ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT(") + (c.quits ? "False" : "True") + ")");
    }
  }
}

TEST_F(QuickTest, ALateConsentInitialisesAgainWithoutASecondContinuation) {
  QuickSDKMgr* m = Start();
  QuickSDK::Fire("onPrivaceAgree");
  Frame();
  EXPECT_EQ(awoken_, 1);
  // The script shows the dialog again and the user agrees again.
  m->ShowPrivace();
  // The second consent runs the SDK's init again, giving 2, but start-up must not go on twice, so
  // awoken_ stays at 1.
  QuickSDK::Fire("onPrivaceAgree");
  Frame();
  EXPECT_EQ(QuickSDK::CallCount("init"), 2);
  EXPECT_EQ(awoken_, 1);
  // A second Init leaves one binding of the consent handler.
  m->Init([this] { ++awoken_; });
  m->Init([this] { ++awoken_; });
  // Consent is stored by now, so both calls go on at once with no Frame between: 1 from start-up
  // plus 1 for each Init makes 3.
  EXPECT_EQ(awoken_, 3);  // each Init's own continuation, once
  EXPECT_EQ(EventCenter::HandlerCount(MyQuickSDKListener::ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT,
                                      engine::Object(std::make_shared<engine::ComponentRef>(m))),
            1u);
}

TEST_F(QuickTest, TheListenerKeepsTheUserAndTurnsCallbacksIntoEvents) {
  // With consent stored, start-up shows no dialog, so no consent event gets into the list compared
  // below.
  engine::PlayerPrefs::SetInt("ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE", 1);
  QuickSDKMgr* m = Start();
  EXPECT_FALSE(m->QuickIsLogged());
  engine::LogCapture log;
  // The empty uid decides only QuickIsLogged. The event and the log line still go out, which is
  // why ON_SDK_LOGIN_SUCCESS and its log text are each expected twice.
  QuickSDK::Fire("onLoginSuccess", {{"uid", ""}, {"userName", "n"}});
  Frame();
  EXPECT_FALSE(m->QuickIsLogged());  // an empty user id is no login
  // Both call-backs wait for the same Frame and must run in the order fired: u1 is stored first
  // and then replaced by u2.
  QuickSDK::Fire("onLoginSuccess", {{"uid", "u1"}});
  QuickSDK::Fire("onSwitchAccountSuccess", {{"uid", "u2"}});
  Frame();
  EXPECT_TRUE(m->QuickIsLogged());
  EXPECT_EQ(m->userInfo->uid, "u2");
  QuickSDK::Fire("onLoginFailed", {{"errMsg", "network"}});
  QuickSDK::Fire("onPayFailed", {{"orderId", "o1"}, {"cpOrderId", "c1"}});
  QuickSDK::Fire("onPayCancel", {{"orderId", "o2"}});
  // This one and onFailed are checked through the log, since ListenAll binds no key for them.
  QuickSDK::Fire("onPaySuccess", {{"orderId", "o3"}});
  QuickSDK::Fire("onFailed", "boom");
  QuickSDK::Fire("onLogoutSuccess");
  Frame();
  EXPECT_FALSE(m->QuickIsLogged());
  EXPECT_EQ(m->userInfo, nullptr);
  EXPECT_EQ(Events(), (std::vector<std::string>{"ON_SDK_LOGIN_SUCCESS()", "ON_SDK_LOGIN_SUCCESS()",
                                                "ON_SDK_SWITCH_ACCOUNT_SUCCESS()",
                                                "ON_SDK_LOGIN_FAILED(network)", "ON_SDK_PAY_FAILED(Object)",
                                                "ON_SDK_PAY_CANCEL(Object)", "ON_SDK_LOGOUT_SUCCESS()"}));
  EXPECT_EQ(log.Count("登录成功了！！"), 2);
  EXPECT_EQ(log.Count("登录失败了！！"), 1);
  EXPECT_TRUE(log.Contains("orderId: o3"));
  EXPECT_TRUE(log.Contains("MyQuickSDKListener.onFailed, Detail: boom"));
  QuickSDK::Fire("onExitSuccess");
  Frame();
  EXPECT_TRUE(engine::Application::Get().quitRequested());
}

TEST_F(QuickTest, ACallbackUnderAnotherManagerWarnsAndStillLogsAndDispatches) {
  auto* go = engine::GameObject::Create("[SDKMgr]");
  AbstructSDKMgr::Publish(go->AddComponent<ZorvSDKMgr>());
  // No QuickSDKMgr is started here, so the test sets the listener itself; without that the fired
  // call-backs would have no receiver.
  QuickSDK::setListener(MyQuickSDKListener::Inst());
  engine::LogCapture log;
  for (const char* cb : {"onLoginSuccess", "onSwitchAccountSuccess", "onLogoutSuccess"})
    QuickSDK::Fire(cb, {{"uid", "u1"}});
  Frame();
  EXPECT_EQ(log.Count("the SDK manager is not the channel SDK's"), 3);
  EXPECT_EQ(log.Count("登录成功了！！"), 1);
  EXPECT_EQ(Events(), (std::vector<std::string>{"ON_SDK_LOGIN_SUCCESS()", "ON_SDK_SWITCH_ACCOUNT_SUCCESS()",
                                                "ON_SDK_LOGOUT_SUCCESS()"}));
  // No manager at all goes the same way.
  GlobalVar::SDKMgr = engine::Object();
  // Calls the listener directly instead of through Fire, so the fourth warning is there without
  // another Frame.
  MyQuickSDKListener::Inst()->onLoginSuccess(std::make_shared<engine::sdk::QuickUserInfo>());
  EXPECT_EQ(log.Count("the SDK manager is not the channel SDK's"), 4);
}

TEST_F(QuickTest, AThrowingHandlerIsLoggedAndLaterCallbacksRun) {
  engine::PlayerPrefs::SetInt("ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE", 1);
  QuickSDKMgr* m = Start();
  auto owner = std::make_shared<EventTape>();
  EventCenter::Bind(
      "ON_SDK_LOGIN_SUCCESS", engine::Object(owner),
      [](const engine::Object&, const engine::ObjectArray&) { throw std::runtime_error("handler broke"); });
  engine::LogCapture log;
  QuickSDK::Fire("onLoginSuccess", {{"uid", "u1"}});
  // Queued behind the failing login and taken in the same Frame, so it runs only if the exception
  // is caught for each call-back and not around the whole queue.
  QuickSDK::Fire("onLogoutSuccess");
  Frame();
  EXPECT_TRUE(log.Contains("channel SDK call-back onLoginSuccess failed: handler broke"));
  EXPECT_EQ(m->userInfo, nullptr);  // the logout still ran
  EXPECT_EQ(Events().back(), "ON_SDK_LOGOUT_SUCCESS()");
}

TEST_F(QuickTest, CallbacksFromAnotherThreadArriveOnTheMainThread) {
  engine::PlayerPrefs::SetInt("ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE", 1);
  QuickSDKMgr* m = Start();
  std::thread t([] { QuickSDK::Fire("onLoginSuccess", {{"uid", "far"}}); });
  t.join();
  // The thread has been joined, so the call-back has certainly been fired by now. A null userInfo
  // therefore shows that it is waiting for Frame, not that the thread was slow.
  EXPECT_EQ(m->userInfo, nullptr);  // not before the main thread takes it
  Frame();
  ASSERT_NE(m->userInfo, nullptr);
  EXPECT_EQ(m->userInfo->uid, "far");
  ASSERT_EQ(tape_->threads.size(), 1u);
  EXPECT_EQ(tape_->threads[0], std::this_thread::get_id());
}

TEST_F(QuickTest, RoleReportsAndPaymentCarryTheRoleAndAnswersComeFromTheProfile) {
  // A single value such as channelType is a fixed answer. A list is handed out one by one and its
  // last entry repeats, so userId gives "a", "b", "b".
  ASSERT_EQ(engine::Device::SetProfileJson(R"({"quick": {"answers": {"channelType": 9,
      "userId": ["a", "b"], "channelName": "store"}}})"),
            "");
  engine::PlayerPrefs::SetInt("ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE", 1);
  QuickSDKMgr* m = Start();
  m->roleInfo->gameRoleID = "r7";
  m->SubmitCreateRole();
  m->SubmitEnterGame();
  m->SubmitUpdateRole();
  auto order = std::make_shared<engine::sdk::QuickOrderInfo>();
  order->cpOrderID = "cp1";
  order->amount = 6;
  m->Pay(order);
  m->roleInfo = nullptr;  // the script may clear it
  m->SubmitUpdateRole();
  // With neither order nor role the call still reaches the SDK, with empty fields. The loop below
  // then builds "pay " + "" + " " + "", which is "pay" followed by two spaces.
  m->Pay(nullptr);
  const auto& calls = QuickSDK::Calls();
  std::vector<std::string> roles;
  for (const auto& c : calls)
    if (c.method == "createRole" || c.method == "enterGame" || c.method == "updateRole")
      roles.push_back(c.args[0]["gameRoleID"].get<std::string>());
    else if (c.method == "pay")
      roles.push_back("pay " + c.args[0]["cpOrderID"].get<std::string>() + " " +
                      c.args[1]["gameRoleID"].get<std::string>());
  EXPECT_EQ(roles, (std::vector<std::string>{"r7", "r7", "r7", "pay cp1 r7", "", "pay  "}));
  EXPECT_EQ(m->GetChannelType(), 9);
  EXPECT_EQ(m->GetUserId(), "a");
  EXPECT_EQ(m->GetUserId(), "b");
  EXPECT_EQ(m->GetUserId(), "b");
  // A queued answer goes before the profile's list, which would have given "b" again.
  QuickSDK::QueueAnswer("userId", "q");
  EXPECT_EQ(m->GetUserId(), "q");
  EXPECT_EQ(m->GetChannelName(), "store");
  EXPECT_EQ(m->Ver(), "");
  m->QuickLogin();
  m->QuickLogout();
  m->Exit();
  EXPECT_EQ(QuickSDK::CallCount("login") + QuickSDK::CallCount("logout") + QuickSDK::CallCount("exit"), 3);
}

}  // namespace
}  // namespace platform_test
