#include "src/script/ts_main.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "src/script/my_ts_loader.h"
#include "src/script/package_script_assets.h"
#include "src/shell/call_ts.h"
#include "src/shell/game_settings.h"
#include "src/shell/ui_start_views.h"

namespace {

constexpr const char* kEngineName = "Engine";
constexpr const char* kEngineVersion = "1.0.0";

std::shared_ptr<IScriptAssets>& AssetsSlot() {
  static std::shared_ptr<IScriptAssets> a;
  return a;
}

const GameSettings& Settings() {
  static const GameSettings defaults;
  return GameSettings::Inst ? *GameSettings::Inst : defaults;
}

std::string Bool(bool b) { return b ? "True" : "False"; }

// UTC now as ISO 8601 with seven fractional digits and Z.
std::string UtcNowRoundTrip() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto secs = time_point_cast<seconds>(now);
  if (secs > now) secs -= seconds(1);
  auto ticks = duration_cast<nanoseconds>(now - secs).count() / 100;
  std::time_t t = system_clock::to_time_t(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(ticks));
  return buf;
}

}  // namespace

std::vector<std::string> TSMain::JS_Files = {
    std::string(kBridgeName) + "/init.mjs",      std::string(kBridgeName) + "/init_cpp.mjs",
    std::string(kBridgeName) + "/log.mjs",       std::string(kBridgeName) + "/load.mjs",
    std::string(kBridgeName) + "/modular.mjs",   std::string(kBridgeName) + "/cpp.mjs",
    std::string(kBridgeName) + "/timer.mjs",     std::string(kBridgeName) + "/events.mjs",
    std::string(kBridgeName) + "/promises.mjs",  std::string(kBridgeName) + "/polyfill.mjs",
    std::string(kBridgeName) + "/nodepatch.mjs", std::string(kBridgeName) + "/dispose.mjs",
};

TSMain::TSMain() {
  CallTS::host_hooks = {[] { return TSMain::HasInst() && TSMain::Inst()->disposePending(); },
                        [] {
                          if (TSMain::HasInst()) TSMain::Inst()->FinishPendingDispose();
                        }};
}

TSMain::~TSMain() { Dispose(); }

void TSMain::SetAssets(std::shared_ptr<IScriptAssets> assets) { AssetsSlot() = std::move(assets); }
IScriptAssets* TSMain::Assets() { return AssetsSlot().get(); }

void TSMain::SetStatus(const std::string& text) {
  // The start view may be gone (the script removes it) or not built yet.
  auto view = UI_GameStartView::gameStartView;
  if (view && !view->isDisposed() && view->m_txt) view->m_txt->SetText(text);
}

/* START-UP LOG */

void TSMain::Trace(const std::string& message) {
  std::string line = "[" + UtcNowRoundTrip() + "] [TSStartup] " + message;
  if (_startupLogPath) {
    errno = 0;
    std::ofstream out(*_startupLogPath, std::ios::binary | std::ios::app);
    // The line sits in the stream's buffer until flushed: a full disk
    // shows only then.
    if (out) out << line << "\n" << std::flush;
    if (!out) {
      std::string why = std::strerror(errno ? errno : EIO);
      _startupLogPath.reset();
      engine::LogWarning("[TSStartup] 无法写入启动日志：" + why);
    }
  }
  engine::LogInfo(line);
}

void TSMain::BeginStartupStep(const std::string& step) {
  _startupStep = step;
  Trace("Begin: " + step);
}

/* START */

void TSMain::Init() {
  // A second start would dispose the running environment under the script
  // that may be calling this.
  if (_jsEnv) {
    engine::LogError("[TSStartup] TSMain.Init refused: a script environment is already running");
    return;
  }
  // Without a source of its own the host reads the content package.
  if (!AssetsSlot()) AssetsSlot() = std::make_shared<PackageScriptAssets>();
  _startupStep = "准备脚本资源";
  _startupLogPath.reset();
  std::string path = engine::Application::Get().persistentDataPath();
  path = (path.empty() ? std::string(".") : path) + "/startup-ts.log";
  {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
      _startupLogPath = path;
    else
      engine::LogWarning(std::string("[TSStartup] 无法创建启动日志：") +
                         std::strerror(errno ? errno : ENOENT));
  }
  const GameSettings& s = Settings();
  Trace("Begin. Platform=" + engine::Device::platformName() + ", " + kEngineName + "=" + kEngineVersion +
        ", " + "Ver=" + s.Ver.value_or("") + ", ResVer=" + GlobalVar::R5VStaticVer.value_or("") + ", " +
        "UseDevJS=" + Bool(s.UseDevJS) + ", WaitForDebugger=" + Bool(s.WaitForDebugger) + ", " +
        "Log=" + _startupLogPath.value_or(""));
  try {
    InitJS();
  } catch (const std::exception& e) {
    Trace("FAILED at " + _startupStep + "\n" + e.what());
    SetStatus("启动失败：" + _startupStep + "，请查看启动日志");
    FinishPendingDispose();
    throw;
  }
  FinishPendingDispose();
}

