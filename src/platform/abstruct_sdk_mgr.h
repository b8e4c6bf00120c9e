// Base of every platform SDK manager: a behaviour on the kept object
// "[SDKMgr]" with a harmless answer for every operation, so the script can
// call any operation on any manager. Awaitable answers are completed at once.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/scene.h"
#include "engine/tasks/task.h"
#include "src/shell/game_settings.h"

class AbstructSDKMgr : public engine::Behaviour {
 public:
  /// Start-up's continuation: called once the SDK is ready.
  using AwakeAfterCallback = std::function<void()>;

  bool isLoggedWithPlatform() const { return isLoggedWithPlatform_; }

  virtual SDKType Type() const { return SDKType::None; }
  /// Prepares the SDK and then calls `callback` exactly once, on the main
  /// thread (never a null one). The base does nothing and calls nothing.
  virtual void Init(AwakeAfterCallback callback) { (void)callback; }
  virtual engine::Task<bool> isLogged();
  virtual engine::Task<bool> isAuthenticated();
  virtual engine::Task<bool> Login(int loginType);
  virtual engine::Task<bool> Logout();
  virtual engine::Task<bool> HasTestQualification();
  virtual engine::Task<bool> SetLanguage(int language = 0);
  virtual void StartupAntiAddiction() {}
  virtual void ExitAntiAddiction() {}
  virtual std::optional<std::string> GetAntiAddictionToken() { return std::nullopt; }
  virtual int GetPlayerAgeRange() { return -1; }
  virtual int GetPlayerRemainingTime() { return 999999999; }
  virtual void ConfirmAntiAddictionEnterGame() {}
  virtual void ConfirmAntiAddictionLeaveGame() {}
  virtual void ShowBillboard() {}
  virtual engine::Task<bool> UpdateGame();

  std::string TypeName() const override { return "AbstructSDKMgr"; }

  /// The manager in GlobalVar.SDKMgr, or null (none, destroyed, or a script value).
  static AbstructSDKMgr* Current();
  /// Stores `mgr` in GlobalVar.SDKMgr (none for null).
  static void Publish(AbstructSDKMgr* mgr);

 protected:
  static engine::Task<bool> Ready(bool v);
  bool isLoggedWithPlatform_ = false;
};
