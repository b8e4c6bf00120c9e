// HTTP utilities against the Python HTTP peer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/net/http_utils.h"
#include "src/shell/game_settings.h"
#include "tests/net/peer_process.h"
#include "tests/support/step_until.h"

namespace net_test {
namespace {

// One peer process serves the whole suite, while the application is reset before each test.
// TearDown requires zero active requests, so a test must let its requests finish or cancel them
// before it returns.
class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { peer_ = new PeerProcess("http_peer.py", {}); }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }
  void SetUp() override {
    // A port of zero or less means the peer offers no usable address, so the test stops before
    // sending requests.
    ASSERT_GT(peer_->port(), 0);
    engine::Application::Get().Reset();
  }
  void TearDown() override { EXPECT_EQ(HttpUtils::ActiveRequests(), 0u); }

  static std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(peer_->port()) + path;
  }

  template <class F>
  static bool StepUntil(F&& pred, double seconds = 10) {
    return test_support::StepUntil(pred, seconds);
  }

  // Steps the application until the task completes, then takes its result. Result rethrows if the
  // task ended in an exception, so use this where a failure is expected as a value.
  static HttpResult Await(engine::Task<HttpResult> t) {
    EXPECT_TRUE(StepUntil([&] { return t.IsCompleted(); }));
    return t.Result();
  }

  // The peer answers with JSON describing the request it received. A missing result parses as JSON
  // null instead of throwing on absent text.
  static nlohmann::json Echo(const HttpResult& r) { return nlohmann::json::parse(r.result.value_or("null")); }
  // The peer reports the body as hex, two digits per byte, so arbitrary bytes pass through JSON
  // unchanged: "7b22" decodes to the two characters {".
  static std::string Body(const nlohmann::json& echo) {
    std::string hex = echo["body_hex"], out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
  }

  static PeerProcess* peer_;
};
PeerProcess* HttpTest::peer_ = nullptr;

TEST_F(HttpTest, GetCallsBackOnceWithTheBody) {
  std::vector<std::string> got;
  HttpUtils::RequestGetText(Url("/text"), [&](const std::string& s) { got.push_back(s); });
  ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
  // Steps on for 0.1 s after the first callback so that a second one would be caught by the size
  // check.
  StepUntil([] { return false; }, 0.1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "1|你好，世界 ✓ ok");
}

TEST_F(HttpTest, GetFailuresReportTheDescription) {
  struct Case {
    std::string path;
    int timeout;
    std::string body;
  };
  // The first case gets a reply with a body. In the second, the one-second limit expires before
  // the delayed reply, so the expected body is empty and the log line ends right after the
  // separator.
  for (const Case& c : {Case{"/status/404", 10, "failure body 404"}, Case{"/delay/3", 1, ""}}) {
    SCOPED_TRACE(c.path);
    engine::LogCapture log;
    std::vector<std::string> got;
    HttpUtils::RequestGetText(
        Url(c.path), [&](const std::string& s) { got.push_back(s); }, c.timeout);
    ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
    ASSERT_EQ(got.size(), 1u);
    // The callback text starts with "1|" on success and "0|" on failure; the two characters are
    // cut off to get the description.
    ASSERT_EQ(got[0].rfind("0|", 0), 0u) << got[0];
    std::string desc = got[0].substr(2);
    EXPECT_FALSE(desc.empty());
    auto errors = log.Texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "网络请求错误！" + desc + ". " + c.body);
  }
}

