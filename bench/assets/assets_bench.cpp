// Asset loading, pool reuse and bundle reading.
//   BM_LoadLoadedTextSync       synchronous load of a text asset already loaded
//   BM_PoolGetAndGiveBack       Get + Add of a warm GameObjectPool (allocs_per_pair: 0)
//   BM_BundleSequentialRead     every entry of a 64 MiB plain bundle, in order
//   BM_PlainFileRead            the same file read with fread in 1 MiB pieces
// The last two are printed as a ratio.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "bench/support/bench_support.h"
#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "src/content/assets/asset_mgr.h"
#include "src/content/pools/game_object_pool.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

const fs::path kDir = fs::path(CLIENT_BINARY_DIR) / "bench_tmp" / "assets";

// The temporary stream is closed at the end of the statement, so the data is written out before a
// caller opens the file.
void WriteFile(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

/// A package "Main" of one bundle holding `entries`, opened offline.
std::shared_ptr<ResourcePackage> MakePackage(
    const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& entries) {
  BundleWriter w;
  nlohmann::ordered_json assets = nlohmann::ordered_json::array();
  for (auto& [loc, data] : entries) {
    w.Add("Assets/Res/" + loc, "TextAsset", data);
    assets.push_back({{"location", loc},
                      {"path", "Assets/Res/" + loc},
                      {"type", "TextAsset"},
                      {"bundle", "main_bench.bundle"},
                      {"tags", nlohmann::json::array()}});
  }
  // The manifest's size and hashes are taken from this finished string, the same bytes that go to
  // disk, so that bundle and manifest agree.
  std::string bundle = w.Finish();
  WriteFile(dir / "main_bench.bundle", bundle);
  nlohmann::ordered_json m = {
      {"format", 1}, {"package", "Main"}, {"version", "1"}, {"assetRoot", "Assets/Res"}};
  m["bundles"] = {{{"name", "main_bench.bundle"},
                   {"size", bundle.size()},
                   {"sha256", Sha256Hex(bundle)},
                   {"crc32", Crc32(bundle.data(), bundle.size())}}};
  m["assets"] = assets;
  WriteFile(dir / "Main_1.json", m.dump());
  WriteFile(dir / "Main.version", "1\n");
  // Each fixture uses the package name "Main", so the previous one is cleared before it is created
  // again.
  Assets::Reset();
  auto pkg = Assets::CreatePackage("Main");
  InitializeParameters ip;
  ip.buildinRoot = dir.string();
  pkg->Initialize(ip);
  Assets::SetDefaultPackage(pkg);
  return pkg;
}

void BM_LoadLoadedTextSync(benchmark::State& state) {
  MakePackage(kDir / "text", {{"Config/Config_Unpacked.txt", std::string(4096, 'x')}});
  const std::string loc = "Config/Config_Unpacked.txt";
  auto* mgr = AssetMgr::Inst();
  // The first load does the reading outside the measurement; the timed calls then ask for an asset
  // that is already loaded.
  mgr->LoadAssetSync<TextAsset>(loc);
  for (auto _ : state) benchmark::DoNotOptimize(mgr->LoadAssetSync<TextAsset>(loc));
  Application::Get().Reset();
}
BENCHMARK(BM_LoadLoadedTextSync);

void BM_PoolGetAndGiveBack(benchmark::State& state) {
  // The library may call this function several times with growing iteration counts, so each call
  // starts from a reset application and fills the pool anew.
  Application::Get().Reset();
  const std::string path = "Prefabs/A_Common/Character.prefab";
  auto* pool = GameObjectPool::Instance();
  pool->Add(path, GameObject::Create("warm"), false);
  // One round outside the measurement settles the pool's own storage.
  pool->Add(path, pool->Get(path).Result(), false);
  uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    GameObject* go = pool->Get(path).Result();
    pool->Add(path, go, false);
  }
  uint64_t allocs = bench::AllocationCount() - before;
  // The average per Get and Add pair: 5 allocations over 1000 iterations would show as 0.005.
  state.counters["allocs_per_pair"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  Application::Get().Reset();
}
BENCHMARK(BM_PoolGetAndGiveBack);

constexpr size_t kEntry = 1 << 20;
// 64 entries of 1 MiB each, 64 MiB of payload.
constexpr int kEntries = 64;

// Builds the bundle on the first call and answers the same path afterwards, so both read
// benchmarks use one file. Each entry repeats a single letter: entry 27 is filled with 'b', as 27
// % 26 is 1. The package is dropped again because only the file is needed.
const fs::path& BigBundle() {
  static fs::path p = [] {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < kEntries; ++i)
      entries.push_back({"Big/" + std::to_string(i) + ".bytes", std::string(kEntry, char('a' + i % 26))});
    MakePackage(kDir / "big", entries);
    Assets::Reset();
    return kDir / "big" / "main_bench.bundle";
  }();
  return p;
}

void BM_BundleSequentialRead(benchmark::State& state) {
  const fs::path& p = BigBundle();
  std::string out;
  for (auto _ : state) {
    // The reader is opened inside the timed loop, just as BM_PlainFileRead opens its file there,
    // so both pay for opening.
    BundleReader r(std::make_unique<FileStream>(p.string()));
    size_t total = 0;
    for (auto& e : r.entries()) {
      // `out` lives outside the loops, so its storage can be reused from entry to entry.
      r.Read(e, out);
      total += out.size();
    }
    benchmark::DoNotOptimize(total);
  }
  // Counts the payload only. BM_PlainFileRead reports the same figure, although it also reads the
  // bundle's own bookkeeping, so the two rates stay comparable.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * static_cast<int64_t>(kEntry));
}
BENCHMARK(BM_BundleSequentialRead)->Unit(benchmark::kMillisecond);

void BM_PlainFileRead(benchmark::State& state) {
  const fs::path& p = BigBundle();
  std::string buf(kEntry, '\0');
  for (auto _ : state) {
    std::FILE* f = std::fopen(p.string().c_str(), "rb");
    size_t total = 0, n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) total += n;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * static_cast<int64_t>(kEntry));
}
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The first name's time is divided by the second's, as in the download benchmark: 1.2 would mean
  // that reading through the bundle takes 20 % longer than fread.
  return bench::RunWithRatios(argc, argv, {{"BM_BundleSequentialRead", "BM_PlainFileRead"}});
}
