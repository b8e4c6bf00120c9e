// The downloader against curl, both fetching from a loopback nginx
// (tests/peers/nginx_peer.py) in the same run: 100 files of 1 MiB and one of
// 256 MiB, 10 transfers in parallel.
//   BM_Client/unlimited   the package's downloader, frames stepped back to back
//   BM_Curl/unlimited     curl --parallel --parallel-max 10
//   BM_Client/limited     the same at a mobile link's limit_rate (8 MB/s per
//                         connection), frames paced at 60 per second as in the
//                         client; max_frame_ms is the longest frame, and
//                         max_frame_vs_16_7ms its share of a 60 Hz frame (<= 1)
//   BM_Curl/limited       curl at the same limit
//   BM_ClientMemory1GiB   one 1 GiB file; rss_growth_mib is the peak resident
//                         size reached during the download above the one before
// Printed ratios: curl's time over the client's, so 1 is curl's throughput
// (target >= 0.9 when limited).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "bench/support/bench_support.h"
#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/crypto.h"
#include "tests/net/peer_process.h"

namespace fs = std::filesystem;
using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

// The generated server files stay here between runs; the cache and curl's output are removed.
const fs::path kDir = fs::path(CLIENT_BINARY_DIR) / "bench_tmp" / "download";

class Remote : public IRemoteServices {
 public:
  explicit Remote(std::string base) : base_(std::move(base)) {}
  std::string GetRemoteMainURL(const std::string& f) override { return base_ + "/" + f; }
  std::string GetRemoteFallbackURL(const std::string& f) override { return base_ + "/" + f; }

 private:
  std::string base_;
};

// Writes a package "Main" version "1" of pseudo-random files (no assets: the
// downloader only sees bundles) into `dir`, once.
void MakeServer(const fs::path& dir, const std::vector<std::pair<std::string, uint64_t>>& files) {
  // The manifest is written after the bundles, so finding it means an earlier run got through
  // them; a run interrupted before that generates everything again. A changed file list is not
  // noticed: delete the folder after editing it.
  if (fs::exists(dir / "Main_1.json")) return;
  fs::create_directories(dir);
  nlohmann::json bundles = nlohmann::json::array();
  std::vector<char> buf(1 << 20);
  // A fixed seed gives the same bytes on each machine. It must not be zero, since the xorshift
  // step below would then yield only zeros. The state carries on from file to file, so equal sizes
  // still get different contents.
  uint64_t x = 88172645463325252ull;
  for (auto& [name, size] : files) {
    crypto::Digest digest(crypto::DigestType::Sha256);
    FILE* f = std::fopen((dir / name).c_str(), "wb");
    for (uint64_t left = size; left > 0;) {
      // Files are produced in pieces of at most 1 MiB, so the 1 GiB file is not held in memory.
      size_t n = static_cast<size_t>(std::min<uint64_t>(left, buf.size()));
      // Fills whole 8-byte words only. The sizes used here are multiples of 1 MiB, so no tail is
      // left over from the previous piece.
      for (size_t i = 0; i + 8 <= n; i += 8) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        std::memcpy(&buf[i], &x, 8);
      }
      std::fwrite(buf.data(), 1, n, f);
      digest.Update(buf.data(), n);
      left -= n;
    }
    std::fclose(f);
    bundles.push_back({{"name", name}, {"size", size}, {"sha256", crypto::HexEncode(digest.Final())}});
  }
  nlohmann::json m = {{"format", 1},
                      {"package", "Main"},
                      {"version", "1"},
                      {"bundles", bundles},
                      {"assets", nlohmann::json::array()}};
  std::ofstream(dir / "Main_1.json") << m.dump();
  std::ofstream(dir / "Main.version") << "1\n";
}

// 100 files of 1 MiB and one of 256 MiB make 356 MiB, the figure BM_Client and BM_Curl report as
// bytes processed; change them together.
std::vector<std::pair<std::string, uint64_t>> MixedFiles() {
  std::vector<std::pair<std::string, uint64_t>> v;
  char name[32];
  for (int i = 0; i < 100; ++i) {
    std::snprintf(name, sizeof name, "f%03d.bundle", i);
    v.emplace_back(name, uint64_t{1} << 20);
  }
  v.emplace_back("big.bundle", uint64_t{256} << 20);
  return v;
}

