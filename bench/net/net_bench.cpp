// Frame encode/decode throughput, loopback round trips through SocketServer
// (delivered to a native handler and to a script function installed as
// CallTS.HandleProtoReceive) against a bare Asio client talking to the same
// in-process echo peer, and the socket thread's CPU use while idle.
//
// Round trips keep a window of messages in flight; the main loop is stepped
// without sleeping, so the latency is that of the socket path (the client's
// 50 Hz fixed step adds up to 20 ms on top in a real-time run).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <asio.hpp>

#include "bench/net/echo_peer.h"
#include "bench/net/fixed_step.h"
#include "bench/support/bench_support.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/js/bindings.h"
#include "src/net/game_socket_frame.h"
#include "src/net/net_mgr.h"
#include "src/net/socket_server.h"
#include "src/shell/call_ts.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"
#include "src/shell/updatable_mgr.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint8_t kKey = 0x5A;
constexpr int kMessages = 20000;
constexpr int kWindow = 16;
constexpr size_t kPayload = 100;
void BM_EncodeMessage100(benchmark::State& state) {
  engine::Bytes payload(100, 0x42);
  for (auto _ : state) {
    auto f = net_frame::EncodeMessage(1, 2, &payload, kKey);
    benchmark::DoNotOptimize(f.data());
  }
  state.SetBytesProcessed(state.iterations() * 109);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeMessage100);

void BM_DecodeMessage100(benchmark::State& state) {
  engine::Bytes payload(100, 0x42), stream;
  const int frames = 1000;
  for (int i = 0; i < frames; ++i) {
    auto f = net_frame::EncodeMessage(1, i, &payload, kKey);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  for (auto _ : state) {
    GameSocketFrameReader r;
    int n = 0;
    // In receive-buffer sized pieces, as the socket delivers them.
    for (size_t p = 0; p < stream.size(); p += 2048) {
      size_t c = std::min<size_t>(2048, stream.size() - p);
      r.Feed(stream.data() + p, c, [&](GameSocketFrame&& f) {
        net_frame::Scramble(f.content->data(), f.content->size(), kKey);
        ++n;
      });
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_DecodeMessage100);

// One measured exchange: kMessages echoes, a window of kWindow in flight,
// each echo answered by the next send.
struct Exchange {
  std::vector<Clock::time_point> sent = std::vector<Clock::time_point>(kMessages);
  std::vector<double> lat_us;
  int next = 0;
  std::function<void(int son)> send_one;

  void Send() {
    if (next >= kMessages) return;
    sent[next] = Clock::now();
    send_one(next++);
  }
  void Echoed(int son) {
    if (son < 0 || son >= kMessages) return;
    lat_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent[son]).count());
    Send();
  }
  bool done() const { return static_cast<int>(lat_us.size()) >= kMessages; }

  void Report(benchmark::State& state, double seconds) {
    std::sort(lat_us.begin(), lat_us.end());
    auto pct = [&](double q) {
      return lat_us.empty() ? 0.0 : lat_us[static_cast<size_t>(q * (lat_us.size() - 1))];
    };
    state.counters["msgs_per_s"] = static_cast<double>(lat_us.size()) / seconds;
    state.counters["p50_us"] = pct(0.50);
    state.counters["p99_us"] = pct(0.99);
  }
};

Exchange* g_exchange = nullptr;

}  // namespace

// What the script handler calls back with each echo it was handed.
struct NetBenchSink {
  static void Received(int sonKey, int length) {
    if (g_exchange && length == static_cast<int>(kPayload)) g_exchange->Echoed(sonKey);
  }
};

ENGINE_JS_CLASS(NetBenchSink, "NetBenchSink") { c.StaticMethod("Received", &NetBenchSink::Received); }

