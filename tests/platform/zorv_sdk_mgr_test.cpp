// The publisher SDK manager: its calls into the SDK (and forced mode), the
// call-backs as events, the login token, and what never reaches a log.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/sdk/publisher_sdk.h"
#include "src/platform/zorv/zorv_json.h"
#include "tests/platform/zorv_fixture.h"

namespace platform_test {
namespace {

using engine::Device;
using engine::JavaAnswer;

// Checks the manager through the device's record of activity calls: the tests look at how many
// calls were made, and at the name and typed arguments of the newest.
class ZorvSdkMgrTest : public ZorvFixture {
 protected:
  // Renders the newest call as method(arg arg), or as empty text when there was none. The
  // rendering shows the types: a float ends in f, a 64-bit integer in L, and strings are quoted.
  static std::string LastCall() {
    const auto& calls = Device::ActivityCalls();
    if (calls.empty()) return "";
    std::string s = calls.back().method + "(";
    for (size_t i = 0; i < calls.back().args.size(); ++i)
      s += (i ? " " : "") + engine::JavaArgText(calls.back().args[i]);
    return s + ")";
  }
  // A running total, so tests compare it before and after a step instead of expecting a fixed
  // number.
  static size_t Calls() { return Device::ActivityCalls().size(); }
};

TEST_F(ZorvSdkMgrTest, CallsReachTheSdkByNameUnlessForced) {
  ASSERT_EQ(Device::SetProfileJson(R"({"activity": {"getChannelID": 42, "getAppID": 3, "isLogged": true,
      "isSupportShowAccountCenter": true, "getDeviceUID": "udid-1", "getBuildInfo_MODEL": "M1",
      "getDeviceIDRandom": "rnd-9", "getCommonInfo": null}})"),
            "");
  ZorvSDKMgr* m = Make();
  struct Case {
    const char* method;
    std::function<std::string()> call;
    std::string answer, forced;  // forced "-": the SDK is still asked
  };
  // Keeps a null answer apart from an empty string: getCommonInfo is null when the SDK is asked,
  // but empty in forced mode.
  auto text = [](const std::optional<std::string>& s) { return s ? *s : std::string("<null>"); };
  const Case cases[] = {
      {"getChannelID", [&] { return std::to_string(m->getChannelID()); }, "42", "0"},
      {"getAppID", [&] { return std::to_string(m->getAppID()); }, "3", "0"},
      {"getSubChannelID", [&] { return std::to_string(m->getSubChannelID()); }, "0", "0"},
      {"isSupportShowAccountCenter", [&] { return std::to_string(m->isSupportShowAccountCenter()); }, "1",
       "0"},
      {"getDeviceUID", [&] { return text(m->getDeviceUID()); }, "udid-1", ""},
      {"getBuildInfo_MODEL", [&] { return text(m->GetText("getBuildInfo_MODEL")); }, "M1", ""},
      {"getCommonInfo", [&] { return text(m->getCommonInfo()); }, "<null>", ""},
      {"getDeviceIDRandom", [&] { return text(m->getDeviceIDRandom()); }, "rnd-9", "-"},
      {"login", [&] { return m->login(), std::string(); }, "", ""},
      {"setSDKListener", [&] { return m->setSDKListener(), std::string(); }, "", ""},
      {"toast", [&] { return m->toast("hi"), std::string(); }, "", ""},
  };
  // Both modes run on the same manager, so the setting must be read at the time of each call and
  // not once at creation.
  for (bool forced : {false, true}) {
    settings_->ForceUseDefaultLoginMode = forced;
    for (const Case& c : cases) {
      size_t before = Calls();
      std::string got = c.call();
      // getChannelID, for example, gives 42 with one SDK call when not forced, and 0 with no call
      // when forced. getDeviceIDRandom is marked "-" and gives "rnd-9" in both modes.
      bool asked = !forced || c.forced == "-";
      EXPECT_EQ(got, asked ? c.answer : c.forced) << c.method << " forced=" << forced;
      // Fatal, because the next check reads the last recorded call and needs one to exist.
      ASSERT_EQ(Calls(), before + (asked ? 1 : 0)) << c.method << " forced=" << forced;
      if (asked) {
        EXPECT_EQ(Device::ActivityCalls().back().method, c.method);
      }
    }
    // Holds in both modes: the profile sets no token, and its common info is null.
    EXPECT_EQ(m->getZorvToken(), nullptr);
    EXPECT_EQ(m->isEmulator(), 0);
    // isLogged always asks.
    auto t = m->isLogged();
    // The task is already complete when it is returned, with no frame stepped.
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_TRUE(t.Result());
    EXPECT_EQ(Device::ActivityCalls().back().method, "isLogged");
  }
}

