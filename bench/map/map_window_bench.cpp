// The visible cell window of dynamic maps: 50², 200² and 1000² maps with a
// screen of about 500 cells (16 rows, 16 columns), log muted. A step moves
// the camera one cell and back; a teleport jumps across the map; jitter
// moves it within one cell (the update must do nothing). Ratios: the
// largest map's step against the smallest's (target <= 1.5); a one-cell
// step must stay under 1 % of a 60 fps frame (167 us).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/bench_support.h"
#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"
#include "src/battle/fight/fight_mgr.h"
#include "src/battle/map/map_mgr.h"
#include "src/config/config_mgr.h"
#include "src/shell/game_settings.h"

namespace fs = std::filesystem;

namespace {

// Scratch folder in the build tree; PackOnce deletes it and fills it anew, so nothing else should
// be kept there.
const fs::path kDir = fs::path(CLIENT_BINARY_DIR) / "bench_tmp" / "map_window";

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// the packer reads it.
void Write(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

// One package with the three maps and a floor texture, packed once.
void PackOnce() {
  // Packing starts external programs, so it runs once per process, and every later World reuses
  // the output.
  static bool done = false;
  if (done) return;
  done = true;
  fs::remove_all(kDir);
  // One record whose single range covers the whole map: side 50 gives [0, 2499]. Every cell
  // therefore has the same content, and the maps differ only in size.
  for (int side : {50, 200, 1000}) {
    std::string n = std::to_string(side);
    Write(kDir / "src/Map" / ("m" + n + ".json"),
          R"({"Name": "m", "RotationEuler": -30, "CellSize": 100, "SizeX": )" + n + R"(, "SizeY": )" + n +
              R"(, "CellList": [{"CellIndexRanges": [[0, )" + std::to_string(side * side - 1) +
              R"(]], "Content": {"1": 1}}]})");
  }
  fs::create_directories(kDir / "src/Cell");
  // Quotes keep a path with spaces together as one shell argument.
  std::string q = "'";
  std::system((q + CLIENT_PYTHON + q + " " + q + CLIENT_MAKE_MEDIA + q + " png " + q +
               (kDir / "src/Cell/g.png").string() + q + " 64 32")
                  .c_str());
  // Has to come after the maps and the image are written, since it packs the whole src folder into
  // the out folder that World loads from.
  std::system((q + CLIENT_PYTHON + q + " " + q + CLIENT_PACKER + q + " --source " + q +
               (kDir / "src").string() + q + " --out " + q + (kDir / "out").string() + q +
               " --version 1 > /dev/null")
                  .c_str());
}

// Loads one map of the given side into a fresh application. It works through process-wide
// singletons, so only one World may exist at a time; each benchmark holds its own as a local.
// Check ok before use, as a failed load leaves it false.
struct World {
  explicit World(int side) {
    engine::Application::Get().Reset();
    engine::SetLogToStderr(false);
    PackOnce();
    auto p = engine::Assets::CreatePackage("Main");
    engine::InitializeParameters ip;
    ip.playMode = engine::EPlayMode::OfflinePlayMode;
    ip.buildinRoot = (kDir / "out").string();
    p->Initialize(ip);
    engine::Assets::SetDefaultPackage(p);
    // The configuration comes from this short text in memory and is in place before the map is
    // loaded.
    ConfigMgr::Parse_Unpacked(
        std::string(9, '#') +
        "1\r\n1\r\n1\r\ng\r\n\r\n1\r\n1\r\n0\r\ntrue\r\n###1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    auto* canvas = engine::GameObject::Create("MainCanvas");
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {2771, 1600};
    // The canvas, camera and scaler handles are assigned before MapMgr starts loading.
    auto* fight = FightMgr::Inst();
    fight->MainCanvasScaler = engine::Handle<engine::CanvasScaler>(scaler);
    fight->MainCameraRect = engine::Handle<engine::RectTransform>(
        engine::GameObject::Create("FightCamera", canvas)->AddComponent<engine::RectTransform>());
    fight->MapStaticScaler = engine::Handle<engine::RectTransform>(
        engine::GameObject::Create("Scaler", canvas)->AddComponent<engine::RectTransform>());
    fight->Scale = 1;
    fight->FightSceneMapDynamicEnabled = true;
    auto t = MapMgr::Inst()->Init("m" + std::to_string(side), 0, 0, 1);
    // Loading advances as frames are stepped. The limit of 100 frames, about 1.7 s of game time,
    // turns a load that never ends into ok == false instead of a hang.
    for (int i = 0; i < 100 && !t.IsCompleted(); ++i) engine::Application::Get().Step(1 / 60.f);
    ok = t.IsCompleted() && !t.IsFaulted();
    this->side = side;
  }
  // Drops the singletons before resetting the application, and turns the log back on last so that
  // the tear-down stays muted too. It also runs when a benchmark skips early.
  ~World() {
    MapMgr::ResetInst();
    FightMgr::ResetInst();
    ConfigMgr::Reset();
    engine::Application::Get().Reset();
    engine::SetLogToStderr(true);
  }
  // Moves only the camera; the cell window follows at the next TryDynamicUpdate.
  void Centre(int x, int y) {
    engine::Vector2 c = MapMgr::Inst()->CalcPositionByXY(x, y);
    FightMgr::Inst()->MainCameraRect->SetAnchoredPosition(c);
  }
  bool ok = false;
  int side = 0;
};

void BM_WindowStep(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  if (!w.ok) return state.SkipWithError("map did not load");
  auto* m = MapMgr::Inst();
  int mid = w.side / 2;
  // This first update fills the window around the middle cell outside the loop, so that only
  // single steps are timed.
  w.Centre(mid, mid);
  m->TryDynamicUpdate(false);
  bool right = false;
  for (auto _ : state) {
    right = !right;
    // On the 1000 map the camera goes between x = 501 and x = 500, so every iteration crosses one
    // cell border and never wanders off.
    w.Centre(mid + (right ? 1 : 0), mid);
    m->TryDynamicUpdate(false);
  }
  state.counters["cells"] = static_cast<double>(m->MapCellDict.size());
}
BENCHMARK(BM_WindowStep)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The fight scene's depth sort that ends every window update, alone: the
// window's floors are registered with it.
void BM_SortAfterStep(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  if (!w.ok) return state.SkipWithError("map did not load");
  auto* m = MapMgr::Inst();
  int mid = w.side / 2;
  w.Centre(mid, mid);
  m->TryDynamicUpdate(false);
  // The camera stays still here, so each pass sorts the same records at unchanged positions.
  for (auto _ : state) FightMgr::Inst()->SortDisplayObjects();
  state.counters["records"] = static_cast<double>(FightMgr::Inst()->sortList().size());
}
BENCHMARK(BM_SortAfterStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WindowTeleport(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  if (!w.ok) return state.SkipWithError("map did not load");
  auto* m = MapMgr::Inst();
  // On the 1000 map the camera jumps between cells (250, 250) and (750, 750); on the 50 map
  // between (12, 12) and (37, 37).
  int a = w.side / 4, b = 3 * w.side / 4;
  bool far = false;
  for (auto _ : state) {
    far = !far;
    w.Centre(far ? b : a, far ? b : a);
    m->TryDynamicUpdate(false);
  }
}
BENCHMARK(BM_WindowTeleport)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WindowJitter(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  if (!w.ok) return state.SkipWithError("map did not load");
  auto* m = MapMgr::Inst();
  int mid = w.side / 2;
  engine::Vector2 c = m->CalcPositionByXY(mid, mid);
  // Fetched once, so that the loop does not time the handle lookup.
  auto* cam = FightMgr::Inst()->MainCameraRect.Get();
  cam->SetAnchoredPosition(c);
  m->TryDynamicUpdate(false);
  float d = 0;
  for (auto _ : state) {
    // d runs 1 to 6, then 0, and starts over. The offset is taken from the fixed point c and does
    // not add up, so the camera stays within 6 units of it on each axis, small against a cell size
    // of 100.
    d = d > 5 ? 0 : d + 1;
    cam->SetAnchoredPosition({c.x + d, c.y - d});
    m->TryDynamicUpdate(false);
  }
}
BENCHMARK(BM_WindowJitter)->Arg(1000)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  // These names must match the registered benchmarks including their argument, or there is no pair
  // to compare.
  return bench::RunWithRatios(argc, argv, {{"BM_WindowStep/1000", "BM_WindowStep/50"}});
}