struct Servers {
  std::unique_ptr<net_test::PeerProcess> unlimited, limited, huge;
};

// Generates the files and starts the three peers on the first call. BM_Client and BM_Curl call it
// before their timed loops, so this work is not measured there.
Servers& S() {
  static Servers* s = [] {
    MakeServer(kDir / "mixed", MixedFiles());
    MakeServer(kDir / "huge", {{"huge.bundle", uint64_t{1} << 30}});
    auto* s = new Servers;
    std::string mixed = (kDir / "mixed").string();
    s->unlimited =
        std::make_unique<net_test::PeerProcess>("nginx_peer.py", std::vector<std::string>{"--root", mixed});
    s->limited = std::make_unique<net_test::PeerProcess>(
        "nginx_peer.py", std::vector<std::string>{"--root", mixed, "--limit-rate", "8m"});
    s->huge = std::make_unique<net_test::PeerProcess>(
        "nginx_peer.py", std::vector<std::string>{"--root", (kDir / "huge").string()});
    return s;
  }();
  return *s;
}

std::string Base(const net_test::PeerProcess& p) { return "http://127.0.0.1:" + std::to_string(p.port()); }

// Reads the peak resident size from the VmHWM line: stoll skips the blanks after the label and
// stops at the unit. Answers 0 when the line is not found.
int64_t PeakRssKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return 0;
}

struct Run {
  bool ok = false;
  double max_frame_ms = 0;
  int frames = 0;
  std::vector<double> frame_ms;
  // Works on a copy, as nth_element reorders its input. With 200 frames k is 198, the second
  // largest value; with one frame it is 0, so the index stays in range.
  double P99() const {
    if (frame_ms.empty()) return 0;
    auto v = frame_ms;
    size_t k = v.size() * 99 / 100;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
  }
  int Over(double ms) const {
    int n = 0;
    for (double f : frame_ms) n += f > ms;
    return n;
  }
};