TEST_F(ZorvSdkMgrTest, ErrorsOfTheCallReachTheCaller) {
  ASSERT_EQ(Device::SetProfileJson(R"({"activity": {"isLogged": {"raise": "no activity"},
      "getChannelID": "seven", "login": {"raise": "no such method"}}})"),
            "");
  ZorvSDKMgr* m = Make();
  // isLogged hands its error over inside the task, and it is thrown when the result is read. The
  // plain calls below throw directly, including getChannelID, whose text answer "seven" is no
  // integer.
  auto t = m->isLogged();
  ASSERT_TRUE(t.IsFaulted());
  EXPECT_THROW(t.Result(), engine::ActivityCallError);
  EXPECT_THROW(m->getChannelID(), engine::ActivityCallError);
  EXPECT_THROW(m->login(), engine::ActivityCallError);
}

TEST_F(ZorvSdkMgrTest, PayAndRoleReportPassTypedValuesInOrder) {
  ZorvSDKMgr* m = Make();
  engine::LogCapture log;
  m->pay("cp1", "p1", "Gem", "Gems", 6.5f, 2, 10, "r1", "Ann", 30, "v3", 100, "s1", "S One", "o1", "ext");
  EXPECT_EQ(LastCall(),
            "pay(\"cp1\" \"p1\" \"Gem\" \"Gems\" 6.5f 2 10 \"r1\" \"Ann\" 30 \"v3\" 100 \"s1\" \"S One\" "
            "\"o1\" \"ext\")");
  // The log shows the price as plain 6.5; the f suffix belongs only to the rendering of the call.
  EXPECT_TRUE(log.Contains("cp1,p1,Gem,Gems,6.5,2,10,r1,Ann,30,v3,100,s1,S One,o1,ext"));
  // The level-up type reaches the SDK as 4. The time doesn't fit in 32 bits and must go over as a
  // 64-bit value, the missing text as null, and the empty list as [].
  m->submitExtraData(ZorvSDKMgr::TYPE_LEVEL_UP, "r1", "Ann", "30", 3, int64_t{1700000000123}, "t", 99, "Gold",
                     "z1", "Zone", 5, "S", 6, std::nullopt, "f", 1000, 7, "Party", 8, "Lead", {1, 2}, {3}, {},
                     {"Bo"});
  EXPECT_EQ(LastCall(),
            "submitExtraData(4 \"r1\" \"Ann\" \"30\" 3 1700000000123L \"t\" 99 \"z1\" \"Zone\" 5 \"S\" 6 "
            "null \"f\" "
            "1000 7 \"Party\" 8 \"Lead\" [1,2] [3] [] [\"Bo\"])");
  // Twenty-five values go in and 24 come out. The SDK matches arguments by position, so a name
  // slipped in after 99 would shift the rest.
  EXPECT_EQ(Device::ActivityCalls().back().args.size(), 24u);  // the money name is not passed
  settings_->ForceUseDefaultLoginMode = true;
  size_t before = Calls();
  m->pay("cp1", "p1", "Gem", "Gems", 6.5f, 2, 10, "r1", "Ann", 30, "v3", 100, "s1", "S One", "o1", "ext");
  EXPECT_EQ(Calls(), before);
}

