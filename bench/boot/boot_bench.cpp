// Wall time from Boot's creation to the first view, on the real-time clock
// at 60 fps with the HTTP peer answering the switch at once, against the
// floor measured in the same run: 20 frames of waits plus the same POST
// made by libcurl directly.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/support/bench_support.h"
#include "bench/support/curl_post.h"
#include "engine/assets/builtin.h"
#include "engine/core/application.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/core/scene_private.h"
#include "engine/ui/ui.h"
#include "src/boot/boot.h"
#include "src/shell/game_settings.h"
#include "src/shell/ui_start_views.h"
#include "tests/net/peer_process.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60;

// The peer is built on the first call and kept until the process exits, so both benchmarks share
// it. BM_BootToFirstView first gets here through Url() with the timer paused, which keeps the
// peer's construction out of its time.
net_test::PeerProcess& Peer() {
  static net_test::PeerProcess peer("http_peer.py", {});
  return peer;
}

std::string Url() { return "http://127.0.0.1:" + std::to_string(Peer().port()) + "/answer?text=1"; }

const nlohmann::json& SceneJson() {
  static nlohmann::json j = [] {
    std::ifstream in(fs::path(CLIENT_SOURCE_DIR) / "sample/builtin/Boot.scene");
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that cannot be opened leaves the text empty, and parse then throws instead of handing
    // back an empty scene.
    return nlohmann::json::parse(ss.str());
  }();
  return j;
}

void ResetAll() {
  engine::detail::DestroyAllObjects();
  // The timed loop waits for View to become set. One left from the previous iteration would end
  // that loop before its first Step.
  UI_HealthyGameView::View.reset();
  engine::Application::Get().Reset();
  engine::ui::UIPackage::RemoveAllPackages();
  ResetGlobalState();
  engine::BuiltinResources::SetRoot((fs::path(CLIENT_SOURCE_DIR) / "sample/builtin").string());
  engine::Application::Get().SetPersistentDataPath((fs::temp_directory_path() / "boot_bench").string());
}

void BM_BootToFirstView(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    state.PauseTiming();
    ResetAll();
    auto settings = std::make_shared<GameSettings>();
    settings->IsDev = false;
    settings->fonts = {engine::Font{"SourceHanSans"}};
    GameConst::r5vVisibleUrl = Url();
    engine::DocumentAssets::Publish("GameSettings", settings);
    state.ResumeTiming();
    auto begin = clock::now();
    engine::SceneManager::LoadScene("Scenes/Boot", engine::SceneDocument{SceneJson()},
                                    engine::LoadSceneMode::Single);
    // Counting from begin makes the first Step due one frame, about 16.7 ms, after the start.
    auto last = begin;
    while (!UI_HealthyGameView::View) {
      // Each frame is due 1/60 s after the last actual wake-up, so lateness is not caught up: a
      // frame that wakes at 20 ms puts the next at about 36.7 ms.
      auto next = last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(kFrame));
      std::this_thread::sleep_until(next);
      auto now = clock::now();
      engine::Application::Get().Step(std::chrono::duration<float>(now - last).count());
      last = now;
      // Checked between steps, so it ends a start that keeps stepping without a view, not a Step
      // that blocks.
      if (now - begin > std::chrono::seconds(10)) {
        state.SkipWithError("the start did not reach its first view");
        break;
      }
    }
  }
  ResetAll();
}
// Real time is needed because the frame waits are sleeps, which use almost no CPU time.
BENCHMARK(BM_BootToFirstView)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_Floor20FramesAndPost(benchmark::State& state) {
  const std::string body = Boot::SwitchBody("android", "", "9.9.9");
  for (auto _ : state) {
    // One sleep of 20/60 s, about 333 ms, so a late wake-up is paid once and not twenty times.
    std::this_thread::sleep_for(std::chrono::duration<double>(20 * kFrame));
    if (!bench::PostJson(Url(), body)) state.SkipWithError("the POST failed");
  }
}
BENCHMARK(BM_Floor20FramesAndPost)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  engine::SetLogToStderr(false);
  return bench::RunWithRatios(argc, argv, {{"BM_BootToFirstView", "BM_Floor20FramesAndPost"}});
}
