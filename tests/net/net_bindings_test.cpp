// What the script sees of HttpUtils, HttpResult and NetMgr.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/js/env.h"
#include "src/net/http_utils.h"
#include "src/net/net_mgr.h"
#include "src/shell/game_settings.h"
#include "tests/engine/js/mem_loader.h"
#include "tests/net/peer_process.h"

namespace net_test {
namespace {

// Drives the script bindings from the script side: the tests evaluate JavaScript text in a fresh
// environment and compare the string that comes back. An asynchronous call parks its outcome in a
// globalThis variable, and StepUntil runs application frames until a script condition on that
// variable reads "true". The HTTP tests talk to a local peer process that can describe the request
// it got as JSON, so the headers and body that really went out can be checked from the script.
class NetBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::Get().Reset();
    env = std::make_unique<engine::js::JsEnv>(std::make_shared<MemLoader>());
    // Registered before any script runs; the callbacks that scripts hand to RequestGetText below
    // take one string.
    env->RegisterDelegate<void(const std::string&)>();
  }
  void TearDown() override {
    env->Dispose();
    engine::Application::Get().Reset();
  }
  std::string Eval(const std::string& code) { return env->Eval(code); }
  // The condition is script text, evaluated anew before each frame, so one that already holds
  // costs no frame. Only the exact text "true" ends the wait; a truthy value such as 1 does not.
  bool StepUntil(const std::string& cond, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (Eval(cond) != "true") {
      if (std::chrono::steady_clock::now() > end) return false;
      engine::Application::Get().Step(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::unique_ptr<engine::js::JsEnv> env;
};

TEST_F(NetBindingsTest, HttpResultIsAWritableRecord) {
  // join() writes null as an empty string, so "false,," cannot tell null from empty text; the next
  // check settles it for error.
  EXPECT_EQ(Eval("(r => [r.success, r.error, r.result].join(','))(new CS.HttpResult())"), "false,,");
  EXPECT_EQ(Eval("String(new CS.HttpResult().error)"), "null");
  EXPECT_EQ(
      Eval("(r => { r.success = true; r.result = 'x'; return r.success + r.result; })(new CS.HttpResult())"),
      "truex");
}

TEST_F(NetBindingsTest, NetMgrOperationsAndTwins) {
  engine::LogCapture log;
  EXPECT_EQ(Eval("String(CS.NetMgr.Instance.HasSocket(1))"), "false");
  // Only Disconnect on a missing type warns. DisconnectAll with no sockets and SendMessage to a
  // missing type add nothing, hence exactly one warning below.
  Eval("CS.NetMgr.Instance.Disconnect(2); CS.NetMgr.Instance.DisconnectAll();");
  Eval("CS.NetMgr.Instance.SendMessage(1, 1, 1, new Uint8Array([1,2,3]).buffer)");
  EXPECT_EQ(log.Texts(engine::LogType::Warning), std::vector<std::string>{"断开链接啊"});
}

TEST_F(NetBindingsTest, PostAndGetFromTheScript) {
  PeerProcess peer("http_peer.py", {});
  ASSERT_GT(peer.port(), 0);
  // Opens a script string literal and leaves it open; each use appends the path and the closing
  // quote.
  std::string base = "'http://127.0.0.1:" + std::to_string(peer.port());
  // The URL alone takes the form-fields overload: an empty form declared as JSON.
  Eval("globalThis.done = false; CS.HttpUtils.Post(" + base +
       "/a').then(r => { globalThis.r = r; globalThis.done = true; })");
  ASSERT_TRUE(StepUntil("globalThis.done"));
  EXPECT_EQ(Eval("String(r.success)"), "true");
  EXPECT_EQ(Eval("JSON.parse(r.result).headers['content-type']"), "application/json;charset=utf-8");
  EXPECT_EQ(Eval("JSON.parse(r.result).body_hex"), "");
  // An absent second argument takes the form-fields overload too.
  Eval("globalThis.done = false; CS.HttpUtils.Post(" + base +
       "/a', null, 5).then(r => { globalThis.r = r; globalThis.done = true; })");
  ASSERT_TRUE(StepUntil("globalThis.done"));
  EXPECT_EQ(Eval("JSON.parse(r.result).headers['content-type']"), "application/json;charset=utf-8");
  EXPECT_EQ(Eval("JSON.parse(r.result).body_hex"), "");
  // A plain object matches neither form.
  EXPECT_EQ(Eval("(() => { try { CS.HttpUtils.Post(" + base +
                 "/a', {}); return 'called'; } catch (e) { return e.message; } })()"),
            "invalid arguments to Post");
  // A string second argument takes the text form.
  Eval("globalThis.done = false; CS.HttpUtils.Post(" + base +
       "/a', 'hi', 5, '').then(r => { globalThis.r = r; globalThis.done = true; })");
  ASSERT_TRUE(StepUntil("globalThis.done"));
  // "hi" is the bytes 0x68 0x69.
  EXPECT_EQ(Eval("JSON.parse(r.result).body_hex"), "6869");
  // The peer saw no such header, so the property is missing and String() turns undefined into
  // text.
  EXPECT_EQ(Eval("String(JSON.parse(r.result).headers['content-type'])"), "undefined");
  // Fields as [key, value] pairs.
  Eval("globalThis.done = false; CS.HttpUtils.Post(" + base +
       "/a', [['k', 'v w']]).then(r => { globalThis.r = r; globalThis.done = true; })");
  ASSERT_TRUE(StepUntil("globalThis.done"));
  // The bytes read "k=v+w": the space in the value travels as a plus sign.
  EXPECT_EQ(Eval("JSON.parse(r.result).body_hex"), "6b3d762b77");
  Eval("globalThis.got = null; CS.HttpUtils.RequestGetText(" + base +
       "/status/500', s => { globalThis.got = s; })");
  // Comparing with null lets any string end the wait, even an empty one.
  ASSERT_TRUE(StepUntil("globalThis.got !== null"));
  EXPECT_EQ(Eval("got"), "0|HTTP/1.1 500 Internal Server Error");
}

TEST_F(NetBindingsTest, ScriptReachesOnlyHttpAndItsBodiesAreBounded) {
  PeerProcess peer("http_peer.py", {});
  ASSERT_GT(peer.port(), 0);
  engine::LogCapture log;
  std::string file = ::testing::TempDir() + "net_bindings_local.txt";
  std::ofstream(file) << "local file";
  Eval("globalThis.got = null; CS.HttpUtils.RequestGetText('file://" + file +
       "', s => { globalThis.got = s; })");
  ASSERT_TRUE(StepUntil("globalThis.got !== null"));
  // Both halves count: the request must report failure, and the file's text must not leak into the
  // message.
  EXPECT_EQ(Eval("got.startsWith('0|') && !got.includes('local file')"), "true") << Eval("got");
  std::remove(file.c_str());

  BuildConfig::SetSection({{HttpUtils::kMaxBodySetting, 4096}});
  Eval("globalThis.got = null; CS.HttpUtils.RequestGetText('http://127.0.0.1:" + std::to_string(peer.port()) +
       "/stream/-1', s => { globalThis.got = s; })");
  ASSERT_TRUE(StepUntil("globalThis.got !== null"));
  // The expected text is built from the same limit that was set above.
  EXPECT_EQ(Eval("got"), "0|" + engine::http::TooLargeText(4096));
  // Puts an empty section back so the small limit does not reach later tests.
  BuildConfig::SetSection(nlohmann::json::object());
}

}  // namespace
}  // namespace net_test