namespace {

class NoFiles : public engine::js::ILoader {
 public:
  bool FileExists(const std::string&) override { return false; }
  std::optional<std::string> ReadFile(const std::string&, std::string&) override { return std::nullopt; }
};

void RoundTripSocketServer(benchmark::State& state, bool script) {
  bench::EchoPeer peer;
  BuildConfig::SetSection({{"SocketScrambleKey", kKey}});
  engine::SetLogToStderr(false);
  HookFixedStep();
  std::unique_ptr<engine::js::JsEnv> env;
  if (script) {
    env = std::make_unique<engine::js::JsEnv>(std::make_shared<NoFiles>());
    env->RegisterDelegate<void(int, int, engine::ByteArray)>();
    // The handler reads the payload as a game script would before passing it on.
    env->Eval(
        "CS.CallTS.HandleProtoReceive = (mainKey, sonKey, buffer) => {"
        "  const b = new Uint8Array(buffer);"
        "  if (mainKey !== 1 || b[0] !== 0x42 || b[b.length - 1] !== 0x42) throw new Error('bad echo');"
        "  CS.NetBenchSink.Received(sonKey, b.length);"
        "};");
  }
  bool open = false;
  auto target = std::make_shared<engine::RefObject>();
  EventCenter::Bind(TSEvent::SocketOnOpen, engine::Object(target),
                    [&](const engine::Object&, const engine::ObjectArray&) { open = true; });
  const engine::Bytes payload(kPayload, 0x42);
  Exchange ex;
  ex.send_one = [&](int son) {
    NetMgr::Instance()->SendMessage(GameSocketType::Main, 1, son, engine::MakeBytes(payload));
  };
  g_exchange = &ex;
  if (!script)
    CallTS::HandleProtoReceive = [&](int, int son, engine::ByteArray b) {
      if (b && b->size() == kPayload) ex.Echoed(son);
    };
  NetMgr::Instance()->Connect(GameSocketType::Main, "127.0.0.1", peer.port());
  while (!open) engine::Application::Get().Step(0.02f);
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kWindow; ++i) ex.Send();
    while (!ex.done()) engine::Application::Get().Step(0.02f);
    ex.Report(state, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  g_exchange = nullptr;
  NetMgr::Instance()->DisconnectAll();
  for (int i = 0; i < 50; ++i) engine::Application::Get().Step(0.02f);
  engine::Application::Get().Reset();
  EventCenter::ClearAll();
  CallTS::Clear();
  if (env) env->Dispose();
}

void BM_RoundTripSocketServer(benchmark::State& state) { RoundTripSocketServer(state, false); }
void BM_RoundTripSocketServerScript(benchmark::State& state) { RoundTripSocketServer(state, true); }
BENCHMARK(BM_RoundTripSocketServer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundTripSocketServerScript)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same exchange from a bare blocking Asio client.
void BM_RoundTripBareAsio(benchmark::State& state) {
  bench::EchoPeer peer;
  asio::io_context io;
  asio::ip::tcp::socket s(io);
  s.connect({asio::ip::make_address("127.0.0.1"), peer.port()});
  s.set_option(asio::ip::tcp::no_delay(true));
  auto hs = net_frame::EncodeHandshakeRequest({});
  asio::write(s, asio::buffer(hs));
  GameSocketFrameReader reader;
  uint8_t buf[2048];
  std::vector<GameSocketFrame> frames;
  auto read_frames = [&] {
    size_t n = s.read_some(asio::buffer(buf));
    reader.Feed(buf, n, [&](GameSocketFrame&& f) { frames.push_back(std::move(f)); });
  };
  while (frames.empty()) read_frames();
  frames.clear();
  const engine::Bytes payload(kPayload, 0x42);
  Exchange ex;
  ex.send_one = [&](int son) {
    auto f = net_frame::EncodeMessage(1, son, &payload, kKey);
    asio::write(s, asio::buffer(f));
  };
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kWindow; ++i) ex.Send();
    while (!ex.done()) {
      read_frames();
      for (auto& f : frames) {
        net_frame::Scramble(f.content->data(), f.content->size(), kKey);
        if (f.content->size() == kPayload) ex.Echoed(f.sonKey);
      }
      frames.clear();
    }
    ex.Report(state, std::chrono::duration<double>(Clock::now() - t0).count());
  }
}
BENCHMARK(BM_RoundTripBareAsio)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Connected and idle; the main thread sleeps, so the process's CPU is the socket thread's.
void BM_SocketThreadIdleCpu(benchmark::State& state) {
  bench::EchoPeer peer;
  BuildConfig::SetSection({{"SocketScrambleKey", kKey}});
  engine::SetLogToStderr(false);
  NetMgr::Instance()->Connect(GameSocketType::Main, "127.0.0.1", peer.port());
  for (int i = 0; i < 25; ++i) {
    engine::Application::Get().Step(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  for (auto _ : state) {
    double c0 = CpuSeconds();
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["cpu_percent_of_core"] = 100.0 * (CpuSeconds() - c0) / wall;
  }
  NetMgr::Instance()->DisconnectAll();
  for (int i = 0; i < 50; ++i) engine::Application::Get().Step(0.02f);
  engine::Application::Get().Reset();
}
BENCHMARK(BM_SocketThreadIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Time per run is the time of kMessages round trips, so the ratio is the
  // inverse of the throughput ratio.
  return bench::RunWithRatios(argc, argv,
                              {{"BM_RoundTripSocketServer", "BM_RoundTripBareAsio"},
                               {"BM_RoundTripSocketServerScript", "BM_RoundTripBareAsio"}});
}
