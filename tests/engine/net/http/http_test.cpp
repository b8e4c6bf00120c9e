// The HTTP transport against the Python HTTP peer: ranges, the file sink,
// resumption, progress, the body limit and failures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/core/application.h"
#include "engine/net/http/http.h"
#include "tests/net/peer_process.h"

namespace {

namespace http = engine::http;
namespace fs = std::filesystem;
using net_test::PeerProcess;

// Sends requests to a Python peer on the loopback address and compares bodies with Pattern, which
// computes each byte from its absolute offset, so a range or a resumed tail can be checked by
// itself: byte 0 is 3 and byte 100 is 703 % 251 = 201. Run steps the application until the task
// completes. One peer serves the whole suite, so its log counts are compared with a count taken
// beforehand.
std::string Pattern(int64_t begin, int64_t end) {
  std::string out;
  for (int64_t i = begin; i < end; ++i) out.push_back(static_cast<char>((i * 7 + 3) % 251));
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class HttpTransportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { peer_ = new PeerProcess("http_peer.py", {}); }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp also keeps the test body from running, and without a port no URL
    // would work.
    ASSERT_GT(peer_->port(), 0);
    engine::Application::Get().Reset();
    // The process id and the test name make the directory unique; leftovers under the same name
    // are removed before use.
    dir_ = fs::temp_directory_path() / ("http_transport_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A request still running here belongs to this test and would otherwise disturb the next one.
    EXPECT_EQ(http::ActiveRequests(), 0u);
    fs::remove_all(dir_);
  }

  static std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(peer_->port()) + path;
  }
  static http::Request Get(const std::string& path) {
    http::Request r;
    r.url = Url(path);
    r.timeout = 20;
    return r;
  }
  // The 30 s limit is longer than the 20 s timeout set by Get, so a stuck transfer ends with the
  // transport's own error before this loop gives up. Each step passes 1/60 s of application time
  // but sleeps only about 1 ms.
  static http::Response Run(http::Request r) {
    auto t = http::Send(std::move(r));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!t.IsCompleted() && std::chrono::steady_clock::now() < end) {
      engine::Application::Get().Step(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(t.IsCompleted());
    return t.Result();
  }

  static PeerProcess* peer_;
  fs::path dir_;
};
PeerProcess* HttpTransportTest::peer_ = nullptr;

TEST_F(HttpTransportTest, ByteRanges) {
  // -1 leaves a bound out, and with both out a plain 200 is expected. The range end is inclusive
  // while Pattern's is exclusive: 100 to 199 is Pattern(100, 200), and 0 to 0 is a single byte.
  struct Case {
    int64_t begin, end;
    long status;
    std::string body;
  };
  for (const Case& c : {Case{-1, -1, 200, Pattern(0, 1000)}, Case{100, 199, 206, Pattern(100, 200)},
                        Case{900, -1, 206, Pattern(900, 1000)}, Case{0, 0, 206, Pattern(0, 1)}}) {
    SCOPED_TRACE(c.begin);
    http::Request r = Get("/bytes/1000");
    r.range_begin = c.begin;
    r.range_end = c.end;
    http::Response res = Run(std::move(r));
    ASSERT_TRUE(res.ok()) << res.error;
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.body, c.body);
  }
}

TEST_F(HttpTransportTest, FileSinkRenamesOnlyOnSuccessAndReportsProgress) {
  fs::path file = dir_ / "big.bin";
  std::vector<http::Progress> seen;
  http::Request r = Get("/bytes/300000");
  r.file = file.string();
  r.on_progress = [&](const http::Progress& p) { seen.push_back(p); };
  http::Response res = Run(std::move(r));
  ASSERT_TRUE(res.ok()) << res.error;
  // With a file set, the bytes go to disk and the response body stays empty.
  EXPECT_TRUE(res.body.empty());
  EXPECT_EQ(ReadFile(file), Pattern(0, 300000));
  EXPECT_FALSE(fs::exists(file.string() + ".part"));
  ASSERT_FALSE(seen.empty());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].total, 300000);
    if (i) {
      // Each report must bring new bytes, so a repeated or falling count fails.
      EXPECT_GT(seen[i].received, seen[i - 1].received);
    }
  }
  EXPECT_EQ(seen.back().received, 300000);

  // Failures leave neither the file nor its part; an error page stays in memory.
  struct Case {
    std::string path;
    http::Result result;
  };
  for (const Case& c :
       {Case{"/cut/1000/400", http::Result::kNetworkError}, Case{"/status/404", http::Result::kHttpError}}) {
    SCOPED_TRACE(c.path);
    fs::path f = dir_ / "failed.bin";
    http::Request q = Get(c.path);
    // resume stays off, so the cut transfer has to remove its part; the next test shows the part
    // kept when it is on.
    q.file = f.string();
    http::Response out = Run(std::move(q));
    EXPECT_EQ(out.result, c.result);
    EXPECT_FALSE(out.error.empty());
    EXPECT_FALSE(fs::exists(f));
    EXPECT_FALSE(fs::exists(f.string() + ".part"));
    if (c.result == http::Result::kHttpError) {
      EXPECT_EQ(out.body, "failure body 404");
    }
  }
}