TEST_F(ZorvSdkMgrTest, CallbacksDispatchTheirEventsWithTheirEffects) {
  ZorvSDKMgr* m = Make();
  engine::LogCapture log;
  m->mySwitchLogin("a");
  m->myLogout("b");
  m->myExit("c");
  m->onSwitchAccount("d");
  m->onNoSupportShowAccountCenter("e");
  m->loginFail("why");
  // Codes other than "1" still raise their event but leave sdkInited false, even when they aren't
  // numbers, like "abc" below.
  m->onReceiveCode("2");
  EXPECT_FALSE(m->sdkInited);
  m->onReceiveCode("abc");
  m->loginSuccess(R"({"success": true, "userId": 7, "token": "tk", "timestamp": 1099511627776})");
  EXPECT_TRUE(m->loggined);
  ASSERT_NE(m->zorvToken, nullptr);
  EXPECT_EQ(m->zorvToken->userId, 7);
  // 1099511627776 is 2^40, which a 32-bit timestamp would lose.
  EXPECT_EQ(m->zorvToken->timestamp, int64_t{1} << 40);
  m->onLogout("f");
  EXPECT_FALSE(m->loggined);
  EXPECT_NE(m->zorvToken, nullptr);  // the token stays
  const std::vector<std::string> want = {
      "ZorvSDKMySwitchLoginCall:a",
      "ZorvSDKMyLogoutCall:b",
      "ZorvSDKMyExitCall:c",
      "ZorvSDKOnSwitchAccountCall:d",
      "ZorvSDKOnNoSupportShowAccountCenterCall:e",
      "ZorvSDKLoginFailCall:why",
      "ZorvSDKOnReceiveCodeCall:2",
      "ZorvSDKOnReceiveCodeCall:abc",
      "ZorvSDKLoginSuccessCall:" +
          std::string(R"({"success": true, "userId": 7, "token": "tk", "timestamp": 1099511627776})"),
      "ZorvSDKOnLogoutCall:f"};
  // Compares the whole list, so a missing, doubled or reordered event fails.
  EXPECT_EQ(events_->events, want);
  EXPECT_TRUE(log.Contains("loginFail==========：why"));
  EXPECT_TRUE(log.Contains("onReceiveCode=======：2"));
  EXPECT_TRUE(log.Contains("onReceiveCode=======：abc"));
  // Listeners receive the login text in full, token included, but the log must not.
  EXPECT_FALSE(log.Contains("tk"));
}

