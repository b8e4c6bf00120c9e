// Apple in-app purchases. The native bridge is absent from this build (as
// from the Android one): Pay and Restore answer 0 at once, CanMakePayments
// answers false and finishing a transaction only logs. The bridge's five
// call-backs arrive by method name on "[AppleIAPMgr]" with one JSON text
// each; their handling is complete.
//
// No receipt reaches the log: lines that carry a call-back's raw text mask
// every receipt value in it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"

class AppleIAPPayResult : public engine::RefObject {
 public:
  std::string productId, cpOrderId, transactionId, receipt, error;
  int code = 0;
};

class AppleIAPMgr : public engine::Behaviour {
 public:
  using Text = std::optional<std::string>;
  using Call = engine::Delegate<void(int)>;
  static constexpr const char* GameObjectName = "[AppleIAPMgr]";

  /// The one manager, on a kept object made on first use. Main thread.
  static AppleIAPMgr* Inst();

  const Text& LastTransactionId() const { return lastTransactionId_; }
  const Text& LastReceipt() const { return lastReceipt_; }
  const Text& LastProductId() const { return lastProductId_; }
  const Text& LastCpOrderId() const { return lastCpOrderId_; }

  void Pay(const Text& productId, const Text& cpOrderId, Call call);
  void Restore(Call call);
  void FinishTransaction(const Text& transactionId);
  void FinishTransactionByOrderId(const Text& cpOrderId);
  void FinishLastTransaction();
  bool CanMakePayments() { return false; }

  // The bridge's call-backs.
  void OnAppleIAPPaySuccess(const std::string& json);
  void OnAppleIAPPayFailed(const std::string& json);
  void OnAppleIAPPayCancel(const std::string& json);
  void OnAppleIAPRestoreSuccess(const std::string& json);
  void OnAppleIAPRestoreFailed(const std::string& json);

  /// The record of a call-back's text; an empty one (logged) when the text
  /// is not a JSON object of the record's fields. Never throws.
  static std::shared_ptr<AppleIAPPayResult> Parse(const std::string& json);
  /// `text` with every receipt value replaced by "***", JSON or not.
  static std::string MaskReceipts(const std::string& text);
  /// Would start the native bridge; nothing calls it in this build.
  void _initNative() {}

  void Awake() override;
  void OnDestroy() override;
  std::string TypeName() const override { return "AppleIAPMgr"; }

  /// Whether a call-back waits (tests).
  bool HasPendingCall() const { return static_cast<bool>(pending_); }
  /// Leaves `call` waiting as the native bridge would after starting a
  /// purchase (tests: this build answers every start at once).
  void SetPendingCallForTests(Call call) { pending_ = std::move(call); }

 private:
  void InvokeCall(int code);

  Text lastTransactionId_, lastReceipt_, lastProductId_, lastCpOrderId_;
  Call pending_;
};
