// The publisher SDK stand-in: typed activity calls and answers, scripted
// call-backs, and the router that hands call-backs to behaviours.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/sdk/publisher_sdk.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::Device;
using engine::JavaAnswer;
using engine::sdk::MessageRouter;

class Receiver : public engine::Behaviour {
 public:
  std::vector<std::string> got;
  void Awake() override {
    MessageRouter::Register(this, "onCode", [this](const std::string& s) { got.push_back("onCode:" + s); });
    MessageRouter::Register(this, "fail", [](const std::string&) { throw std::runtime_error("boom"); });
  }
};

class PublisherSdkTest : public test_support::WorldFixture {
 protected:
  Receiver* Make(const std::string& name) {
    return engine::GameObject::Create(name)->AddComponent<Receiver>();
  }
  void Frame() { engine::Application::Get().Step(1.0f / 60); }
};

TEST_F(PublisherSdkTest, TypedArgumentsAreRecordedInOrder) {
  Device::Invoke("pay", {engine::JavaArg(std::string("a")), engine::JavaArg(1.5f), engine::JavaArg(7),
                         engine::JavaArg(int64_t{1} << 40), engine::JavaArg(std::vector<int>{1, 2}),
                         engine::JavaArg(std::vector<std::string>{"x"}), engine::JavaArg(engine::JavaNull{}),
                         engine::JavaArg(true)});
  const auto& c = Device::ActivityCalls().back();
  std::string text;
  for (const auto& a : c.args) text += engine::JavaArgText(a) + " ";
  EXPECT_EQ(text, "\"a\" 1.5f 7 1099511627776L [1,2] [\"x\"] null true ");
}

TEST_F(PublisherSdkTest, AnswersComeQueuedThenSetThenDefault) {
  ASSERT_EQ(Device::SetProfileJson(R"({"activity": {
      "getChannelID": 7, "isLogged": true, "getDeviceUID": null, "pay": {"raise": "no activity"},
      "getCommonInfo": ["first", "second"]}})"),
            "");
  struct Case {
    const char* method;
    JavaAnswer::Kind kind;
  };
  const Case cases[] = {{"getChannelID", JavaAnswer::Kind::Int},
                        {"isLogged", JavaAnswer::Kind::Bool},
                        {"getDeviceUID", JavaAnswer::Kind::Null},
                        {"pay", JavaAnswer::Kind::Raise},
                        {"unlisted", JavaAnswer::Kind::Default}};
  for (const Case& c : cases) EXPECT_EQ(Device::Invoke(c.method, {}).kind, c.kind) << c.method;
  EXPECT_EQ(Device::CallActivity("getCommonInfo", {}), "first");
  Device::QueueActivityAnswer("getCommonInfo", JavaAnswer::String("queued"));
  EXPECT_EQ(Device::CallActivity("getCommonInfo", {}), "second");
  EXPECT_EQ(Device::CallActivity("getCommonInfo", {}), "queued");
  EXPECT_EQ(Device::CallActivity("getCommonInfo", {}), "");
  EXPECT_THROW(Device::CallActivity("pay", {}), engine::ActivityCallError);
  EXPECT_THROW(Device::CallActivity("getChannelID", {}), engine::ActivityCallError);
}

TEST_F(PublisherSdkTest, ProfileAnswersOutsideTheTypesAreRefused) {
  for (const char* bad : {R"({"activity": {"getChannelID": 3000000000}})", R"({"activity": {"x": 1.5}})",
                          R"({"activity": {"x": {"raise": 1}}})", R"({"activity": {"x": [[1]]}})"})
    EXPECT_NE(Device::SetProfileJson(bad), "") << bad;
}

TEST_F(PublisherSdkTest, RouterDeliversOnTheMainThreadByObjectAndMethod) {
  Receiver* a = Make("[SDKMgr]");
  Receiver* b = Make("Other");
  std::thread t([] {
    MessageRouter::Send("[SDKMgr]", "onCode", "1");
    MessageRouter::Send("Other", "onCode", "2");
  });
  t.join();
  EXPECT_TRUE(a->got.empty());  // not before the main thread's turn
  Frame();
  EXPECT_EQ(a->got, std::vector<std::string>{"onCode:1"});
  EXPECT_EQ(b->got, std::vector<std::string>{"onCode:2"});
}

TEST_F(PublisherSdkTest, UnknownTargetsWarnWithoutTheArgumentAndFailuresAreLogged) {
  Receiver* a = Make("[SDKMgr]");
  engine::LogCapture log;
  EXPECT_FALSE(MessageRouter::Deliver("[SDKMgr]", "nope", "secret-token"));
  EXPECT_FALSE(MessageRouter::Deliver("Nobody", "onCode", "secret-token"));
  EXPECT_TRUE(MessageRouter::Deliver("[SDKMgr]", "fail", "secret-token"));
  auto warnings = log.Texts(engine::LogType::Warning);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("[SDKMgr].nope"), std::string::npos);
  EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);
  EXPECT_EQ(log.Count("secret-token"), 0);
  // A destroyed behaviour's entries go with it.
  engine::GameObject::Destroy(a->gameObject());
  Frame();
  EXPECT_FALSE(MessageRouter::Deliver("[SDKMgr]", "onCode", "1"));
  EXPECT_EQ(MessageRouter::Count(), 0u);
}

TEST_F(PublisherSdkTest, ProfileScriptsCallbacksAfterCalls) {
  Receiver* a = Make("[SDKMgr]");
  Receiver* b = Make("Other");
  ASSERT_EQ(Device::SetProfileJson(R"({"sdk": {"callbacks": {
      "setSDKListener": [["onCode", "1"], {"object": "Other", "method": "onCode", "arg": "x"}]}}})"),
            "");
  Device::Invoke("setSDKListener", {});
  Device::Invoke("login", {});
  Frame();
  EXPECT_EQ(a->got, std::vector<std::string>{"onCode:1"});
  EXPECT_EQ(b->got, std::vector<std::string>{"onCode:x"});
}

}  // namespace
