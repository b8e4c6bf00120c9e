// The channel aggregation SDK stand-in: one SDK in front of many Android
// store channels (login, role reports, payment, exit, privacy consent).
//
// Calls are recorded; each answer comes from the queue of its method, then
// from the device profile's "quick" section, then the default ("" or 0).
// Call-backs reach the listener on the main thread: Fire may be called from
// any thread; a listener whose code throws is caught and logged there, and
// later call-backs still run.
//
// Profile:
//   "quick": {"answers": {"channelType": 7, "userId": ["u1", "u2"]},   // one per call, then the last
//             "callbacks": {"showPrivace": [["onPrivaceAgree"]],
//                           "login": [["onLoginSuccess", {"uid": "u1", "userName": "n", "token": "t"}]]}}
// Each call of a listed method fires its call-backs, in order. Arguments:
// a user {"uid", "userName", "token"}, an error {"errMsg"} or its text, a
// payment result {"orderId", "cpOrderId", "extraParam"}, or a text.
// exitGame ends the application.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace engine::sdk {

struct QuickUserInfo : RefObject {
  std::string uid, userName, token;
};

struct QuickErrorMsg : RefObject {
  std::string errMsg;
};

struct QuickGameRoleInfo : RefObject {
  std::string serverID, serverName, gameRoleName, gameRoleID, gameUserBalance, vipLevel, gameUserLevel,
      partyName, roleCreateTime;
};

struct QuickOrderInfo : RefObject {
  std::string goodsID, goodsName, goodsDesc, quantifier, cpOrderID, callbackUrl, extrasParams;
  double price = 0, amount = 0;
  int count = 0;
};

struct QuickPayResult : RefObject {
  std::string orderId, cpOrderId, extraParam;
};

/// The SDK's listener component; the game derives its own.
class QuickSDKListener : public Behaviour {
 public:
  virtual void onInitSuccess() = 0;
  virtual void onInitFailed(std::shared_ptr<QuickErrorMsg> error) = 0;
  virtual void onLoginSuccess(std::shared_ptr<QuickUserInfo> user) = 0;
  virtual void onSwitchAccountSuccess(std::shared_ptr<QuickUserInfo> user) = 0;
  virtual void onLoginFailed(std::shared_ptr<QuickErrorMsg> error) = 0;
  virtual void onLogoutSuccess() = 0;
  virtual void onSucceed(const std::string& infos) = 0;
  virtual void onFailed(const std::string& message) = 0;
  virtual void onPaySuccess(std::shared_ptr<QuickPayResult> result) = 0;
  virtual void onPayFailed(std::shared_ptr<QuickPayResult> result) = 0;
  virtual void onPayCancel(std::shared_ptr<QuickPayResult> result) = 0;
  virtual void onExitSuccess() = 0;
  virtual void onPrivaceAgree() = 0;
  virtual void onPrivaceRefuse() = 0;
  virtual void onCallbackSuccess(const std::string& msg) = 0;
  virtual void onCallbackFaild(const std::string& msg) = 0;
};

struct QuickCall {
  std::string method;
  nlohmann::json args;  // the arguments as JSON (records as objects)
};

class QuickSDK {
 public:
  /// The listener, held by handle (a destroyed one gets nothing). Main thread.
  static void setListener(QuickSDKListener* listener);
  static void init();
  static void showPrivace();
  static void login();
  static void logout();
  static void exit();
  /// Ends the game: the application quits after this frame.
  static void exitGame();
  static void createRole(const QuickGameRoleInfo& role);
  static void enterGame(const QuickGameRoleInfo& role);
  static void updateRole(const QuickGameRoleInfo& role);
  static void pay(const QuickOrderInfo& order, const QuickGameRoleInfo& role);
  static int channelType();
  static std::string userId();
  static std::string sdkVersion();
  static std::string parentChannelType();
  static std::string channelVersion();
  static std::string channelName();

  // Test side.
  static const std::vector<QuickCall>& Calls();
  static int CallCount(const std::string& method);
  static void QueueAnswer(const std::string& method, nlohmann::json answer);
  /// Sends a call-back to the listener on the main thread; any thread.
  static void Fire(std::string callback, nlohmann::json arg = nullptr);
  /// Delivers now (main thread); answers whether the name is a call-back
  /// and a listener took it.
  static bool Deliver(const std::string& callback, const nlohmann::json& arg);
  /// The names of the sixteen call-backs, in the listener's order.
  static const std::vector<std::string>& CallbackNames();
};

nlohmann::json ToJson(const QuickGameRoleInfo& role);
nlohmann::json ToJson(const QuickOrderInfo& order);

}  // namespace engine::sdk
