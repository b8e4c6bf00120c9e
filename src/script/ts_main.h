// The script host: reads the bridge's base modules and the main script,
// creates the script environment, runs them, releases the texts, and then
// forwards the frame ticks to the delegates the script installs in CallTS.
// Every start step goes to the start-up log "startup-ts.log" in the
// persistent data folder.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/js/env.h"
#include "src/script/script_assets.h"
#include "src/shell/call_ts.h"
#include "src/shell/singleton.h"
#include "src/shell/updatable_mgr.h"

/// An operation that cannot go on in the current state (no main script...).
class InvalidOperationException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
/// A requested file or script that is not there.
class FileNotFoundException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TSMain : public Singleton<TSMain>, public Updatable::IAllUpdatable {
 public:
  /// Name of the script bridge (its module folder and its messages).
  static constexpr const char* kBridgeName = "jsenv";
  /// Name of the asset-package system (in the missing-main-script error).
  static constexpr const char* kAssetSystemName = "engine::Assets";
  /// The base modules, in execution-cache order.
  static std::vector<std::string> JS_Files;

  TSMain();
  ~TSMain() override;

  /// Starts the host (the second-scene start-up calls it once); rethrows
  /// the failure of any step after logging it. Refused (logged) while an
  /// environment exists.
  void Init();
  /// The main script location (or development path), none when not found.
  static std::optional<std::string> GetMainJSPath();
  /// True while the start-up cache exists and holds `file`.
  bool JSExists(const std::string& file);
  /// The cached text; none once the cache is released; throws
  /// FileNotFoundException for a location not in the cache.
  std::optional<std::string> GetJS(const std::string& file);
  void StartTick();
  void StopTick();
  void Update(float dt) override;
  void FixedUpdate(float dt) override;
  void LateUpdate(float dt) override;
  /// Stops the ticks and disposes the script environment. Called from the
  /// script, the ticks stop at once and the environment goes once the
  /// script has returned to native code.
  void Dispose();

  /* HOST SIDE (not offered to the script) */

  void InitJS();
  void PrepareMJS();
  /// Where texts come from; set before Init, else Init reads the content
  /// package (tests and other sources set their own).
  static void SetAssets(std::shared_ptr<IScriptAssets> assets);
  static IScriptAssets* Assets();
  engine::js::JsEnv* env() const { return _jsEnv.get(); }
  /// A signal or a full heap stopped the script; ticks then do nothing.
  bool ScriptStopped() const { return _jsEnv && _jsEnv->stopped(); }
  const std::string& startupStep() const { return _startupStep; }
  const std::optional<std::string>& startupLogPath() const { return _startupLogPath; }
  bool HasCache() const { return _jsDict.has_value(); }
  /// Whether a Dispose from the script waits for the script to return.
  bool disposePending() const { return _disposePending; }
  /// Ends a Dispose the script asked for, when the script has returned.
  void FinishPendingDispose();
  void DestroyInst() override { Dispose(); }

 private:
  void Trace(const std::string& message);
  void BeginStartupStep(const std::string& step);
  static void SetStatus(const std::string& text);
  void Teardown();
  void RunTick(const CallTS::TickFunc& tick, const char* name, float dt);

  std::optional<std::unordered_map<std::string, std::string>> _jsDict;
  std::unique_ptr<engine::js::JsEnv> _jsEnv;
  std::string _startupStep;
  std::optional<std::string> _startupLogPath;
  int _tickHook = -1;
  bool _disposePending = false;
};
