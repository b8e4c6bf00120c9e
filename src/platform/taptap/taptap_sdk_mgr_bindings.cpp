// Script bindings of TapTapSDKMgr and of the records it hands over: the
// TapTap account and the store's product, purchase, controller and
// extensions.
//
// TapTapSDKMgr (56 call-backs): the constructor entry; getters only for
// Type, clientId, clientToken, enableLog, hasCheckedCompliance, IsIAPReady
// and the three Last… values; the five event keys and the other fields
// read-write; 20 methods (both OnPurchaseClicked and both
// OnInitializeFailed share their entries). controller, extension,
// _iapInitStarted, _registeredProductIds and CurPayCall are not bound.
#include "engine/js/bindings.h"
#include "src/platform/taptap/taptap_sdk_mgr.h"

namespace js = engine::js;
namespace purchasing = engine::sdk::purchasing;
using engine::sdk::TapTapAccount;
using Text = std::optional<std::string>;

// The constructor lets a script build an account of its own and pass it to StartCheckCompliance,
// which reads only its unionId.
ENGINE_JS_CLASS(TapTapAccount, "TapTapAccount") {
  c.Constructor<>();
  c.Property("openId", &TapTapAccount::openId);
  c.Property("unionId", &TapTapAccount::unionId);
  c.Property("name", &TapTapAccount::name);
  c.Property("avatar", &TapTapAccount::avatar);
  c.Property("email", &TapTapAccount::email);
}

ENGINE_JS_CLASS(purchasing::StoreProduct, "StoreProduct") {
  using P = purchasing::StoreProduct;
  c.Constructor<>();
  c.Property("id", &P::id);
  c.Property("transactionId", &P::transactionId);
  c.Property("receipt", &P::receipt);
  // Worked out by hasReceipt at each read, so it follows the receipt and is not a value to be set.
  c.Property("hasReceipt", [](P& p) { return p.hasReceipt(); });
}

ENGINE_JS_CLASS(purchasing::PurchaseEventArgs, "PurchaseEventArgs") {
  c.Constructor<>();
  c.Property("purchasedProduct", &purchasing::PurchaseEventArgs::purchasedProduct);
}

ENGINE_JS_CLASS(purchasing::StoreController, "StoreController") {
  using C = purchasing::StoreController;
  // Takes the product list, so a script can make a controller with chosen products and hand it to
  // OnInitialized, which reads them back through all.
  c.Constructor([](std::vector<purchasing::StoreProductPtr> products) {
    return std::make_shared<C>(std::move(products));
  });
  c.Property("all", [](C& s) { return s.all(); });
}

ENGINE_JS_CLASS(purchasing::StoreExtensions, "StoreExtensions") { c.Constructor<>(); }

