// The publisher SDK manager: calls the SDK by method name on the Android
// activity, turns its call-backs into events, keeps the login state and
// token, and sends the publisher's BI reports.
//
// ForceUseDefaultLoginMode turns the bridge off: every call except isLogged
// and getDeviceIDRandom answers its default without reaching the SDK, and
// every call-back is ignored.
//
// The report endpoints and the signing key are build settings ("build"
// section of the settings file: ZorvBiUrlDev, ZorvBiUrlQA, ZorvBiUrlOfficial,
// ZorvBiSignKey); nothing bound reaches the key.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/platform/abstruct_sdk_mgr.h"
#include "src/platform/zorv/zorv_bi_log.h"
#include "src/platform/zorv/zorv_token.h"

class ZorvSDKEvent {
 public:
  static constexpr const char* ZorvSDKMyLogoutCall = "ZorvSDKMyLogoutCall";
  static constexpr const char* ZorvSDKMySwitchLoginCall = "ZorvSDKMySwitchLoginCall";
  static constexpr const char* ZorvSDKMyExitCall = "ZorvSDKMyExitCall";
  static constexpr const char* ZorvSDKOnReceiveCodeCall = "ZorvSDKOnReceiveCodeCall";
  static constexpr const char* ZorvSDKLoginSuccessCall = "ZorvSDKLoginSuccessCall";
  static constexpr const char* ZorvSDKLoginFailCall = "ZorvSDKLoginFailCall";
  static constexpr const char* ZorvSDKOnSwitchAccountCall = "ZorvSDKOnSwitchAccountCall";
  static constexpr const char* ZorvSDKOnLogoutCall = "ZorvSDKOnLogoutCall";
  static constexpr const char* ZorvSDKOnNoSupportShowAccountCenterCall =
      "ZorvSDKOnNoSupportShowAccountCenterCall";
};

class ZorvSDKMgr : public AbstructSDKMgr {
 public:
  using Text = std::optional<std::string>;

  static constexpr int CODE_NO_NETWORK = 0;
  static constexpr int CODE_INIT_SUCCESS = 1;
  static constexpr int CODE_INIT_FAIL = 2;
  static constexpr int CODE_UNINIT = 3;
  static constexpr int CODE_LOGIN_SUCCESS = 4;
  static constexpr int CODE_LOGIN_FAIL = 5;
  static constexpr int CODE_UNLOGIN = 7;
  static constexpr int CODE_LOGOUT_SUCCESS = 8;
  static constexpr int CODE_LOGOUT_FAIL = 9;
  static constexpr int CODE_PAY_SUCCESS = 10;
  static constexpr int CODE_PAY_FAIL = 11;
  static constexpr int CODE_PARAM_ERROR = 12;
  static constexpr int CODE_PARAM_NOT_COMPLETE = 13;
  static constexpr int CODE_SUBMIT_EXTRA_DADA_SUCCESS = 14;
  static constexpr int CODE_UPDATE_URL = 15;
  static constexpr int CODE_GET_ONLINE_TIME = 16;

  static constexpr int TYPE_SELECT_SERVER = 1;
  static constexpr int TYPE_CREATE_ROLE = 2;
  static constexpr int TYPE_ENTER_GAME = 3;
  static constexpr int TYPE_LEVEL_UP = 4;
  static constexpr int TYPE_EXIT_GAME = 5;

  static constexpr const char* gameTag = "qmvtor";
  static constexpr int submitBiMaxNum = 10;
  static constexpr const char* ZorvActiveBiEventCacheKey = "ZorvActiveBiEventCacheKey";
  static constexpr const char* ZorvR5VBiEventCacheKey = "ZorvR5VBiEventCacheKey";

  /// The nine call-backs, in the SDK's names (the router delivers them).
  static const std::vector<std::string>& CallbackNames();

  ZorvSDKMgr();

  const std::string& BiUrl() const { return biUrl_; }
  bool sdkInited = false;
  bool loggined = false;
  std::shared_ptr<ZorvToken> zorvToken;