void TSMain::InitJS() {
  const GameSettings& s = Settings();
  SetStatus("加载资源中，请稍后");
  BeginStartupStep("准备脚本资源");
  PrepareMJS();
  Trace("Done: 准备脚本资源");

  auto loader = std::make_shared<MyTSLoader>();
  BeginStartupStep("创建脚本运行环境");
  // The debugger listens on loopback only, and only for development scripts.
  _jsEnv = std::make_unique<engine::js::JsEnv>(loader, s.UseDevJS ? s.ScriptDebugPort : -1);
  // Timers and microtasks of the environment run every frame, ticks or not.
  _tickHook = engine::Application::Get().AddPhaseHook(engine::FramePhase::Update, [this] {
    if (!_jsEnv || _disposePending) return;
    _jsEnv->Tick();
    FinishPendingDispose();
  });
  Trace("Done: 创建脚本运行环境");

  BeginStartupStep("注册脚本回调");
  _jsEnv->RegisterDelegate<void()>();  // SDK start-up continuations
  _jsEnv->RegisterDelegate<void(const engine::ObjectArray&)>();
  _jsEnv->RegisterDelegate<void(float)>();
  _jsEnv->RegisterDelegate<void(const std::string&)>();
  _jsEnv->RegisterDelegate<void(bool)>();
  _jsEnv->RegisterDelegate<void(int)>();
  _jsEnv->RegisterDelegate<void(int, const engine::Object&)>();  // (int, UI object)
  _jsEnv->RegisterDelegate<void(int, int, engine::ByteArray)>();
  _jsEnv->RegisterDelegate<void(int, const std::string&)>();
  _jsEnv->RegisterDelegate<void(const std::string&, const std::vector<std::string>&)>();
  // The language look-ups of CallTS answer a string.
  _jsEnv->RegisterDelegate<std::string(const std::string&, const std::vector<std::string>&)>();
  Trace("Done: 注册脚本回调");

  BeginStartupStep("执行基础脚本 load.mjs");
  _jsEnv->ExecuteModule(JS_Files[3]);
  Trace("Done: 执行基础脚本 load.mjs");
  BeginStartupStep("执行基础脚本 modular.mjs");
  _jsEnv->ExecuteModule(JS_Files[4]);
  Trace("Done: 执行基础脚本 modular.mjs");

  std::string main = GetMainJSPath().value_or("");
  BeginStartupStep("执行游戏入口脚本");
  Trace("MainJS=" + main);
  _jsEnv->ExecuteModule(main);
  Trace("Done: 执行游戏入口脚本");

  BeginStartupStep("释放脚本缓存");
  _jsDict.reset();
  SetStatus("释放资源中，请稍后");

  if (s.WaitForDebugger && !_disposePending) {
    BeginStartupStep("等待脚本调试器");
    _jsEnv->WaitDebugger();
  }
  SetStatus("加载中，请稍后");
  SetStatus("资源正在加载，请稍后！");
  Trace("Complete: TSMain.Init");
}