TEST_F(HttpTransportTest, ResumeContinuesThePartialFile) {
  fs::path file = dir_ / "resumed.bin";
  std::string part = file.string() + ".part";
  auto resumable = [&](const std::string& path) {
    http::Request r = Get(path);
    r.file = file.string();
    r.resume = true;
    return r;
  };
  // A cut transfer keeps its part when resumable.
  http::Response first = Run(resumable("/cut/300000/100000"));
  EXPECT_EQ(first.result, http::Result::kNetworkError);
  ASSERT_TRUE(fs::exists(part));
  // How much arrived before the cut can vary, so what follows is worked out from the real size. If
  // 100000 bytes were kept, the next request asks for bytes=100000- and receives 200000.
  auto kept = static_cast<int64_t>(fs::file_size(part));
  ASSERT_GT(kept, 0);
  EXPECT_FALSE(fs::exists(file));

  // Counted before sending, so that the check after it sees just this one request.
  int before = peer_->Count("REQ GET /bytes/300000 range=bytes=" + std::to_string(kept) + "-");
  std::vector<http::Progress> seen;
  http::Request r = resumable("/bytes/300000");
  r.on_progress = [&](const http::Progress& p) { seen.push_back(p); };
  http::Response second = Run(std::move(r));
  ASSERT_TRUE(second.ok()) << second.error;
  EXPECT_EQ(second.resumed_from, kept);
  EXPECT_EQ(second.received, 300000 - kept);
  EXPECT_EQ(peer_->Count("REQ GET /bytes/300000 range=bytes=" + std::to_string(kept) + "-"), before + 1);
  EXPECT_EQ(ReadFile(file), Pattern(0, 300000));
  EXPECT_FALSE(fs::exists(part));
  ASSERT_FALSE(seen.empty());
  // Progress counts the kept bytes too and ends at the full 300000, while the response's received
  // covers only this transfer.
  EXPECT_EQ(seen.back().received, 300000);
  EXPECT_EQ(seen.back().total, 300000);

  // A server that ignores the range (200) restarts the part.
  std::ofstream(part, std::ios::binary) << "stale bytes";
  http::Response restarted = Run(resumable("/stream/5000"));
  ASSERT_TRUE(restarted.ok()) << restarted.error;
  // Nothing was resumed, so the stale bytes must be overwritten; appending to them would spoil the
  // comparison below. The finished file also replaces the one left by the previous request.
  EXPECT_EQ(restarted.resumed_from, 0);
  EXPECT_EQ(ReadFile(file), Pattern(0, 5000));

  // A part as long as the whole body: 416, and the part goes so the next try starts over.
  std::ofstream(part, std::ios::binary) << Pattern(0, 1000);
  // The part holds 1000 bytes, so the request starts at byte 1000, one past the last byte, 999,
  // and the server cannot satisfy it.
  http::Response past = Run(resumable("/bytes/1000"));
  EXPECT_EQ(past.result, http::Result::kHttpError);
  EXPECT_EQ(past.status, 416);
  EXPECT_FALSE(fs::exists(part));
}

TEST_F(HttpTransportTest, BodyLimitStopsReceivingAtOnce) {
  struct Case {
    std::string path;  // with a length, and an endless chunked stream
    int64_t limit;
  };
  // The first body has a known length above the limit. The endless stream has none, so the limit
  // can only take effect by counting bytes as they arrive.
  for (const Case& c : {Case{"/bytes/5000", 1000}, Case{"/stream/-1", 100000}}) {
    SCOPED_TRACE(c.path);
    int aborted = peer_->Count("STREAM_ABORTED");
    http::Request r = Get(c.path);
    r.max_body = c.limit;
    http::Response res = Run(std::move(r));
    EXPECT_EQ(res.result, http::Result::kTooLarge);
    EXPECT_EQ(res.error, http::TooLargeText(c.limit));
    EXPECT_LE(res.received, c.limit);
    EXPECT_TRUE(res.body.empty());
    if (c.path == "/stream/-1") {
      // The peer is another process and notices the closed connection a little later, so its log
      // is polled instead of read once.
      EXPECT_TRUE(peer_->WaitFor([&] { return peer_->Count("STREAM_ABORTED") > aborted; }, 10));
    }
  }
  // At the limit exactly is fine.
  http::Request r = Get("/bytes/1000");
  r.max_body = 1000;
  EXPECT_TRUE(Run(std::move(r)).ok());
}

TEST_F(HttpTransportTest, FailuresAndTimeouts) {
  struct Case {
    std::string url;
    int timeout, idle;
    http::Result result;
  };
  // The first two cases set one limit each, the whole-request timeout and then the idle one, and
  // either has to cut off the 3 s delay. The last one connects to a port where no server is
  // expected.
  for (const Case& c : {Case{Url("/delay/3"), 1, 0, http::Result::kNetworkError},
                        Case{Url("/delay/3"), 0, 1, http::Result::kNetworkError},
                        Case{Url("/status/503"), 0, 0, http::Result::kHttpError},
                        Case{"http://127.0.0.1:1/", 0, 0, http::Result::kNetworkError}}) {
    SCOPED_TRACE(c.url);
    http::Request r;
    r.url = c.url;
    r.timeout = c.timeout;
    r.idle_timeout = c.idle;
    http::Response res = Run(std::move(r));
    EXPECT_EQ(res.result, c.result);
    EXPECT_FALSE(res.error.empty());
    if (c.result == http::Result::kHttpError) {
      // For an HTTP failure the error text is the status line.
      EXPECT_EQ(res.error, "HTTP/1.1 503 Service Unavailable");
    }
  }

  engine::CancellationTokenSource cts;
  http::Request r = Get("/delay/2");
  r.cancel = cts.Token();
  auto t = http::Send(std::move(r));
  engine::Application::Get().Step(1.0f / 60);
  // Cancelling takes effect within one step, well before the peer's 2 s delay is over.
  cts.Cancel();
  engine::Application::Get().Step(1.0f / 60);
  ASSERT_TRUE(t.IsCompleted());
  // Cancellation surfaces as an exception from Result, not as a response with an error in it.
  EXPECT_THROW(t.Result(), engine::OperationCanceledError);
}

}  // namespace
