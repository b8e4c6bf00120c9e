// The in-app purchasing module stand-in with its TapTap store module: a
// configuration builder, consumable products, the store listener, the
// store controller and the failure reasons.
//
// Calls are recorded (PurchasingStandIn::Calls). Answers come from those
// queued (PurchasingStandIn::Queue), then from the device profile's
// "purchasing" section (one entry per call, then the default):
//   "purchasing": {"initialize": [{"fail": "AppNotKnown", "message": "m"}, {"products": ["6001"]}, "hold"],
//                  "purchase": [{"transactionId": "T-1", "receipt": "R-1"}, {"fail": "UserCancelled"},
//                  "hold"]}
// An initialisation answers OnInitialized with the registered products the
// store knows ("products", default all of them), or OnInitializeFailed. A
// purchase completes (ProcessPurchase; default transaction "stand-in-<n>")
// or fails with a reason by name; a product the controller does not list
// fails at once with ProductUnavailable. "hold" keeps the call open until
// PurchasingStandIn::Release (any thread).
//
// The listener is held weakly: a call-back after it is gone is dropped.
// Call-backs reach it on the main thread at the next frame; one that
// throws is logged there and later ones still run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"

namespace engine::sdk::purchasing {

enum class ProductType : int { Consumable = 0, NonConsumable = 1, Subscription = 2 };

enum class InitializationFailureReason : int {
  PurchasingUnavailable = 0,
  NoProductsAvailable = 1,
  AppNotKnown = 2
};

enum class PurchaseFailureReason : int {
  PurchasingUnavailable = 0,
  ExistingPurchasePending = 1,
  ProductUnavailable = 2,
  SignatureInvalid = 3,
  UserCancelled = 4,
  PaymentDeclined = 5,
  DuplicateTransaction = 6,
  Unknown = 7,
};

enum class PurchaseProcessingResult : int { Complete = 0, Pending = 1 };

/// The reason's name ("UserCancelled"); a value outside the enumeration
/// gives its number.
std::string ReasonName(InitializationFailureReason r);
std::string ReasonName(PurchaseFailureReason r);
/// The reason of a name, if it is one.
std::optional<InitializationFailureReason> InitializationFailureReasonOf(const std::string& name);
std::optional<PurchaseFailureReason> PurchaseFailureReasonOf(const std::string& name);

class IStoreListener;

/// A product of the store; after a purchase it carries the transaction.
class StoreProduct : public RefObject {
 public:
  std::string id;
  ProductType type = ProductType::Consumable;
  std::optional<std::string> transactionId;
  std::optional<std::string> receipt;
  bool hasReceipt() const { return receipt && !receipt->empty(); }
};
using StoreProductPtr = std::shared_ptr<StoreProduct>;

/// A completed purchase.
class PurchaseEventArgs : public RefObject {
 public:
  StoreProductPtr purchasedProduct;
};
using PurchaseEventArgsPtr = std::shared_ptr<PurchaseEventArgs>;

/// Lists the store's products and starts purchases.
class StoreController : public RefObject {
 public:
  explicit StoreController(std::vector<StoreProductPtr> products = {}) : products_(std::move(products)) {}
  const std::vector<StoreProductPtr>& all() const { return products_; }
  StoreProductPtr WithId(const std::string& id) const;
  /// Starts a purchase; its outcome reaches the listener of the store's
  /// initialisation (none for a controller made elsewhere).
  void InitiatePurchase(const std::string& productId, const std::string& payload);
  void SetListener(std::weak_ptr<IStoreListener> listener) { listener_ = std::move(listener); }

 private:
  std::vector<StoreProductPtr> products_;
  std::weak_ptr<IStoreListener> listener_;
};
using StoreControllerPtr = std::shared_ptr<StoreController>;

/// The store's extensions (none are used).
class StoreExtensions : public RefObject {};
using StoreExtensionsPtr = std::shared_ptr<StoreExtensions>;

class IStoreListener {
 public:
  virtual ~IStoreListener() = default;
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason,
                                  const std::optional<std::string>& message) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgsPtr& purchase) = 0;
  virtual void OnPurchaseFailed(const StoreProductPtr& product, PurchaseFailureReason reason) = 0;
  virtual void OnInitialized(const StoreControllerPtr& controller, const StoreExtensionsPtr& extensions) = 0;
};

enum class StoreModule : int { TapTap = 0 };

struct TapTapStoreConfiguration {
  std::string clientId;
  std::string clientToken;  // a secret of the build: never logged
  int regionCode = 0;
  bool enableLog = false;
};

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
};

class ConfigurationBuilder {
 public:
  /// A builder for the module's standard instance with `module`.
  static std::shared_ptr<ConfigurationBuilder> Instance(StoreModule module);
  TapTapStoreConfiguration& TapTapConfiguration() { return taptap_; }
  ConfigurationBuilder& AddProduct(const std::string& id, ProductType type);
  const std::vector<ProductDefinition>& products() const { return products_; }

 private:
  TapTapStoreConfiguration taptap_;
  std::vector<ProductDefinition> products_;
};

class Purchasing {
 public:
  static void Initialize(std::weak_ptr<IStoreListener> listener,
                         std::shared_ptr<ConfigurationBuilder> builder);
};

class PurchasingStandIn {
 public:
  struct Call {
    std::string method;  // "Initialize", "InitiatePurchase"
    nlohmann::json args;
  };
  static std::vector<Call> Calls();
  static std::vector<Call> CallsOf(const std::string& method);
  /// Adds an answer for the next "initialize" or "purchase".
  static void Queue(const std::string& method, nlohmann::json answer);
  /// Answers the oldest held call; any thread.
  static bool Release(const std::string& method, nlohmann::json answer);
  /// What the listener's ProcessPurchase answered, in order.
  static std::vector<PurchaseProcessingResult> ProcessResults();
  static void Reset();
};

}  // namespace engine::sdk::purchasing
