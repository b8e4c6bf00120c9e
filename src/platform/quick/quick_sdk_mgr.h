// The channel SDK manager and its listener. Start-up waits for the privacy
// consent: Init goes on (initialises the SDK and calls the continuation)
// only once consent is stored; otherwise it shows the SDK's privacy dialog
// and the consent event of the listener lets it go on.
//
// The continuation runs at most once per Init; a consent that arrives later
// (the script shows the dialog again) still initialises the SDK.
#pragma once

#include <memory>
#include <string>

#include "engine/core/delegate.h"
#include "engine/sdk/quick_sdk.h"
#include "src/platform/abstruct_sdk_mgr.h"

class QuickSDKMgr : public AbstructSDKMgr {
 public:
  std::shared_ptr<engine::sdk::QuickUserInfo> userInfo;
  std::shared_ptr<engine::sdk::QuickGameRoleInfo> roleInfo =
      std::make_shared<engine::sdk::QuickGameRoleInfo>();
  engine::Delegate<void()> AwakeAfterCallback;

  SDKType Type() const override { return SDKType::Quick; }
  void Init(AbstructSDKMgr::AwakeAfterCallback callBack) override;
  void OnDestroy() override;
  std::string TypeName() const override { return "QuickSDKMgr"; }

  void ShowPrivace();
  /// Handler of the consent event: goes on when consent is stored.
  void ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT(const engine::Object& target, const engine::ObjectArray& args);
  void AgainInit();
  // The script's Login, Logout and isLogged (not the base's awaitable ones).
  void QuickLogin();
  void QuickLogout();
  void Exit();
  bool QuickIsLogged() const;
  void SubmitCreateRole();
  void SubmitEnterGame();
  void SubmitUpdateRole();
  void Pay(const std::shared_ptr<engine::sdk::QuickOrderInfo>& orderInfo);
  int GetChannelType();
  std::string GetUserId();
  std::string Ver();
  std::string GetParentChannelType();
  std::string GetChannelVersion();
  std::string GetChannelName();

  /// The manager in GlobalVar.SDKMgr when it is this one, else null.
  static QuickSDKMgr* Current();

 private:
  engine::Object Self();
  const engine::sdk::QuickGameRoleInfo& Role();
};

class MyQuickSDKListener : public engine::sdk::QuickSDKListener {
 public:
  // Script-writable, as the preference key and the event key are read here.
  static inline std::string ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE = "ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE";
  static inline std::string ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT = "ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT";
  static constexpr const char* ObjectName = "[Quick SDK Listener]";

  /// The one listener, on a kept object made on first use. Main thread.
  static MyQuickSDKListener* Inst();

  std::string TypeName() const override { return "MyQuickSDKListener"; }

  void onInitSuccess() override;
  void onInitFailed(std::shared_ptr<engine::sdk::QuickErrorMsg> error) override;
  void onLoginSuccess(std::shared_ptr<engine::sdk::QuickUserInfo> user) override;
  void onSwitchAccountSuccess(std::shared_ptr<engine::sdk::QuickUserInfo> user) override;
  void onLoginFailed(std::shared_ptr<engine::sdk::QuickErrorMsg> error) override;
  void onLogoutSuccess() override;
  void onSucceed(const std::string& infos) override;
  void onFailed(const std::string& message) override;
  void onPaySuccess(std::shared_ptr<engine::sdk::QuickPayResult> result) override;
  void onPayFailed(std::shared_ptr<engine::sdk::QuickPayResult> result) override;
  void onPayCancel(std::shared_ptr<engine::sdk::QuickPayResult> result) override;
  void onExitSuccess() override;
  void onPrivaceAgree() override;
  void onPrivaceRefuse() override;
  void onCallbackSuccess(const std::string& msg) override;
  void onCallbackFaild(const std::string& msg) override;

 private:
  // Writes userInfo on the current manager; warns and skips when it is not
  // the channel manager.
  static void SetUser(std::shared_ptr<engine::sdk::QuickUserInfo> user, const char* from);
};
