// The client runner: loads the settings asset, checks the content folder,
// builds the built-in first scene (its Boot runs the start-up up to the
// update screen, whose hot update opens the content package and loads its
// scene) and runs the frame loop until the application quits or the frame
// limit is reached.
#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/client/content.h"
#include "app/client/options.h"
#include "app/client/update_watch.h"
#include "engine/assets/builtin.h"
#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/js/env.h"
#include "src/content/update/r5v_mgr.h"
#include "src/net/http_utils.h"
#include "src/net/net_mgr.h"
#include "src/script/ts_main.h"
#include "src/shell/game_settings.h"

#ifndef CLIENT_SAMPLE_SETTINGS
#define CLIENT_SAMPLE_SETTINGS ""
#endif
#ifndef CLIENT_SAMPLE_CONTENT
#define CLIENT_SAMPLE_CONTENT ""
#endif

namespace {

volatile std::sig_atomic_t g_stop = 0;
sem_t g_signalled;
std::atomic<bool> g_watch_done{false};

// The handler only posts (async-signal-safe); the watcher thread ends a
// running script, which would otherwise hold the frame loop (an endless
// loop, a wait for the debugger) so that the flag is never read.
void OnSignal(int sig) {
  g_stop = sig;
  sem_post(&g_signalled);
}

void WatchSignals() {
  while (true) {
    while (sem_wait(&g_signalled) != 0) {
    }
    if (g_watch_done) return;
    engine::js::JsEnv::StopAll(g_stop == SIGTERM ? "interrupted by SIGTERM" : "interrupted by SIGINT");
  }
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "client: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto opts = ParseOptions(args, error);
  if (!opts) return Fail(error + "\n" + UsageText());
  if (opts->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (opts->settings_path.empty()) opts->settings_path = CLIENT_SAMPLE_SETTINGS;
  if (opts->content_dir.empty()) opts->content_dir = CLIENT_SAMPLE_CONTENT;
  if (opts->builtin_dir.empty()) opts->builtin_dir = CLIENT_SAMPLE_BUILTIN;
  if (opts->data_dir.empty()) opts->data_dir = DefaultDataDir();

  namespace fs = std::filesystem;
  std::error_code ec;
  if (opts->content_dir.empty() || !fs::is_directory(opts->content_dir, ec))
    return Fail("content folder not found: " + opts->content_dir);
  fs::create_directories(opts->data_dir, ec);
  if (!fs::is_directory(opts->data_dir, ec)) return Fail("cannot create data folder: " + opts->data_dir);
  if (!opts->device_profile.empty()) {
    std::string e = engine::Device::LoadProfile(opts->device_profile);
    if (!e.empty()) return Fail(e);
  }

  std::shared_ptr<GameSettings> settings;
  try {
    settings = LoadSettingsFile(opts->settings_path);
  } catch (const SettingsError& e) {
    return Fail(e.what());
  }

  engine::Application& app = engine::Application::Get();
  app.SetPersistentDataPath(fs::absolute(opts->data_dir).string());
  engine::BuiltinResources::SetRoot(fs::absolute(opts->builtin_dir).string());
  // The settings asset is published before anything of the client runs.
  GameSettings::Inst = settings;
  GameSettings::DEV = settings->IsDev;

  std::string content_error = OpenContent(fs::absolute(opts->content_dir).string(), *settings);
  if (!content_error.empty()) return Fail(content_error);

  if (opts->script_heap_mb) engine::js::JsEnv::SetHeapLimit(opts->script_heap_mb << 20);
  sem_init(&g_signalled, 0, 0);
  std::thread watcher(WatchSignals);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  app.AddPhaseHook(engine::FramePhase::FrameStart, [&app] {
    if (g_stop || engine::js::JsEnv::HeapExhausted()) app.Quit();
  });

  engine::LogInfo("client: settings " + opts->settings_path + ", content " + opts->content_dir + ", data " +
                  opts->data_dir);
  if (opts->update_timeout) R5VMgr::Timeout = opts->update_timeout;
  WatchUpdateScreen(opts->click_button);
  content_error = LoadFirstScene(settings);
  if (!content_error.empty()) {
    g_watch_done = true;
    sem_post(&g_signalled);
    watcher.join();
    return Fail(content_error);
  }

  if (opts->manual_clock) {
    // Manual frames take no wall time: one waits a moment while a request
    // is in flight, so a loopback answer arrives within a few frames as it
    // would at 60 fps.
    app.AddPhaseHook(engine::FramePhase::FrameStart, [] {
      if (HttpUtils::ActiveRequests() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    app.RunManual(opts->frames);
  } else {
    app.RunRealTime(opts->frames);
  }
  engine::PlayerPrefs::Save();
  // The quit has disconnected every socket, but no frame follows to join
  // their threads: they end here, before anything they use goes.
  NetMgr::ResetInst();
  // The script host goes first, while the registry it leaves still exists;
  // static destruction has no useful order.
  if (TSMain::HasInst()) TSMain::Inst()->Dispose();
  TSMain::ResetInst();
  g_watch_done = true;
  sem_post(&g_signalled);
  watcher.join();
  engine::js::ShutdownV8();
  if (!FirstSceneError().empty()) return Fail(FirstSceneError());
  engine::LogInfo("client: stopped after " + std::to_string(engine::Time::frameCount) + " frames");
  if (engine::js::JsEnv::HeapExhausted()) {
    std::fprintf(stderr, "client: the script heap is exhausted; the script was stopped\n");
    return 3;
  }
  return 0;
}