// The quoted names are what scripts look up. Renaming one here still compiles in C++ but breaks
// the scripts that use it.
ENGINE_JS_CLASS(TapTapSDKMgr, "TapTapSDKMgr") {
  using M = TapTapSDKMgr;
  c.Base<AbstructSDKMgr>();

  // These bind the static strings themselves, so a key written by a script is the one the manager
  // dispatches from then on. Listeners registered under the former text no longer hear the event.
  c.StaticProperty("ComplianceCheckEventKey", &M::ComplianceCheckEventKey);
  c.StaticProperty("ComplianceCheckSuccessEventKey", &M::ComplianceCheckSuccessEventKey);
  c.StaticProperty("ComplianceCheckFailEventKey", &M::ComplianceCheckFailEventKey);
  c.StaticProperty("ON_TAPTAP_SDK_LOGIN_DONE", &M::ON_TAPTAP_SDK_LOGIN_DONE);
  c.StaticProperty("ON_TAPTAP_SDK_LOGIN_OUT", &M::ON_TAPTAP_SDK_LOGIN_OUT);

  // Init overwrites this field and registers its own delegate, so a value assigned by a script,
  // before or after Init, is not what the SDK calls.
  c.Property("ComplianceCallback", &M::ComplianceCallback);
  c.Property("AntiAddictionOptionCallback", &M::AntiAddictionOptionCallback);
  // Init copies region, clientPublicKey and screenOrientation into the SDK options, so a script
  // has to set them before calling Init.
  c.Property("region", &M::region);
  c.Property("clientPublicKey", &M::clientPublicKey);
  c.Property("environment", &M::environment);
  c.Property("screenOrientation", &M::screenOrientation);
  c.Property("Age", &M::Age);
  // Setting this is enough to supply a player: StartCheckCompliance falls back on it, and
  // BuildPayPayload takes the union id from it.
  c.Property("accountData", &M::accountData);

  // The lambdas ask the manager at each read, so clientId follows the current settings asset and
  // IsIAPReady the current controller.
  c.Property("Type", [](M& m) { return m.Type(); });
  c.Property("clientId", [](M& m) { return m.clientId(); });
  c.Property("clientToken", [](M& m) { return m.clientToken(); });
  c.Property("enableLog", [](M& m) { return m.enableLog(); });
  c.Property("hasCheckedCompliance", [](M& m) { return m.hasCheckedCompliance(); });
  c.Property("IsIAPReady", [](M& m) { return m.IsIAPReady(); });
  c.Property("LastPayload", [](M& m) { return m.LastPayload(); });
  c.Property("LastTransactionId", [](M& m) { return m.LastTransactionId(); });
  c.Property("LastReceipt", [](M& m) { return m.LastReceipt(); });

  c.Method("Init", [](M& m, engine::Delegate<void()> callback) {
    AbstructSDKMgr::AwakeAfterCallback cb;
    // An empty script callback must leave cb empty. Wrapped anyway, it would make a non-empty
    // function that passes the test in Init and then calls an empty delegate.
    if (callback) cb = [callback] { callback(); };
    m.Init(std::move(cb));
  });
  // A missing or empty list asks for the default scope.
  c.Method(
      "DoTapLogin",
      [](M& m, std::vector<std::string> data) {
        // The empty list has to become nullopt here, since the C++ method replaces only a missing
        // list; ["email"] would go through unchanged.
        return m.DoTapLogin(data.empty() ? std::nullopt
                                         : std::optional<std::vector<std::string>>(std::move(data)));
      },
      js::Defaults(std::vector<std::string>{}));
  c.Method("DoTaoLoginOut", &M::DoTaoLoginOut);
  c.Method("GetCurrentTapAccount", &M::GetCurrentTapAccount);
  // Called without an argument, it passes a null account, which makes the manager use accountData
  // or look the account up.
  c.Method(
      "StartCheckCompliance",
      [](M& m, M::Account userData) { return m.StartCheckCompliance(std::move(userData)); },
      js::Defaults(M::Account()));
  c.Method("StartCheckComplianceBase", &M::StartCheckComplianceBase);
  c.Method("ComplianceCheck", &M::ComplianceCheck);
  c.Method("GetAgeRange", &M::GetAgeRange);
  c.Method("GetRemainingTime", &M::GetRemainingTime);
  c.Method("CheckPaymentLimit", &M::CheckPaymentLimit);
  c.Method("SubmitPayment", &M::SubmitPayment);
  c.Method("ShowHelpPanel", &M::ShowHelpPanel);
  c.StaticMethod("testCall", &M::testCall);

  c.Method("InitIAP", &M::InitIAP);
  // Two arguments let the manager build the payload, three supply it. The lambdas pick the
  // overload, because a plain pointer to an overloaded method would be ambiguous.
  c.Method("OnPurchaseClicked",
           [](M& m, const std::string& productId, M::IntCall call) { m.OnPurchaseClicked(productId, call); });
  c.Method("OnPurchaseClicked", [](M& m, const std::string& productId, const Text& payload, M::IntCall call) {
    m.OnPurchaseClicked(productId, payload, call);
  });
  c.Method("BuildPayPayload", &M::BuildPayPayload);
  c.Method("OnInitializeFailed", [](M& m, M::InitFailure reason) { m.OnInitializeFailed(reason); });
  c.Method("OnInitializeFailed",
           [](M& m, M::InitFailure reason, const Text& message) { m.OnInitializeFailed(reason, message); });
  // A call from a script has the full effect: it replaces the last transaction id and receipt and
  // ends the pending purchase callback with 1. The result reaches the script as a plain integer.
  c.Method("ProcessPurchase", [](M& m, purchasing::PurchaseEventArgsPtr purchase) {
    return static_cast<int>(m.ProcessPurchase(purchase));
  });
  c.Method("OnPurchaseFailed", [](M& m, purchasing::StoreProductPtr product, M::PurchaseFailure reason) {
    m.OnPurchaseFailed(product, reason);
  });
  // Stores the controller it is given, so a script call with a non-null one makes IsIAPReady true
  // even if InitIAP never ran.
  c.Method("OnInitialized",
           [](M& m, purchasing::StoreControllerPtr controller, purchasing::StoreExtensionsPtr extensions) {
             m.OnInitialized(controller, extensions);
           });
}