void TSMain::PrepareMJS() {
  if (_jsDict) return;
  _jsDict.emplace();
  IScriptAssets* assets = Assets();
  for (const std::string& location : JS_Files) {
    Trace("Load MJS: " + location);
    std::optional<std::string> text = assets ? assets->LoadText(location) : std::nullopt;
    if (text) {
      (*_jsDict)[location] = *text;
      Trace("Loaded MJS: " + location);
    } else {
      Trace("Unavailable MJS: " + location);
    }
  }
  std::optional<std::string> main = GetMainJSPath();
  if (!main || main->empty())
    throw InvalidOperationException(std::string("未找到主 JS：请检查当前") + kAssetSystemName +
                                    " 包中 ts 标签下的 .js.txt 资源。");
  Trace("Load MainJS: " + *main);
  std::string text;
  if (Settings().UseDevJS) {
    std::ifstream in(*main, std::ios::binary);
    if (!in) throw FileNotFoundException("Could not find file '" + *main + "'.");
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  } else {
    std::optional<std::string> t = assets ? assets->LoadText(*main) : std::nullopt;
    if (!t || t->empty()) throw InvalidOperationException("游戏入口脚本加载失败或内容为空：" + *main);
    text = *t;
  }
  (*_jsDict)[*main] = text;
  Trace("Loaded MainJS: " + *main);
}

std::optional<std::string> TSMain::GetMainJSPath() {
  const GameSettings& s = Settings();
  if (s.UseDevJS) return (std::filesystem::path(s.DevJSPath.value_or("")) / "main.js").string();
  IScriptAssets* assets = Assets();
  if (!assets) return std::nullopt;
  for (const std::string& path : assets->AssetPathsOfTag("ts")) {
    if (path.find(".js.txt") == std::string::npos) continue;
    // One left-to-right pass: text joined by a removal is not scanned again.
    const std::string prefix = "Assets/Res/";
    std::string out;
    size_t from = 0;
    for (size_t at; (at = path.find(prefix, from)) != std::string::npos; from = at + prefix.size())
      out.append(path, from, at - from);
    out.append(path, from, std::string::npos);
    return out;
  }
  return std::nullopt;
}

bool TSMain::JSExists(const std::string& file) { return _jsDict && _jsDict->count(file) != 0; }

std::optional<std::string> TSMain::GetJS(const std::string& file) {
  if (!_jsDict) return std::nullopt;
  auto it = _jsDict->find(file);
  if (it == _jsDict->end())
    throw FileNotFoundException(std::string(kBridgeName) + " 请求的脚本不在启动缓存中：" + file);
  return it->second;
}

/* TICKS */

void TSMain::StartTick() { Updatable::UpdatableMgr::Inst()->TryOn(this); }

void TSMain::StopTick() {
  if (Updatable::UpdatableMgr::HasInst()) Updatable::UpdatableMgr::Inst()->TryOff(this);
}

// Each tick leaves the script before a dispose it asked for is finished.
void TSMain::RunTick(const CallTS::TickFunc& tick, const char* name, float dt) {
  if (!tick || _disposePending || ScriptStopped()) return;
  try {
    tick(dt);
  } catch (const std::exception& e) {
    FinishPendingDispose();
    throw ScriptCallbackException(std::string("TS的全局") + name + "出现异常：\n" + e.what());
  }
  FinishPendingDispose();
}

void TSMain::Update(float dt) { RunTick(CallTS::GlobalUpdate, "Update", dt); }
void TSMain::FixedUpdate(float dt) { RunTick(CallTS::GlobalFixedUpdate, "FixedUpdate", dt); }
void TSMain::LateUpdate(float dt) { RunTick(CallTS::GlobalLateUpdate, "LateUpdate", dt); }

void TSMain::Dispose() {
  StopTick();
  if (_jsEnv && _jsEnv->InScript()) {
    // The script asked: its isolate cannot go while it runs. The ticks have
    // stopped; the rest goes once the script has returned to native code
    // (after this host's own entry, or at the latest next frame).
    if (!_disposePending) {
      _disposePending = true;
      engine::PostToMainThread([] {
        if (TSMain::HasInst()) TSMain::Inst()->FinishPendingDispose();
      });
    }
    return;
  }
  Teardown();
}

void TSMain::FinishPendingDispose() {
  if (_disposePending && (!_jsEnv || !_jsEnv->InScript())) Teardown();
}

void TSMain::Teardown() {
  _disposePending = false;
  StopTick();  // again: the script may have started them after asking
  if (_tickHook >= 0) {
    engine::Application::Get().RemovePhaseHook(_tickHook);
    _tickHook = -1;
  }
  if (_jsEnv) {
    // Delegates into the script die with it.
    CallTS::Clear();
    // The environment may hold the last share of this host: nothing of
    // this object is touched once it is going.
    std::unique_ptr<engine::js::JsEnv> env = std::move(_jsEnv);
    env->Dispose();
  }
}
