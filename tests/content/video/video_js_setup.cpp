// Set-up of the script test's runner: streaming data holding the MP4, a
// persistent data folder, the settings' version, and a breath per frame
// while the copy's writer thread works (the manual clock outruns it).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "engine/core/application.h"
#include "engine/net/http/http.h"
#include "src/shell/game_settings.h"

namespace fs = std::filesystem;

namespace {

fs::path Root() { return fs::temp_directory_path() / ("prelude_video_js_" + std::to_string(::getpid())); }

const bool kSetUp = [] {
  fs::remove_all(Root());
  fs::create_directories(Root() / "stream/Video");
  fs::create_directories(Root() / "data");
  fs::copy_file(TEST_MP4, Root() / "stream/Video/intro.mp4");
  engine::Application::Get().SetStreamingAssetsPath((Root() / "stream").string());
  engine::Application::Get().SetPersistentDataPath((Root() / "data").string());
  GameSettings::Inst = std::make_shared<GameSettings>();
  GameSettings::Inst->Ver = "1.0.0";
  engine::Application::Get().AddPhaseHook(engine::FramePhase::FrameStart, [] {
    if (engine::http::ActiveRequests() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(Root(), ec);
  });
  return true;
}();

}  // namespace