  SDKType Type() const override { return SDKType::Zorv; }
  void Init(AwakeAfterCallback callback) override;
  /// Always asks the SDK; an error raised by the call faults the task.
  engine::Task<bool> isLogged() override;

  void Awake() override;
  void OnDestroy() override;
  std::string TypeName() const override { return "ZorvSDKMgr"; }

  // Calls without an answer (skipped when forced).
  void login();
  void logout();
  void switchLogin();
  void exit();
  void setSDKListener();
  void showAccountCenter();
  void toast(const Text& text);
  void pay(const Text& CpOrderId, const Text& ProductId, const Text& ProductName, const Text& ProductDesc,
           float Price, int BuyNum, int Ratio, const Text& RoleId, const Text& RoleName, int RoleLevel,
           const Text& Vip, int CoinNum, const Text& ServerId, const Text& ServerName, const Text& OrderID,
           const Text& Extension);
  void submitExtraData(int DataType, const Text& RoleID, const Text& RoleName, const Text& RoleLevel,
                       int VipLevel, int64_t CreateRoleTime, const Text& RoleLevelMTime, int MoneyNum,
                       const Text& MoneyName, const Text& ZoneID, const Text& ZoneName, int ServerID,
                       const Text& ServerName, int ProfessionId, const Text& Profession, const Text& Gender,
                       int Power, int Partyid, const Text& Partyname, int Partyroleid,
                       const Text& Partyrolename, const std::vector<int>& FriendRoleIds,
                       const std::vector<int>& FriendIntimacy, const std::vector<int>& FriendNexusId,
                       const std::vector<std::string>& FriendNexusName);

  // Calls with an answer (their default when forced).
  bool isSupportShowAccountCenter();
  int getAppID();
  int getChannelID();
  int getSubChannelID();
  int getVersionNum();
  /// Any of the SDK's text getters by name ("getAppKey", "getBuildInfo_MODEL", ...).
  Text GetText(const std::string& method);
  Text getAppKey() { return GetText("getAppKey"); }
  Text getChannelName() { return GetText("getChannelName"); }
  Text getSubChannelName() { return GetText("getSubChannelName"); }
  Text getUserID() { return GetText("getUserID"); }
  Text getZorvTokenStr() { return GetText("getZorvTokenStr"); }
  Text getDeviceUID() { return GetText("getDeviceUID"); }
  Text getNetworkType() { return GetText("getNetworkType"); }
  Text getImei() { return GetText("getImei"); }
  Text getSDKVersion() { return GetText("getSDKVersion"); }
  Text getSDKExtension() { return GetText("getSDKExtension"); }
  Text getCommonInfo() { return GetText("getCommonInfo"); }
  Text getVersionName() { return GetText("getVersionName"); }
  /// Always asks the SDK.
  Text getDeviceIDRandom();
  /// The SDK's token (null when forced or when it answers no text); a text
  /// that is no token raises an error that does not quote it.
  std::shared_ptr<ZorvToken> getZorvToken();
  /// 1 when the common information's "isEmulator" is the JSON true.
  int isEmulator();

  // Call-backs from the SDK.
  void myLogout(const std::string& message);
  void mySwitchLogin(const std::string& message);
  void myExit(const std::string& message);
  void onReceiveCode(const std::string& str);
  void loginSuccess(const std::string& str);
  void loginFail(const std::string& str);
  void onSwitchAccount(const std::string& str);
  void onLogout(const std::string& message);
  void onNoSupportShowAccountCenter(const std::string& message);

  /// Fire-and-forget BI reports (see zorv_bi_log.h).
  void submitActiveBiData();
  void SubmitR5VBiData(int64_t start_or_end, int64_t size_total, const Text& version_start,
                       const Text& version_end, int64_t time, int64_t size_downloaded);

  /// The publisher's manager when it is the current one, else null (for the
  /// hot update's reports).
  static ZorvSDKMgr* Current();

 private:
  static bool Forced();
  void Dispatch(const char* event, const std::string& arg);
  std::string biUrl_;
};
