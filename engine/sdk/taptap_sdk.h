// TapTap's client SDK stand-in: options, login, the account and the
// compliance service.
//
// Every call is recorded (TapTapStandIn::Calls). An answer comes from the
// answers queued for that call (TapTapStandIn::Queue), then from the device
// profile's "taptap" section (one entry per call, then the default):
//   "taptap": {"login": [{"unionId": "u-1", "openId": "o-1", "name": "N"}, {"error": "cancelled"}, "hold"],
//              "currentAccount": [null, {...an account...}],
//              "ageRange": [8, {"error": "no network"}], "remainingTime": [3600],
//              "paymentLimit": [{"status": 1, "title": "t", "description": "d"}, {"error": "..."}],
//              "submitPayment": [{}, {"error": "..."}],
//              "startup": [[[500, "ok"]], [[1030, ""], [500, ""]]]}
// "startup" lists, per compliance start-up, the compliance call-backs it
// sends. Defaults: a login succeeds with DefaultAccount(); the current
// account is that of the last login (none after logout); age range 18;
// remaining time 3600; payment limit status 1; a payment report succeeds;
// a start-up sends [500, ""].
//
// "hold" keeps the call open until TapTapStandIn::Release answers it (any
// thread). Answers and compliance call-backs (TapTapStandIn::FireCompliance,
// any thread) reach the client on the main thread at the next frame; a
// client call-back that throws is logged there and later ones still run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/tasks/task.h"

namespace engine::sdk {

enum class TapTapRegionType : int { CN = 0, Overseas = 1 };

struct TapTapSdkOptions {
  std::string clientId;
  std::string clientToken;  // a secret of the build: never logged
  TapTapRegionType region = TapTapRegionType::CN;
  std::string clientPublicKey;
  bool enableLog = false;
  int screenOrientation = 0;
};

struct TapTapComplianceOption {
  bool showSwitchAccount = true;
  bool useAgeRange = false;
  bool enableHealthPaymentPanel = false;
};

/// The signed-in TapTap user.
class TapTapAccount : public RefObject {
 public:
  std::string openId;
  std::string unionId;
  std::string name;
  std::string avatar;
  std::string email;
};

/// An error the SDK answers (a cancelled login, a failed query).
class TapTapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TapTapPaymentLimit {
  int status = 0;
  std::string title;
  std::string description;
};

using TapTapAccountPtr = std::shared_ptr<TapTapAccount>;

class TapTapSdk {
 public:
  static void Init(const TapTapSdkOptions& options, const std::vector<TapTapComplianceOption>& modules);
};

class TapTapLogin {
 public:
  /// Faults with TapTapError when the user cancels or the login fails.
  static Task<TapTapAccountPtr> LoginWithScopes(const std::vector<std::string>& scopes);
  /// The account signed in on this device, or none.
  static Task<TapTapAccountPtr> GetCurrentTapAccount();
  static void Logout();
};

class TapTapCompliance {
 public:
  using Callback = std::function<void(int code, const std::string& message)>;
  static void RegisterComplianceCallback(Callback callback);
  static void Startup(const std::string& userIdentifier);
  static void Exit();
  static Task<int> GetAgeRange();
  static Task<int> GetRemainingTime();
  static void CheckPaymentLimit(int64_t amount, std::function<void(const TapTapPaymentLimit&)> onResult,
                                std::function<void(const std::string&)> onError);
  static void SubmitPayment(int64_t amount, std::function<void()> onSuccess,
                            std::function<void(const std::string&)> onError);
};

/// What tests and the runner see of the stand-in.
class TapTapStandIn {
 public:
  struct Call {
    std::string method;  // "Init", "LoginWithScopes", "Startup", ...
    nlohmann::json args;
  };
  /// Calls so far (main thread).
  static std::vector<Call> Calls();
  /// Calls of one method so far.
  static std::vector<Call> CallsOf(const std::string& method);
  /// Adds an answer for the next call of `method` ("login", "currentAccount",
  /// "ageRange", "remainingTime", "paymentLimit", "submitPayment", "startup").
  static void Queue(const std::string& method, nlohmann::json answer);
  /// Answers the oldest held call of `method`; any thread. Answers whether
  /// one was held.
  static bool Release(const std::string& method, nlohmann::json answer);
  /// Sends a compliance call-back; any thread.
  static void FireCompliance(int code, std::string message);
  static TapTapAccountPtr DefaultAccount();
  /// Forgets calls, queues, held calls and the registered call-back (the
  /// application's reset does it too).
  static void Reset();
};

}  // namespace engine::sdk