TEST_F(ZorvSdkMgrTest, SdkTextsInLogLinesAreValidUtf8) {
  struct Case {
    std::string in, out;
  };
  // A sequence that is cut short becomes one mark: E4 BD before "x" gives a single U+FFFD, and the
  // x survives. An encoded surrogate also gives one mark, while the overlong pair C0 AF gives one
  // per byte. Valid text passes through unchanged.
  const Case cases[] = {{"ok \xe4\xbd\xa0", "ok \xe4\xbd\xa0"},
                        {"a\xff"
                         "b",
                         "a\xef\xbf\xbd"
                         "b"},
                        {"\xc3", "\xef\xbf\xbd"},
                        {"\xe4\xbd"
                         "x",
                         "\xef\xbf\xbd"
                         "x"},
                        {"\xed\xa0\x80", "\xef\xbf\xbd"},  // a surrogate
                        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"}};
  for (const Case& c : cases) EXPECT_EQ(zorv_json::ValidUtf8(c.in), c.out);
  ZorvSDKMgr* m = Make();
  engine::LogCapture log;
  m->loginFail("bad\xff");
  m->onReceiveCode("\xfe");
  EXPECT_TRUE(log.Contains("loginFail==========：bad\xef\xbf\xbd"));
  EXPECT_TRUE(log.Contains("onReceiveCode=======：\xef\xbf\xbd"));
}

TEST_F(ZorvSdkMgrTest, ForcedModeIgnoresEveryCallback) {
  ZorvSDKMgr* m = Make();
  settings_->ForceUseDefaultLoginMode = true;
  engine::LogCapture log;
  // Takes the names from the manager's own list, so a call-back added there is covered too. The
  // argument "1" would set sdkInited if the mode were not forced.
  for (const std::string& name : ZorvSDKMgr::CallbackNames())
    engine::sdk::MessageRouter::Deliver("[SDKMgr]", name, "1");
  EXPECT_FALSE(m->loggined);
  EXPECT_FALSE(m->sdkInited);
  EXPECT_TRUE(events_->events.empty());
  // Forced mode must return before logging as well as before dispatching.
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ZorvSdkMgrTest, CallbacksFromAnotherThreadArriveOnTheMainThread) {
  ZorvSDKMgr* m = Make();
  std::thread t([] {
    engine::sdk::MessageRouter::Send("[SDKMgr]", "loginSuccess", R"({"userId": 5})");
    engine::sdk::MessageRouter::Send("[SDKMgr]", "onLogout", "bye");
  });
  // After the join both messages have been sent, so the empty list below shows that they are
  // waiting and not merely late.
  t.join();
  EXPECT_TRUE(events_->events.empty());
  // A single frame delivers everything waiting, in the order it was sent.
  Frame();
  ASSERT_EQ(events_->events.size(), 2u);
  EXPECT_EQ(events_->events[1], "ZorvSDKOnLogoutCall:bye");
  EXPECT_EQ(m->zorvToken->userId, 5);
}

TEST_F(ZorvSdkMgrTest, TokensAreReadStrictlyAndNeverShown) {
  const std::string secret = "S3CRET-TOKEN-VALUE";
  struct Case {
    std::string json;
    std::string error;  // "" when it reads
  };
  // Integer fields are checked for range and for whole values: 2147483648 and 9223372036854775808
  // are each one past their maximum and 1.5 has a fraction, while 7.0 counts as 7 and the smallest
  // 64-bit value is accepted. A null token reads without error.
  const Case cases[] = {
      {R"({"userId": 1e300, "token": ")" + secret + R"("})",
       "ZorvToken: field userId is not a 32-bit integer"},
      {R"({"userId": 2147483648})", "ZorvToken: field userId is not a 32-bit integer"},
      {R"({"userId": 1.5})", "ZorvToken: field userId is not a 32-bit integer"},
      {R"({"timestamp": 9223372036854775808})", "ZorvToken: field timestamp is not a 64-bit integer"},
      {R"({"token": ")" + secret, "ZorvToken: not valid JSON at byte"},
      {"[" + secret + "]", "ZorvToken: not valid JSON at byte"},
      {"\"" + secret + "\"", "ZorvToken: not a JSON object"},
      {std::string(600, '[') + secret, "ZorvToken: JSON nested deeper than 512 levels"},
      {R"({"isAdult": 1})", "ZorvToken: field isAdult is not a boolean"},
      {R"({"userId": 7.0, "timestamp": -9223372036854775808, "token": null})", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    auto t = ZorvToken::Parse(c.json, error);
    EXPECT_EQ(t == nullptr, !c.error.empty()) << c.json.substr(0, 40);
    // Only the start is compared, since the syntax errors go on with a byte position.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.json.substr(0, 40);
    // An error may name the field or the position, but must not quote the input, which could hold
    // a token.
    EXPECT_EQ(error.find(secret), std::string::npos);
  }
  // Through the manager: the event goes, the old token stays, and neither
  // the log nor the standard output holds the text.
  ZorvSDKMgr* m = Make();
  // A good token goes in first, so that a failed parse replacing or clearing it would be noticed.
  m->loginSuccess(R"({"userId": 3})");
  engine::LogCapture log;
  ::testing::internal::CaptureStdout();
  m->loginSuccess(R"({"userId": 1e300, "token": ")" + secret + R"("})");
  m->loginSuccess(R"({"token": ")" + secret);
  std::string out = ::testing::internal::GetCapturedStdout();
  // Still 3 after two unreadable logins, yet the player counts as logged in: the state follows the
  // call-back, not the parse.
  EXPECT_EQ(m->zorvToken->userId, 3);
  EXPECT_TRUE(m->loggined);
  // Guards the check after it: the parse error did reach standard output, so the token's absence
  // there means something.
  EXPECT_NE(out.find("ZorvToken: field userId"), std::string::npos) << out;
  EXPECT_EQ(out.find(secret), std::string::npos) << out;
  EXPECT_EQ(log.Count(secret), 0);
  // Here a broken token raises an exception, unlike in loginSuccess, so its message is searched
  // for the token as well.
  Device::SetActivityAnswer("getZorvToken", std::optional<std::string>("{\"token\": \"" + secret));
  try {
    m->getZorvToken();
    ADD_FAILURE() << "a broken token must raise";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos);
  }
  Device::SetActivityAnswer("getZorvToken", std::optional<std::string>(R"({"userId": 9, "success": true})"));
  EXPECT_EQ(m->getZorvToken()->userId, 9);
}

TEST_F(ZorvSdkMgrTest, TokenRecordKeepsItsConstructorsValues) {
  // This constructor takes no success flag, time or error message, so they keep their defaults:
  // false, 0 and empty.
  ZorvToken seven(7, "su", "un", "sun", true, "tk", "ex");
  EXPECT_TRUE(seven.getIsAdult());
  EXPECT_FALSE(seven.isSuccess());
  EXPECT_EQ(seven.toString(),
            "ZorvToken [success=False, userId=7, sdkUserId=su, userName=un, sdkUserName=sun, isAdult=True, "
            "token=tk, timestamp=0, extend=ex, errorMsg=]");
  ZorvToken err(std::optional<std::string>("bad"));
  EXPECT_EQ(err.getErrorMsg(), "bad");
  EXPECT_FALSE(err.isSuccess());
}

TEST_F(ZorvSdkMgrTest, EmulatorFlagIsTheJsonTrueOnly) {
  ZorvSDKMgr* m = Make();
  struct Case {
    std::optional<std::string> info;
    int want;
  };
  // Only the JSON boolean counts. The number 1 and the text "true" give 0, as do a missing field,
  // an empty string and null.
  const Case cases[] = {{R"({"isEmulator": true})", 1},
                        {R"({"isEmulator": 1})", 0},
                        {R"({"isEmulator": "true"})", 0},
                        {"{}", 0},
                        {"", 0},
                        {std::nullopt, 0}};
  for (const Case& c : cases) {
    Device::SetActivityAnswer("getCommonInfo", c.info);
    EXPECT_EQ(m->isEmulator(), c.want) << c.info.value_or("<null>");
  }
  // Text that is present but isn't a JSON object raises an error instead of passing for "no
  // emulator".
  for (const char* bad : {"[1]", "{", "\xff"}) {
    Device::SetActivityAnswer("getCommonInfo", std::optional<std::string>(bad));
    EXPECT_THROW(m->isEmulator(), std::runtime_error) << bad;
  }
}

TEST_F(ZorvSdkMgrTest, InitChoosesTheEndpointAndCallsBackOnce) {
  ZorvSDKMgr* m = Make();
  EXPECT_EQ(m->BiUrl(), "http://127.0.0.1:9/data/report");
  struct Case {
    ZorvBiUrlType type;
    const char* url;
  };
  // Dev comes last because it is also the starting endpoint; after Official, getting it back
  // proves that the URL is chosen anew.
  for (Case c : {Case{ZorvBiUrlType::QA, "http://127.0.0.1:9/qa/data/report"},
                 Case{ZorvBiUrlType::Official, "http://127.0.0.1:9/official/data/report"},
                 Case{ZorvBiUrlType::Dev, "http://127.0.0.1:9/data/report"}}) {
    settings_->ZorvBiUrlType_ = c.type;
    // Both flags are set beforehand so that the reset done by Init can be seen.
    m->sdkInited = m->loggined = true;
    int called = 0;
    m->Init([&] { ++called; });
    EXPECT_EQ(m->BiUrl(), c.url);
    // The call-back has already run when Init returns; no frame is stepped.
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(m->sdkInited || m->loggined);
  }
  m->Init(nullptr);        // a null call-back is not called
  EXPECT_EQ(Calls(), 0u);  // Init makes no SDK call
}

}  // namespace
}  // namespace platform_test
