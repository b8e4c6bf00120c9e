// Script bindings of Apple purchases: the Last… values are read-only, and
// GameObjectName, Parse, _initNative and InvokeCall stay native.
#include "engine/js/bindings.h"
#include "src/platform/apple/apple_iap_mgr.h"

// The fields are bound by member pointer, unlike the getter lambdas of the manager below. None of
// the manager's bound methods takes or returns this record; its handlers take the JSON text.
ENGINE_JS_CLASS(AppleIAPPayResult, "AppleIAPPayResult") {
  c.Constructor<>();
  c.Property("productId", &AppleIAPPayResult::productId);
  c.Property("cpOrderId", &AppleIAPPayResult::cpOrderId);
  c.Property("transactionId", &AppleIAPPayResult::transactionId);
  c.Property("receipt", &AppleIAPPayResult::receipt);
  c.Property("error", &AppleIAPPayResult::error);
  c.Property("code", &AppleIAPPayResult::code);
}

// No constructor is bound: script gets the manager through Inst.
ENGINE_JS_CLASS(AppleIAPMgr, "AppleIAPMgr") {
  c.StaticProperty("Inst", [] { return AppleIAPMgr::Inst(); });
  // The lambda returns by value, so script receives a copy of the optional, and a later Pay that
  // clears the field does not touch it.
  c.Property("LastTransactionId", [](AppleIAPMgr& self) { return self.LastTransactionId(); });
  c.Property("LastReceipt", [](AppleIAPMgr& self) { return self.LastReceipt(); });
  c.Property("LastProductId", [](AppleIAPMgr& self) { return self.LastProductId(); });
  c.Property("LastCpOrderId", [](AppleIAPMgr& self) { return self.LastCpOrderId(); });
  c.Method("Pay", &AppleIAPMgr::Pay);
  c.Method("Restore", &AppleIAPMgr::Restore);
  c.Method("FinishTransaction", &AppleIAPMgr::FinishTransaction);
  c.Method("FinishTransactionByOrderId", &AppleIAPMgr::FinishTransactionByOrderId);
  c.Method("FinishLastTransaction", &AppleIAPMgr::FinishLastTransaction);
  c.Method("CanMakePayments", &AppleIAPMgr::CanMakePayments);
  // A handler called from script takes the same path as a routed message, so it also uses up the
  // waiting call.
  c.Method("OnAppleIAPPaySuccess", &AppleIAPMgr::OnAppleIAPPaySuccess);
  c.Method("OnAppleIAPPayFailed", &AppleIAPMgr::OnAppleIAPPayFailed);
  c.Method("OnAppleIAPPayCancel", &AppleIAPMgr::OnAppleIAPPayCancel);
  c.Method("OnAppleIAPRestoreSuccess", &AppleIAPMgr::OnAppleIAPRestoreSuccess);
  c.Method("OnAppleIAPRestoreFailed", &AppleIAPMgr::OnAppleIAPRestoreFailed);
}
