// The intro video's first-start copy of a 64 MiB video into its cache
// against `cp` of the same file, in the same run.
//   BM_CacheCopy   PreludeVideoPlayer from the start until playback is set
//                  up (copy, rename, marker), frames stepped back to back
//   BM_Cp          cp of the file into a fresh folder
// Printed ratio: cp's time over the player's (target >= 0.5).
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "bench/support/bench_support.h"
#include "engine/core/application.h"
#include "engine/net/http/http.h"
#include "engine/ui/ui_object_factory.h"
#include "src/content/video/prelude_video_player.h"
#include "src/shell/game_settings.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDir = fs::path(CLIENT_BINARY_DIR) / "bench_tmp" / "video";
constexpr uint64_t kSize = 64ull << 20;

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// ftyp, a 64 MiB media box of pseudo-random bytes, then the movie header.
void MakeVideo(const fs::path& path) {
  if (fs::exists(path) && fs::file_size(path) > kSize) return;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << Be32(16) << "ftypisom" << Be32(512);
  out << Be32(static_cast<uint32_t>(kSize + 8)) << "mdat";
  std::mt19937_64 rng(7);
  std::string chunk(1 << 20, '\0');
  for (uint64_t done = 0; done < kSize; done += chunk.size()) {
    for (size_t i = 0; i < chunk.size(); i += 8) {
      uint64_t v = rng();
      std::memcpy(&chunk[i], &v, 8);
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
  std::string mvhd = Be32(0) + Be32(0) + Be32(0) + Be32(1000) + Be32(1000) + std::string(80, '\0');
  std::string moov_body = Be32(8 + mvhd.size()) + "mvhd" + mvhd;
  out << Be32(8 + moov_body.size()) << "moov" << moov_body;
}

void SetUpWorld() {
  MakeVideo(kDir / "stream/Video/big.mp4");
  engine::Application::Get().SetStreamingAssetsPath((kDir / "stream").string());
  engine::Application::Get().SetPersistentDataPath((kDir / "data").string());
  GameSettings::Inst = std::make_shared<GameSettings>();
  GameSettings::Inst->Ver = "1.0.0";
}

void BM_CacheCopy(benchmark::State& state) {
  SetUpWorld();
  for (auto _ : state) {
    fs::remove_all(kDir / "data");
    auto* p = PreludeVideoPlayer::Create();
    engine::Handle<PreludeVideoPlayer> hp(p);
    std::string error;
    p->PlayFromStreamingAssets("Video/big.mp4", engine::ui::UIObjectFactory::NewLoader(), 0, 0, nullptr,
                               [&error](const std::string& e) { error = e; });
    while (hp && !hp->cleaned() && !hp->videoPlayer()) engine::Application::Get().Step(1.0f / 60.0f);
    if (!hp || hp->cleaned()) state.SkipWithError(("the copy failed: " + error).c_str());
    if (hp) hp->Dispose();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_Cp(benchmark::State& state) {
  SetUpWorld();
  const std::string cmd =
      "cp '" + (kDir / "stream/Video/big.mp4").string() + "' '" + (kDir / "cp").string() + "/'";
  for (auto _ : state) {
    fs::remove_all(kDir / "cp");
    fs::create_directories(kDir / "cp");
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

}  // namespace

BENCHMARK(BM_CacheCopy)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cp)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  int rc = bench::RunWithRatios(argc, argv, {{"BM_Cp", "BM_CacheCopy"}});
  engine::Application::Get().Reset();
  fs::remove_all(kDir);
  return rc;
}