// One download into a fresh cache; `paced` steps 60 frames a second.
Run Download(const std::string& base, bool paced, benchmark::State& state) {
  state.PauseTiming();
  fs::remove_all(kDir / "cache");
  Application::Get().Reset();
  auto pkg = Assets::CreatePackage("Main");
  InitializeParameters ip;
  ip.playMode = EPlayMode::HostPlayMode;
  // Nothing here creates this folder, so the bundles have to come from the remote.
  ip.buildinRoot = (kDir / "none").string();
  ip.cacheRoot = (kDir / "cache").string();
  ip.remoteServices = std::make_shared<Remote>(base);
  (void)pkg->Initialize(ip);
  state.ResumeTiming();
  Run run;
  auto step = [&] {
    // Times the Step call alone; the sleeps between frames do not count.
    auto t0 = Clock::now();
    Application::Get().Step(1.0f / 60);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    run.max_frame_ms = std::max(run.max_frame_ms, ms);
    run.frame_ms.push_back(ms);
    ++run.frames;
  };
  auto update = pkg->UpdatePackageManifestAsync("1", true, 60);
  while (!update.IsCompleted()) step();
  // A failed manifest update returns with `ok` still false, which the callers turn into an error.
  if (!update.Result().success) return run;
  // Created only after the manifest update, which tells it the files to fetch. The 10 matches
  // curl's --parallel-max.
  auto dl = pkg->CreateResourceDownloader(10, 3, 60);
  bool over = false;
  // Captures locals by reference; the loop below does not end before this callback has run, so
  // they are still alive then.
  dl->OnDownloadOverCallback = [&](bool ok) {
    over = true;
    run.ok = ok;
  };
  dl->BeginDownload();
  // Drops the manifest phase from the frame times; `frames` keeps counting across both phases.
  run.max_frame_ms = 0;
  run.frame_ms.clear();
  auto next = Clock::now();
  while (!over) {
    step();
    if (paced) {
      // The deadline moves by a fixed step and not from the current time, so a late frame is made
      // up for: after one of 20 ms, about 13.3 ms remain for the next.
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    } else {
      // A short pause keeps the loop from spinning on a core while the transfers go on.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  return run;
}

void BM_Client(benchmark::State& state, bool limited) {
  auto& peer = limited ? *S().limited : *S().unlimited;
  Run run;
  // `run` is overwritten each time, so the counters describe the last download.
  for (auto _ : state) run = Download(Base(peer), limited, state);
  if (!run.ok) state.SkipWithError("download failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (356ll << 20));
  state.counters["max_frame_ms"] = run.max_frame_ms;
  state.counters["max_frame_vs_16_7ms"] = run.max_frame_ms / 16.667;
  state.counters["frames"] = run.frames;
  state.counters["p99_frame_ms"] = run.P99();
  state.counters["frames_over_16_7ms"] = run.Over(16.667);
}

void BM_Curl(benchmark::State& state, bool limited) {
  auto& peer = limited ? *S().limited : *S().unlimited;
  fs::path out = kDir / "curl";
  fs::path cfg = kDir / "curl.cfg";
  {
    // Writes a url and output pair for each file, which curl reads through -K; a single curl
    // process thus fetches the whole set.
    std::ofstream c(cfg);
    for (auto& [name, size] : MixedFiles())
      c << "url = \"" << Base(peer) << "/" << name << "\"\noutput = \"" << (out / name).string() << "\"\n";
  }
  int rc = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
    // With -f curl also exits non-zero on an HTTP error answer, so such a transfer cannot pass as
    // a fast one.
    rc = std::system(
        ("curl -s -f --no-progress-meter --parallel --parallel-max 10 -K '" + cfg.string() + "'").c_str());
  }
  if (rc != 0) state.SkipWithError("curl failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (356ll << 20));
  fs::remove_all(out);
}

void BM_ClientMemory1GiB(benchmark::State& state) {
  Run run;
  int64_t growth = 0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak
    // Just after the reset the peak equals the current resident size, so the growth is measured
    // from there and not from an earlier benchmark's peak.
    int64_t before = PeakRssKiB();
    run = Download(Base(*S().huge), false, state);
    growth = PeakRssKiB() - before;
  }
  if (!run.ok) state.SkipWithError("download failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1ll << 30));
  state.counters["rss_growth_mib"] = static_cast<double>(growth) / 1024;
  state.counters["peak_rss_mib"] = static_cast<double>(PeakRssKiB()) / 1024;
  state.counters["max_frame_ms"] = run.max_frame_ms;
  fs::remove_all(kDir / "cache");
}

// The same frame loop with nothing to download: the machine's own noise.
void BM_IdleFrames(benchmark::State& state) {
  Application::Get().Reset();
  Run run;
  for (auto _ : state) {
    // With at least 1 ms of sleep per frame, the 3000 frames take three seconds or more.
    for (int i = 0; i < 3000; ++i) {
      auto t0 = Clock::now();
      Application::Get().Step(1.0f / 60);
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      run.max_frame_ms = std::max(run.max_frame_ms, ms);
      run.frame_ms.push_back(ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  state.counters["max_frame_ms"] = run.max_frame_ms;
  state.counters["p99_frame_ms"] = run.P99();
  state.counters["frames_over_16_7ms"] = run.Over(16.667);
}

// Real time is used throughout, since CPU time of this thread would miss the sleeps, the transfers
// and the curl process.
BENCHMARK(BM_IdleFrames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Client, unlimited, false)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Curl, unlimited, false)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Client, limited, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Curl, limited, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClientMemory1GiB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The first name's time is divided by the second's: curl at 40 s and the client at 50 s would
  // print 0.8.
  int rc = bench::RunWithRatios(
      argc, argv, {{"BM_Curl/unlimited", "BM_Client/unlimited"}, {"BM_Curl/limited", "BM_Client/limited"}});
  // The application is reset before the cache folder its package used is removed.
  Application::Get().Reset();
  fs::remove_all(kDir / "cache");
  return rc;
}
