// The start users wait for, as the runner does it on the manual clock with
// the sample content: from the first scene's creation to the main script's
// first tick ("[main] first frame"), the hot-load switch answered at once by
// the HTTP peer. Against the floor measured in the same run: as many empty
// frames, the same POST made by libcurl directly, decoding and parsing the
// same configuration text, and a fresh TSMain.Init on the same content.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "app/client/content.h"
#include "bench/support/bench_support.h"
#include "bench/support/curl_post.h"
#include "engine/assets/builtin.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/profiler.h"
#include "engine/core/scene.h"
#include "engine/js/env.h"
#include "engine/ui/ui.h"
#include "src/boot/boot.h"
#include "src/config/config_mgr.h"
#include "src/config/config_utility.h"
#include "src/net/http_utils.h"
#include "src/script/ts_main.h"
#include "src/shell/game_settings.h"
#include "tests/net/peer_process.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
constexpr int kFrameLimit = 600;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

net_test::PeerProcess& Peer() {
  static net_test::PeerProcess peer("http_peer.py", {});
  return peer;
}

std::string Url() { return "http://127.0.0.1:" + std::to_string(Peer().port()) + "/answer?text=1"; }

fs::path DataDir() { return fs::temp_directory_path() / "boot_r5v_bench"; }

// The main script's first tick, seen from any thread's line.
std::atomic<bool> g_firstTick{false};

void WatchFirstTick() {
  static bool added = false;
  if (added) return;
  added = true;
  engine::AddLogCallback([](const engine::LogEntry& e) {
    if (e.text.rfind("[main] first frame", 0) == 0) g_firstTick = true;
  });
}

void TearDown() {
  if (TSMain::HasInst()) TSMain::Inst()->Dispose();
  TSMain::ResetInst();
  engine::Application::Get().Reset();
  engine::ui::UIPackage::RemoveAllPackages();
  engine::Profiler::Clear();
}

// The runner's set-up up to the first scene (not timed), as app/client does it.
bool SetUp(benchmark::State& state) {
  TearDown();
  auto& app = engine::Application::Get();
  app.SetPersistentDataPath(DataDir().string());
  engine::BuiltinResources::SetRoot((fs::path(CLIENT_SOURCE_DIR) / "sample/builtin").string());
  std::shared_ptr<GameSettings> settings;
  try {
    settings = LoadSettingsFile((fs::path(CLIENT_SOURCE_DIR) / "sample/settings.json").string());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return false;
  }
  GameConst::r5vVisibleUrl = Url();
  GameSettings::Inst = settings;
  GameSettings::DEV = settings->IsDev;
  std::string error = OpenContent((fs::path(CLIENT_BINARY_DIR) / "sample_content").string(), *settings);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return false;
  }
  return true;
}

// One runner frame on the manual clock: a moment's wait while a request is
// in flight, as the runner does.
void RunnerFrame() {
  if (HttpUtils::ActiveRequests() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  engine::Application::Get().Step(kFrame);
}

// Runs the start to the first tick; answers the frames it took (-1: it did not get there).
int RunStart(benchmark::State& state) {
  g_firstTick = false;
  std::string error = LoadFirstScene(GameSettings::Inst);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return -1;
  }
  int frames = 0;
  while (!g_firstTick) {
    if (frames == kFrameLimit || !FirstSceneError().empty()) {
      state.SkipWithError("the start did not reach the script's first tick");
      return -1;
    }
    RunnerFrame();
    ++frames;
  }
  return frames;
}

int g_startFrames = 0;

void BM_StartToFirstTick(benchmark::State& state) {
  WatchFirstTick();
  std::map<std::string, double> samples;
  double frames = 0;
  for (auto _ : state) {
    if (!SetUp(state)) break;
    auto begin = Clock::now();
    int n = RunStart(state);
    auto wall = Clock::now() - begin;
    if (n < 0) break;
    state.SetIterationTime(Seconds(wall));
    frames += n;
    g_startFrames = n;
    const auto& names = engine::Profiler::ClosedSamples();
    const auto& durations = engine::Profiler::ClosedDurations();
    for (size_t i = 0; i < names.size() && i < durations.size(); ++i) samples[names[i]] += durations[i] * 1e3;
  }
  TearDown();
  if (state.iterations() == 0) return;
  auto per = [&](double v) { return v / static_cast<double>(state.iterations()); };
  state.counters["frames"] = per(frames);
  for (auto& [name, ms] : samples) state.counters[name + "_ms"] = per(ms);
}
BENCHMARK(BM_StartToFirstTick)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();

std::string ConfigText() {
  std::ifstream in(fs::path(CLIENT_SOURCE_DIR) / "sample/Assets/Res/Config/Config_Unpacked.txt",
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The parts the start cannot do without, each timed on its own; the
// iteration's time is their sum.
void BM_Floor(benchmark::State& state) {
  WatchFirstTick();
  const int frames = g_startFrames > 0 ? g_startFrames : 30;
  const std::string body = Boot::SwitchBody("auto", "", "1.0.0");
  const std::string config = ConfigText();
  double emptyMs = 0, postMs = 0, parseMs = 0, initMs = 0;
  for (auto _ : state) {
    // Empty frames: a world with nothing in it.
    TearDown();
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) RunnerFrame();
    auto t1 = Clock::now();
    if (!bench::PostJson(Url(), body)) {
      state.SkipWithError("the POST failed");
      break;
    }
    auto t2 = Clock::now();
    ConfigMgr::Parse_Unpacked(ConfigUtility::DecodeBase64(config));
    auto t3 = Clock::now();
    // A fresh TSMain.Init on the content a finished start left open.
    if (!SetUp(state) || RunStart(state) < 0) break;
    TSMain::Inst()->Dispose();
    TSMain::ResetInst();
    auto t4 = Clock::now();
    TSMain::Inst()->Init();
    auto t5 = Clock::now();
    state.SetIterationTime(Seconds((t1 - t0) + (t3 - t1) + (t5 - t4)));
    emptyMs += Seconds(t1 - t0) * 1e3;
    postMs += Seconds(t2 - t1) * 1e3;
    parseMs += Seconds(t3 - t2) * 1e3;
    initMs += Seconds(t5 - t4) * 1e3;
  }
  TearDown();
  if (state.iterations() == 0) return;
  auto per = [&](double v) { return v / static_cast<double>(state.iterations()); };
  state.counters["frames"] = frames;
  state.counters["empty_frames_ms"] = per(emptyMs);
  state.counters["post_ms"] = per(postMs);
  state.counters["decode_parse_ms"] = per(parseMs);
  state.counters["ts_init_ms"] = per(initMs);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  engine::SetLogToStderr(false);
  int rc = bench::RunWithRatios(argc, argv, {{"BM_StartToFirstTick", "BM_Floor"}});
  engine::js::ShutdownV8();
  return rc;
}
