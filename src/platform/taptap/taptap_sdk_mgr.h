// The TapTap SDK manager: TapTap login, the age-compliance service with its
// events, payment limits and reports, and the TapTap store's consumable
// purchases of the charge table's products.
//
// The event keys are plain static strings the script may overwrite; the
// manager dispatches whatever they hold. A purchase keeps one result
// call-back (CurPayCall); every ending takes it out before calling it, so a
// purchase started inside that call-back keeps its own.
//
// ProcessPurchase finishes the consumable at once, before any server has
// heard of it: a purchase the game server never learns of is lost. The
// store flow relies on that answer, so it stays.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/sdk/purchasing.h"
#include "engine/sdk/taptap_sdk.h"
#include "src/platform/abstruct_sdk_mgr.h"

class TapTapSDKMgr : public AbstructSDKMgr, public engine::sdk::purchasing::IStoreListener {
 public:
  using IntCall = engine::Delegate<void(int)>;
  using ComplianceCall = engine::Delegate<void(int, const std::string&)>;
  using Account = engine::sdk::TapTapAccountPtr;
  using Region = engine::sdk::TapTapRegionType;
  using InitFailure = engine::sdk::purchasing::InitializationFailureReason;
  using PurchaseFailure = engine::sdk::purchasing::PurchaseFailureReason;

  static std::string ComplianceCheckEventKey;
  static std::string ComplianceCheckSuccessEventKey;
  static std::string ComplianceCheckFailEventKey;
  static std::string ON_TAPTAP_SDK_LOGIN_DONE;
  static std::string ON_TAPTAP_SDK_LOGIN_OUT;

  TapTapSDKMgr();
  ~TapTapSDKMgr() override;

  /* LOGIN AND COMPLIANCE */

  ComplianceCall ComplianceCallback;
  /// A slot for the script; the manager never calls it.
  ComplianceCall AntiAddictionOptionCallback;
  Region region = Region::CN;
  std::string clientPublicKey = "clientPublicKey";
  std::string environment = "production";
  int screenOrientation = 1;
  int Age = -1;
  Account accountData;

  /// The settings asset's TapTap client identity.
  std::string clientId() const;
  std::string clientToken() const;
  bool enableLog() const { return true; }
  bool hasCheckedCompliance() const { return hasCheckedCompliance_; }

  SDKType Type() const override { return SDKType::TapTap; }
  void Init(AwakeAfterCallback callback) override;
  std::string TypeName() const override { return "TapTapSDKMgr"; }

  /// Scopes default to ["public_profile"].
  engine::Task<bool> DoTapLogin(std::optional<std::vector<std::string>> data = std::nullopt);
  void DoTaoLoginOut();
  engine::Task<Account> GetCurrentTapAccount();
  engine::Task<bool> StartCheckCompliance(Account userData = nullptr);
  void StartCheckComplianceBase(const std::string& userIdentifier);
  void ComplianceCheck(int code, const std::string& errorMsg);
  engine::Task<int> GetAgeRange();
  engine::Task<int> GetRemainingTime();
  void CheckPaymentLimit(int64_t amount, IntCall call);
  void SubmitPayment(int64_t amount);
  void ShowHelpPanel(const std::string& title, const std::string& content, const std::string& buttontitle);
  static void testCall(int num, IntCall call);

  /* PURCHASES */

  engine::sdk::purchasing::StoreControllerPtr controller;
  engine::sdk::purchasing::StoreExtensionsPtr extension;
  bool _iapInitStarted = false;
  std::vector<std::string> _registeredProductIds;
  IntCall CurPayCall;

  const std::string& LastPayload() const { return lastPayload_; }
  const std::string& LastTransactionId() const { return lastTransactionId_; }
  const std::string& LastReceipt() const { return lastReceipt_; }
  bool IsIAPReady() const { return controller != nullptr; }

  /// Android only, once, after the tables are parsed.
  void InitIAP();
  void OnPurchaseClicked(const std::string& productId, IntCall call);
  void OnPurchaseClicked(const std::string& productId, const std::optional<std::string>& payload,
                         IntCall call);
  /// unionId|productId|Unix milliseconds; "unknown" without a union id.
  std::string BuildPayPayload(const std::string& productId);

  void OnInitializeFailed(InitFailure reason) override;
  void OnInitializeFailed(InitFailure reason, const std::optional<std::string>& message) override;
  engine::sdk::purchasing::PurchaseProcessingResult ProcessPurchase(
      const engine::sdk::purchasing::PurchaseEventArgsPtr& purchase) override;
  void OnPurchaseFailed(const engine::sdk::purchasing::StoreProductPtr& product,
                        PurchaseFailure reason) override;
  void OnInitialized(const engine::sdk::purchasing::StoreControllerPtr& controller,
                     const engine::sdk::purchasing::StoreExtensionsPtr& extensions) override;

  /// The TapTap manager when it is the current one, else null.
  static TapTapSDKMgr* Current();

 private:
  /// Calls and clears CurPayCall, taking it out first.
  void FinishPay(int result);

  bool hasCheckedCompliance_ = false;
  std::string lastPayload_;
  std::string lastTransactionId_;
  std::string lastReceipt_;
  // Expires with the manager: SDK answers and awaited calls that arrive
  // later find it gone instead of a dangling manager.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