TEST_F(HttpTest, GetRoutineStartsOnlyWhenCalled) {
  std::vector<std::string> got;
  // This call just builds a routine. The 0.2 s of steps with no active request show that sending
  // waits for the routine to be invoked.
  auto routine = HttpUtils::RequestGetText2(Url("/text"), [&](const std::string& s) { got.push_back(s); });
  StepUntil([] { return false; }, 0.2);
  EXPECT_EQ(HttpUtils::ActiveRequests(), 0u);
  auto task = routine();
  ASSERT_TRUE(StepUntil([&] { return task.IsCompleted(); }));
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(HttpTest, TextPostSendsRawBytesAndTheHeader) {
  std::string body = "{\"name\":\"勇者 & co\"}";
  HttpResult r = Await(HttpUtils::Post(Url("/echo"), body, 5));
  ASSERT_TRUE(r.success) << r.error.value_or("");
  EXPECT_FALSE(r.error.has_value());
  auto echo = Echo(r);
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(Body(echo), body) << "UTF-8 bytes unchanged, no URL encoding";
  EXPECT_EQ(echo["headers"]["content-type"], "application/json;charset=utf-8");
  // An Expect header would make the client pause for the server's go-ahead before sending the
  // body.
  EXPECT_FALSE(echo["headers"].contains("expect"));
}

TEST_F(HttpTest, EmptyTextPostAndEmptyHeader) {
  // An empty header argument removes Content-Type altogether for a text body, and does not fall
  // back to the default.
  HttpResult r = Await(HttpUtils::Post(Url("/echo"), std::string(), 10, ""));
  ASSERT_TRUE(r.success);
  auto echo = Echo(r);
  EXPECT_EQ(Body(echo), "");
  EXPECT_FALSE(echo["headers"].contains("content-type")) << echo.dump();
}

TEST_F(HttpTest, LargeBodyDoesNotStallOnExpect) {
  // The body is large because HTTP clients such as libcurl may add Expect: 100-continue on their
  // own once a body passes a size threshold.
  std::string body(200000, 'q');
  auto start = std::chrono::steady_clock::now();
  HttpResult r = Await(HttpUtils::Post(Url("/echo"), body, 10));
  ASSERT_TRUE(r.success);
  EXPECT_EQ(Body(Echo(r)).size(), body.size());
  EXPECT_FALSE(Echo(r)["headers"].contains("expect"));
  (void)start;
}

TEST_F(HttpTest, FormPost) {
  // The URL alone: an empty form declared as JSON.
  HttpResult r = Await(HttpUtils::Post(Url("/form")));
  ASSERT_TRUE(r.success);
  EXPECT_EQ(Body(Echo(r)), "");
  EXPECT_EQ(Echo(r)["headers"]["content-type"], "application/json;charset=utf-8");
  HttpFields fields{{"b", "x y&z"}, {"a", "值"}};
  // With an empty header the form gets its own content type, unlike a text body.
  r = Await(HttpUtils::Post(Url("/form"), fields, 10, ""));
  ASSERT_TRUE(r.success);
  // Fields keep the order given, b before a. A space becomes +, & becomes %26 so it cannot end the
  // value, and the non-ASCII character is escaped as its three UTF-8 bytes.
  EXPECT_EQ(Body(Echo(r)), "b=x+y%26z&a=%E5%80%BC");
  EXPECT_EQ(Echo(r)["headers"]["content-type"], "application/x-www-form-urlencoded");
}

TEST_F(HttpTest, PostFailuresAnswerFalse) {
  struct Case {
    std::string path;
    int timeout;
  };
  for (const Case& c : {Case{"/status/500", 10}, Case{"/delay/3", 1}}) {
    SCOPED_TRACE(c.path);
    engine::LogCapture log;
    HttpResult r = Await(HttpUtils::Post(Url(c.path), std::string("{}"), c.timeout));
    // An HTTP error status and a time-out both come back as a result with an error and no text;
    // neither throws. Even when the server sent a body with the 500, result stays empty.
    EXPECT_FALSE(r.success);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_FALSE(r.result.has_value());
    auto errors = log.Texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Post请求错误：" + *r.error);
    if (c.path == "/status/500") {
      EXPECT_NE(r.error->find("500"), std::string::npos);
    }
  }
}

TEST_F(HttpTest, CancellationAndBadUrlsRaise) {
  CancellationTokenSource cts;
  // The short wait lets the request get under way, so this cancels one in flight.
  auto t = HttpUtils::Post(Url("/delay/2"), std::string("x"), 10, HttpUtils::kDefaultHeader, cts.Token());
  StepUntil([] { return false; }, 0.1);
  cts.Cancel();
  ASSERT_TRUE(StepUntil([&] { return t.IsCompleted(); }, 2));
  // Cancellation surfaces as an exception from Result, which lets callers tell it from a failed
  // request.
  EXPECT_THROW(t.Result(), OperationCanceledError);

  // A malformed URL completes the task without any stepping. Post itself does not throw; the error
  // is stored and raised by Result.
  auto bad = HttpUtils::Post("http://exa mple.com/\x01", std::string("x"));
  ASSERT_TRUE(bad.IsCompleted());
  EXPECT_THROW(bad.Result(), HttpRequestError);
}

TEST_F(HttpTest, RefusedConnectionIsAFailure) {
  engine::LogCapture log;
  // The URL is well formed, so a refused connection is reported in the result, unlike the
  // malformed one.
  HttpResult r = Await(HttpUtils::Post("http://127.0.0.1:1/", std::string("x"), 5));
  EXPECT_FALSE(r.success);
  EXPECT_TRUE(r.error.has_value());
}

// A loopback listener that only counts who connects (never accepts data).
class Listener {
 public:
  Listener() {
    // Non-blocking mode lets the accept loop in Connections end once the queue is empty, instead
    // of waiting for another client.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The address has port 0, so the system picks a free one and getsockname reads it back. If any
    // of these calls fails, port_ stays 0, which the test checks for.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(fd_, 16) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(fd_); }
  int port() const { return port_; }
  // Drains the queue, so the count covers connections since the previous call. The kernel
  // completes handshakes into the backlog by itself, so a client shows up here even though nothing
  // was accepting at the time.
  int Connections() {
    int n = 0;
    for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0; ++n) close(c);
    return n;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(HttpTest, OnlyHttpAndHttpsAreReached) {
  Listener listener;
  ASSERT_GT(listener.port(), 0);
  std::string port = std::to_string(listener.port());
  std::string secret_file = ::testing::TempDir() + "http_scheme_secret.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before any
  // request runs.
  std::ofstream(secret_file) << "local secret";
  // The last two start as HTTP at the peer and redirect to another scheme, so the restriction has
  // to hold for redirect targets as well as the first URL.
  const std::string urls[] = {
      "file://" + secret_file,
      "gopher://127.0.0.1:" + port + "/_SET%20key%20value",
      "dict://127.0.0.1:" + port + "/d:word",
      "ftp://127.0.0.1:" + port + "/file",
      Url("/redirect?to=file://" + secret_file),
      Url("/redirect?to=ftp://127.0.0.1:" + port + "/file"),
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    engine::LogCapture log;
    std::vector<std::string> got;
    HttpUtils::RequestGetText(
        url, [&](const std::string& s) { got.push_back(s); }, 5);
    ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got[0].rfind("0|", 0), 0u) << got[0];
    EXPECT_EQ(got[0].find("local secret"), std::string::npos);
    EXPECT_EQ(log.Texts(engine::LogType::Error).size(), 1u);
    // The same URL goes through Post too, since both entry points must refuse it.
    HttpResult r = Await(HttpUtils::Post(url, std::string("x"), 5));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.error.has_value());
    EXPECT_EQ(listener.Connections(), 0) << "bytes reached a local port";
  }
  std::remove(secret_file.c_str());
}

TEST_F(HttpTest, BodiesPastTheBuildLimitFail) {
  // Lowers the body limit to 1000 bytes through the static build settings, which stay in force
  // until the section is replaced.
  BuildConfig::SetSection({{HttpUtils::kMaxBodySetting, 1000}});
  const std::string text = engine::http::TooLargeText(1000);
  for (const std::string path : {"/bytes/5000", "/stream/-1"}) {
    SCOPED_TRACE(path);
    engine::LogCapture log;
    std::vector<std::string> got;
    HttpUtils::RequestGetText(Url(path), [&](const std::string& s) { got.push_back(s); });
    ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got[0], "0|" + text);
    ASSERT_EQ(log.Texts(engine::LogType::Error).size(), 1u);
    // Nothing follows the separator: the part of the body already received is not logged.
    EXPECT_EQ(log.Texts(engine::LogType::Error)[0], "网络请求错误！" + text + ". ");
    HttpResult r = Await(HttpUtils::Post(Url(path), std::string("x")));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.error, text);
  }
  // At the limit, and with the default back, bodies arrive whole.
  std::vector<std::string> got;
  HttpUtils::RequestGetText(Url("/bytes/1000"), [&](const std::string& s) { got.push_back(s); });
  ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
  // 1002 is the 1000-byte body plus the "1|" prefix, so a body exactly at the limit passes.
  EXPECT_EQ(got[0].size(), 1002u);
  // Clearing the section restores the default limit, both for the 200000-byte check and for tests
  // that run later.
  BuildConfig::SetSection(nlohmann::json::object());
  HttpResult r = Await(HttpUtils::Post(Url("/bytes/200000"), std::string("x")));
  ASSERT_TRUE(r.success);
  EXPECT_EQ(r.result->size(), 200000u);
}

}  // namespace
}  // namespace net_test
