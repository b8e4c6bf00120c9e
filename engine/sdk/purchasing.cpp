/*
 * Plays the store for the purchasing API: it records calls, takes an answer for each from the
 * answer book and turns that into listener call-backs. Initialize leads to AnswerInit, which
 * builds the controller handed to OnInitialized; InitiatePurchase on that controller leads to
 * AnswerPurchase and then ProcessPurchase or OnPurchaseFailed. An answer of "hold" parks the same
 * step as a closure in the book until Release supplies the real answer. Recorded calls, results
 * and the transaction counter share one mutex, which is not held while listener code runs.
 */
#include "engine/sdk/purchasing.h"

#include <mutex>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/sdk/taptap_answers.h"

namespace engine::sdk::purchasing {
namespace {

using detail::AnswerBook;
using nlohmann::json;

// The position in each table is the enumerator's value, so the order must follow the enumerations
// in the header: "UserCancelled" stands at index 4 and PurchaseFailureReason::UserCancelled is 4.
constexpr const char* kInitNames[] = {"PurchasingUnavailable", "NoProductsAvailable", "AppNotKnown"};
constexpr const char* kPurchaseNames[] = {
    "PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable",   "SignatureInvalid",
    "UserCancelled",         "PaymentDeclined",         "DuplicateTransaction", "Unknown"};

template <size_t N>
std::string NameIn(const char* const (&names)[N], int v) {
  // The sign is tested before the cast, as a negative value would turn into a huge index. With the
  // eight purchase names, 4 gives "UserCancelled" and 9 gives "9".
  return v >= 0 && static_cast<size_t>(v) < N ? names[v] : std::to_string(v);
}
template <class E, size_t N>
std::optional<E> ValueIn(const char* const (&names)[N], const std::string& name) {
  for (size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<E>(i);
  return std::nullopt;
}

// mu guards the other three fields. It is not recursive, so no function that locks it may be
// called while it is held.
struct State {
  std::mutex mu;
  std::vector<PurchasingStandIn::Call> calls;
  std::vector<PurchaseProcessingResult> results;
  int transactions = 0;
};

State& S() {
  static State s;
  return s;
}

// The book is created on first use together with its reset hook, and is never deleted, so it can
// still be used while other statics are destroyed at exit.
AnswerBook& Book() {
  static AnswerBook* book = [] {
    auto* b = new AnswerBook("purchasing");
    Application::AddResetHook([] { PurchasingStandIn::Reset(); });
    return b;
  }();
  return *book;
}

void Record(std::string method, json args) {
  // Called for its side effect: it makes sure the reset hook exists before the first call is
  // stored, so a reset clears that call too.
  Book();
  std::lock_guard<std::mutex> lock(S().mu);
  S().calls.push_back({std::move(method), std::move(args)});
}

// Hands a call-back to the listener on the main thread, if it still lives.
void ToListener(const std::weak_ptr<IStoreListener>& listener, const char* what,
                std::function<void(IStoreListener&)> fn) {
  detail::Deliver(std::string("purchasing listener call-back ") + what, [listener, fn = std::move(fn)] {
    // The weak pointer is locked only at delivery; l then keeps the listener alive until the
    // call-back returns.
    if (auto l = listener.lock()) fn(*l);
  });
}

// A null answer, meaning none was queued or scripted, falls through to success with every
// registered product.
void AnswerInit(std::weak_ptr<IStoreListener> listener, std::vector<ProductDefinition> defs, const json& a) {
  if (a.is_object() && a.contains("fail")) {
    auto reason =
        a["fail"].is_string() ? InitializationFailureReasonOf(a["fail"].get<std::string>()) : std::nullopt;
    if (!reason) {
      LogWarning("device profile: purchasing.initialize fail is no failure reason");
      reason = InitializationFailureReason::PurchasingUnavailable;
    }
    std::optional<std::string> message;
    if (auto m = a.find("message"); m != a.end() && m->is_string()) message = m->get<std::string>();
    ToListener(listener, "OnInitializeFailed", [r = *reason, message](IStoreListener& l) {
      if (message)
        l.OnInitializeFailed(r, message);
      else
        l.OnInitializeFailed(r);
    });
    return;
  }
  // The store's catalogue: every registered product, or those listed.
  std::vector<StoreProductPtr> known;
  // Null means no filter, while an empty list lets nothing through. With 6001 and 6002 registered
  // and "products": ["6001"], only 6001 is known.
  const json* list = nullptr;
  if (a.is_object())
    if (auto p = a.find("products"); p != a.end() && p->is_array()) list = &*p;
  for (const auto& d : defs) {
    bool listed = !list;
    if (list)
      for (const auto& e : *list) listed = listed || (e.is_string() && e.get<std::string>() == d.id);
    if (!listed) continue;
    auto p = std::make_shared<StoreProduct>();
    p->id = d.id;
    p->type = d.type;
    known.push_back(std::move(p));
  }
  // Reached when nothing was registered as well as when the answer lists none of the registered
  // ids.
  if (known.empty()) {
    ToListener(listener, "OnInitializeFailed", [](IStoreListener& l) {
      l.OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
    });
    return;
  }
  auto controller = std::make_shared<StoreController>(std::move(known));
  // Set before OnInitialized is posted, so a purchase started inside that call-back already has a
  // listener to report to.
  controller->SetListener(listener);
  ToListener(listener, "OnInitialized", [controller](IStoreListener& l) {
    l.OnInitialized(controller, std::make_shared<StoreExtensions>());
  });
}

void AnswerPurchase(std::weak_ptr<IStoreListener> listener, StoreProductPtr product, const json& a) {
  if (a.is_object() && a.contains("fail")) {
    auto reason =
        a["fail"].is_string() ? PurchaseFailureReasonOf(a["fail"].get<std::string>()) : std::nullopt;
    if (!reason) {
      LogWarning("device profile: purchasing.purchase fail is no failure reason");
      reason = PurchaseFailureReason::Unknown;
    }
    ToListener(listener, "OnPurchaseFailed",
               [product, r = *reason](IStoreListener& l) { l.OnPurchaseFailed(product, r); });
    return;
  }
  int n;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    n = ++S().transactions;
  }
  // A copy, so the controller's product stays without transaction and receipt, and two purchases
  // of one product don't overwrite each other.
  auto bought = std::make_shared<StoreProduct>(*product);
  bought->transactionId = "stand-in-" + std::to_string(n);
  bought->receipt = "stand-in-receipt-" + std::to_string(n);
  if (a.is_object()) {
    if (auto t = a.find("transactionId"); t != a.end() && t->is_string())
      bought->transactionId = t->get<std::string>();
    if (auto r = a.find("receipt"); r != a.end() && r->is_string()) bought->receipt = r->get<std::string>();
  }
  auto args = std::make_shared<PurchaseEventArgs>();
  args->purchasedProduct = bought;
  ToListener(listener, "ProcessPurchase", [args](IStoreListener& l) {
    PurchaseProcessingResult r = l.ProcessPurchase(args);
    // Locked only after the listener has returned: ProcessPurchase may start another purchase,
    // whose Record takes the same mutex. If the listener throws, no result is stored.
    std::lock_guard<std::mutex> lock(S().mu);
    S().results.push_back(r);
  });
}

}  // namespace

std::string ReasonName(InitializationFailureReason r) { return NameIn(kInitNames, static_cast<int>(r)); }
std::string ReasonName(PurchaseFailureReason r) { return NameIn(kPurchaseNames, static_cast<int>(r)); }
std::optional<InitializationFailureReason> InitializationFailureReasonOf(const std::string& name) {
  return ValueIn<InitializationFailureReason>(kInitNames, name);
}
std::optional<PurchaseFailureReason> PurchaseFailureReasonOf(const std::string& name) {
  return ValueIn<PurchaseFailureReason>(kPurchaseNames, name);
}

// Skips null entries; of products sharing an id the first wins.
StoreProductPtr StoreController::WithId(const std::string& id) const {
  for (const auto& p : products_)
    if (p && p->id == id) return p;
  return nullptr;
}

void StoreController::InitiatePurchase(const std::string& productId, const std::string& payload) {
  Record("InitiatePurchase", {{"productId", productId}, {"payload", payload}});
  // Closures capture this copy and not the controller, so a held purchase can still be answered
  // after the controller is gone.
  std::weak_ptr<IStoreListener> listener = listener_;
  StoreProductPtr product = WithId(productId);
  // The call is already recorded here, but it fails before Next, so a queued "purchase" answer
  // stays for the next known product.
  if (!product) {
    ToListener(listener, "OnPurchaseFailed", [](IStoreListener& l) {
      l.OnPurchaseFailed(nullptr, PurchaseFailureReason::ProductUnavailable);
    });
    return;
  }
  std::optional<json> a = Book().Next("purchase");
  if (a && detail::IsHold(*a)) {
    Book().Hold("purchase", [listener, product](const json& x) { AnswerPurchase(listener, product, x); });
    return;
  }
  AnswerPurchase(listener, product, a ? *a : json());
}

std::shared_ptr<ConfigurationBuilder> ConfigurationBuilder::Instance(StoreModule module) {
  (void)module;  // the TapTap store is the only module
  return std::make_shared<ConfigurationBuilder>();
}

ConfigurationBuilder& ConfigurationBuilder::AddProduct(const std::string& id, ProductType type) {
  // Ids are not compared, so adding one twice registers two products.
  products_.push_back({id, type});
  return *this;
}

void Purchasing::Initialize(std::weak_ptr<IStoreListener> listener,
                            std::shared_ptr<ConfigurationBuilder> builder) {
  json ids = json::array();
  std::vector<ProductDefinition> defs;
  // A null builder counts as one without products, which ends in NoProductsAvailable unless the
  // answer is itself a failure.
  if (builder) {
    defs = builder->products();
    for (const auto& d : defs) ids.push_back(d.id);
  }
  const TapTapStoreConfiguration cfg = builder ? builder->TapTapConfiguration() : TapTapStoreConfiguration{};
  Record("Initialize", {{"clientId", cfg.clientId},
                        {"clientToken", cfg.clientToken},
                        {"regionCode", cfg.regionCode},
                        {"enableLog", cfg.enableLog},
                        {"products", ids}});
  std::optional<json> a = Book().Next("initialize");
  if (a && detail::IsHold(*a)) {
    // defs is captured by value, so products added to the builder while the call is held don't
    // change its outcome.
    Book().Hold("initialize", [listener, defs](const json& x) { AnswerInit(listener, defs, x); });
    return;
  }
  AnswerInit(listener, std::move(defs), a ? *a : json());
}

std::vector<PurchasingStandIn::Call> PurchasingStandIn::Calls() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().calls;
}

std::vector<PurchasingStandIn::Call> PurchasingStandIn::CallsOf(const std::string& method) {
  return detail::CallsOf(Calls(), method);
}

void PurchasingStandIn::Queue(const std::string& method, nlohmann::json answer) {
  Book().Queue(method, std::move(answer));
}

bool PurchasingStandIn::Release(const std::string& method, nlohmann::json answer) {
  return Book().Release(method, std::move(answer));
}

std::vector<PurchaseProcessingResult> PurchasingStandIn::ProcessResults() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().results;
}

void PurchasingStandIn::Reset() {
  Book().Reset();
  std::lock_guard<std::mutex> lock(S().mu);
  S().calls.clear();
  S().results.clear();
  S().transactions = 0;
}

}  // namespace engine::sdk::purchasing
