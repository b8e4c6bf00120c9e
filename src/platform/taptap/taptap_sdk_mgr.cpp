/*
 * Connects TapTap's login, compliance service and store to the game: answers come in as callbacks
 * or awaited results, are kept in the manager's fields and go out through EventCenter or a
 * caller's delegate. Init sets up the SDK and registers the compliance callback; login or account
 * lookup then fills accountData, which the compliance check and the purchase payload read. InitIAP
 * needs the parsed charge table and names this manager as the store listener, and a purchase gets
 * through only after OnInitialized has stored the controller. Code that touches members after a
 * wait first tests a weak reference to life_.
 */
#include "src/platform/taptap/taptap_sdk_mgr.h"

#include <chrono>
#include <unordered_set>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "src/config/config_mgr.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"

namespace purchasing = engine::sdk::purchasing;
using engine::sdk::TapTapCompliance;
using engine::sdk::TapTapLogin;

std::string TapTapSDKMgr::ComplianceCheckEventKey = "ComplianceCheckEventKey";
std::string TapTapSDKMgr::ComplianceCheckSuccessEventKey = "ComplianceCheckSuccessEventKey";
std::string TapTapSDKMgr::ComplianceCheckFailEventKey = "ComplianceCheckFailEventKey";
std::string TapTapSDKMgr::ON_TAPTAP_SDK_LOGIN_DONE = "ON_TAPTAP_SDK_LOGIN_DONE";
std::string TapTapSDKMgr::ON_TAPTAP_SDK_LOGIN_OUT = "ON_TAPTAP_SDK_LOGIN_OUT";

namespace {

// Reads one optional text of the settings asset through a pointer to member, so both client
// getters share one fallback: without an asset or without a value the result is an empty string,
// not an error.
std::string SettingText(std::optional<std::string> GameSettings::*field) {
  if (!GameSettings::Inst) return {};
  return ((*GameSettings::Inst).*field).value_or("");
}

// The separator goes in front of each id but the first: "6" and "12" give "6, 12", and an empty
// list gives an empty string.
std::string Join(const std::vector<std::string>& ids) {
  std::string s;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) s += ", ";
    s += ids[i];
  }
  return s;
}

// The key is copied first: a handler may overwrite the static it came from.
void Dispatch(const std::string& key, engine::ObjectArray args = {}) {
  std::string k = key;
  EventCenter::Dispatch(k, args);
}

}  // namespace

TapTapSDKMgr::TapTapSDKMgr() = default;
// The life token goes first, so answers still on their way find the manager gone.
TapTapSDKMgr::~TapTapSDKMgr() { life_.reset(); }

std::string TapTapSDKMgr::clientId() const { return SettingText(&GameSettings::TapTapClientID); }
std::string TapTapSDKMgr::clientToken() const { return SettingText(&GameSettings::TapTapClientToken); }

void TapTapSDKMgr::Init(AwakeAfterCallback callback) {
  // The lambdas hold a weak reference on purpose; a strong copy of life_ kept by the SDK would
  // stop the token from expiring with the manager.
  std::weak_ptr<int> alive = life_;
  ComplianceCallback = ComplianceCall::WithIdentity(
      engine::Object(std::make_shared<engine::MethodIdentity>(this, "ComplianceCheck")),
      [this, alive](int code, const std::string& message) {
        if (!alive.expired()) ComplianceCheck(code, message);
      });
  // An account from before this call is dropped, so nobody counts as logged in until a login or a
  // lookup fills the field again.
  accountData = nullptr;
  engine::sdk::TapTapSdkOptions core;
  core.clientId = clientId();
  core.clientToken = clientToken();
  core.region = region;
  core.clientPublicKey = clientPublicKey;
  core.enableLog = true;
  core.screenOrientation = screenOrientation;
  engine::sdk::TapTapComplianceOption compliance;
  compliance.showSwitchAccount = false;
  compliance.useAgeRange = true;
  compliance.enableHealthPaymentPanel = true;
  engine::sdk::TapTapSdk::Init(core, {compliance});
  // Captured by value, so assigning the public ComplianceCallback field after Init does not change
  // what the SDK calls.
  ComplianceCall registered = ComplianceCallback;
  TapTapCompliance::RegisterComplianceCallback([alive, registered](int code, const std::string& message) {
    if (!alive.expired() && registered) registered(code, message);
  });
  // Runs synchronously and last, once the options and the compliance callback have been handed to
  // the SDK.
  if (callback) callback();
}

// Awaits the SDK login and reports the outcome twice, as the bool of the login-done event and as
// the task's result. A cancelled login, a caught exception and a null account all end as false. If
// the manager goes during the wait, the result is false and no event is sent.
engine::Task<bool> TapTapSDKMgr::DoTapLogin(std::optional<std::vector<std::string>> data) {
  std::weak_ptr<int> alive = life_;
  // Only a missing list gets the default scope; a list that is present but empty is passed on as
  // it is.
  std::vector<std::string> scopes = data ? std::move(*data) : std::vector<std::string>{"public_profile"};
  Account account;
  std::optional<std::string> error;
  try {
    account = co_await TapTapLogin::LoginWithScopes(scopes);
  } catch (const std::exception& e) {
    // Only the text is kept here, because members may be touched no earlier than the life check
    // below, on the failure path too.
    error = e.what();
  }
  if (alive.expired()) co_return false;
  bool answer = false;
  if (!error && account) {
    accountData = account;
    engine::LogInfo("TapTap登录成功，当前用户 ID：" + account->unionId);
    answer = true;
  } else {
    engine::LogWarning("用户登录取消或错误，出现异常：" + error.value_or("no account"));
    accountData = nullptr;
  }
  // accountData is settled before the event goes out, so a handler that reads it finds the new
  // account or null.
  Dispatch(ON_TAPTAP_SDK_LOGIN_DONE, {engine::Object(answer)});
  co_return answer;
}

void TapTapSDKMgr::DoTaoLoginOut() {
  // Cleared before the logout event is sent, so its handlers no longer find an account.
  accountData = nullptr;
  TapTapLogin::Logout();
  TapTapCompliance::Exit();
  Dispatch(ON_TAPTAP_SDK_LOGIN_OUT);
}

// Asks the SDK for the account it already holds and stores it. accountData is cleared before the
// wait, so it reads null while the answer is pending and after a failure. A caught exception
// becomes a null result.
engine::Task<TapTapSDKMgr::Account> TapTapSDKMgr::GetCurrentTapAccount() {
  std::weak_ptr<int> alive = life_;
  accountData = nullptr;
  Account account;
  std::optional<std::string> error;
  try {
    account = co_await TapTapLogin::GetCurrentTapAccount();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (alive.expired()) co_return nullptr;
  if (error) {
    engine::LogInfo("获取本地的taptap用户数据信息失败:" + *error);
    co_return nullptr;
  }
  accountData = account;
  co_return accountData;
}

void TapTapSDKMgr::StartCheckComplianceBase(const std::string& userIdentifier) {
  // Lowered before Startup, so a 500 that arrives from the new check, even during that call, is
  // not overwritten.
  hasCheckedCompliance_ = false;
  TapTapCompliance::Startup(userIdentifier);
}

// Takes the account from the argument, else from accountData, else from a lookup. True means that
// the check was started and the age range fetched, not that the player passed; the verdict comes
// separately through ComplianceCheck. Without an account nothing is started.
engine::Task<bool> TapTapSDKMgr::StartCheckCompliance(Account userData) {
  std::weak_ptr<int> alive = life_;
  Account account = userData ? userData : accountData;
  if (!account) {
    Account current = co_await GetCurrentTapAccount();
    if (alive.expired()) co_return false;
    account = current;
  }
  if (!account) co_return false;
  StartCheckComplianceBase(account->unionId);
  co_await GetAgeRange();
  co_return true;
}

// Turns one SDK code into events. Each code goes out on the general key first; 500 then raises the
// success event, while 1000, 1001, 1100, 1200 and 9002 raise the fail event. For example, 1200
// sends the code and message on the general key, then the code alone on the fail key, so a fail
// handler must not count on a second argument.
void TapTapSDKMgr::ComplianceCheck(int code, const std::string& errorMsg) {
  const std::string message = errorMsg;  // the handlers may change the caller's text
  Dispatch(ComplianceCheckEventKey, {engine::Object(code), engine::Object(message)});
  switch (code) {
    case 500:
      // Set before the success event, so a handler that asks hasCheckedCompliance already gets
      // true.
      hasCheckedCompliance_ = true;
      Dispatch(ComplianceCheckSuccessEventKey, {engine::Object(500)});
      break;
    case 1000:
    case 1001:
    case 9002:
      Dispatch(ComplianceCheckFailEventKey, {engine::Object(code), engine::Object(message)});
      break;
    case 1100:
      engine::LogInfo(message);
      Dispatch(ComplianceCheckFailEventKey, {engine::Object(1100), engine::Object(message)});
      break;
    case 1200:
      Dispatch(ComplianceCheckFailEventKey, {engine::Object(1200)});
      break;
    default:
      engine::LogInfo("其他可选回调");
      break;
  }
}

// Returns the age range and also keeps it in Age, which starts at -1 and is printed by
// CheckPaymentLimit. An exception from the SDK is not caught here and passes to the awaiting
// caller, StartCheckCompliance included.
engine::Task<int> TapTapSDKMgr::GetAgeRange() {
  std::weak_ptr<int> alive = life_;
  int age = co_await TapTapCompliance::GetAgeRange();
  if (!alive.expired()) Age = age;
  co_return age;
}

engine::Task<int> TapTapSDKMgr::GetRemainingTime() {
  // No member is used after this wait, so no life check is needed.
  int remaining = co_await TapTapCompliance::GetRemainingTime();
  co_return remaining;
}

// Hands the SDK's status to the caller unchanged, or 0 when the SDK reports an error. Once the
// manager is gone neither branch calls back, so a caller must not depend on an answer.
void TapTapSDKMgr::CheckPaymentLimit(int64_t amount, IntCall call) {
  std::weak_ptr<int> alive = life_;
  TapTapCompliance::CheckPaymentLimit(
      amount,
      [this, alive, call](const engine::sdk::TapTapPaymentLimit& r) {
        if (alive.expired()) return;
        engine::LogInfo("[TapTapSDKMgr] CheckPaymentLimit status=" + std::to_string(r.status) +
                        ", ageRange=" + std::to_string(Age) + ", title=" + r.title +
                        ", description=" + r.description);
        if (call) call(r.status);
      },
      [alive, call](const std::string& error) {
        if (alive.expired()) return;
        if (call) call(0);
        engine::LogWarning("TapTap 限制未成年人消费额度 CheckPaymentLimit 出现异常：" + error);
      });
}

// The lambdas capture nothing, so they may run after the manager is gone. The caller learns no
// outcome; a failure is only logged.
void TapTapSDKMgr::SubmitPayment(int64_t amount) {
  TapTapCompliance::SubmitPayment(
      amount, [] {},
      [](const std::string& error) {
        engine::LogWarning("TapTap 上报玩家充值金额 SubmitPayment 出现异常：" + error);
      });
}

void TapTapSDKMgr::ShowHelpPanel(const std::string& title, const std::string& content,
                                 const std::string& buttontitle) {
  (void)buttontitle;
  engine::LogWarning("[TapTapSDKMgr] ShowHelpPanel: " + engine::Device::platformName() +
                     " 上不显示帮助面板，TapTap SDK 会自行弹出健康充值提示。title=" + title +
                     ", content=" + content);
}

void TapTapSDKMgr::testCall(int num, IntCall call) {
  engine::LogInfo("testCall==111=============");
  if (call) call(num);
  engine::LogInfo("testCall==222222222222222=============");
}

/* PURCHASES */

void TapTapSDKMgr::InitIAP() {
  // The guards come before the flag is set, so a call turned away for its platform or for a
  // missing table does not block a later one.
  if (engine::Device::platform() != engine::RuntimePlatform::Android) {
    engine::LogWarning("[TapTapSDKMgr] 当前平台 " + engine::Device::platformName() +
                       " 不支持 TapTap IAP，跳过初始化，请在 Android 真机上验证");
    return;
  }
  if (_iapInitStarted) {
    engine::LogWarning("[TapTapSDKMgr] IAP 初始化已启动过，忽略重复调用");
    return;
  }
  const ConfigMgr::ChargeConfigTable* table = ConfigMgr::ChargeConfig();
  if (!table) {
    engine::LogError(
        "[TapTapSDKMgr] InitIAP 调用过早：ConfigMgr.ChargeConfig 仍为 null。请把调用点放到 "
        "ConfigMgr.Parse_Unpacked() 之后（当前应为 Boot_R5V.Init）。");
    return;
  }
  // Raised before Initialize, so a failure reported from inside that call can lower it again and
  // the lowering lasts.
  _iapInitStarted = true;
  try {
    auto builder = purchasing::ConfigurationBuilder::Instance(purchasing::StoreModule::TapTap);
    purchasing::TapTapStoreConfiguration& store = builder->TapTapConfiguration();
    store.clientId = clientId();
    store.clientToken = clientToken();
    store.regionCode = 0;
    store.enableLog = true;
    std::vector<std::string> ids;
    std::unordered_set<int32_t> seen;
    for (const auto& [key, row] : table->Data()) {
      (void)key;
      // Ids of 0 or less are skipped and a repeated id is taken once: rows with 6, 0, 6 and 12
      // register "6" and "12".
      if (row.Id() > 0 && seen.insert(row.Id()).second) ids.push_back(std::to_string(row.Id()));
    }
    if (ids.empty()) engine::LogError("[TapTapSDKMgr] ChargeConfig 中没有有效商品名，IAP 将查不到任何商品");
    // Stored before Initialize, because OnInitialized and OnInitializeFailed read this list.
    _registeredProductIds = ids;
    for (const auto& id : ids) builder->AddProduct(id, purchasing::ProductType::Consumable);
    engine::LogInfo("[TapTapSDKMgr] IAP 注册商品 " + std::to_string(ids.size()) + " 个: " + Join(ids));
    // The aliasing constructor makes a pointer to this manager that shares life_'s count, so
    // releasing it never deletes the manager.
    purchasing::Purchasing::Initialize(std::shared_ptr<IStoreListener>(life_, this), builder);
  } catch (const std::exception& e) {
    _iapInitStarted = false;
    engine::LogError(std::string("[TapTapSDKMgr] IAP 初始化出现异常：") + e.what());
  }
}

// Storing the controller is what makes IsIAPReady true and lets purchases through. The registered
// ids are then compared with the store's: with 6, 12 and 30 registered and 6 and 30 fetched, 12 is
// logged as missing. A null controller counts as nothing fetched.
void TapTapSDKMgr::OnInitialized(const purchasing::StoreControllerPtr& c,
                                 const purchasing::StoreExtensionsPtr& e) {
  controller = c;
  extension = e;
  std::unordered_set<std::string> fetched;
  if (c)
    for (const auto& p : c->all())
      if (p) fetched.insert(p->id);
  engine::LogInfo("[TapTapIAP] 初始化成功，请求 " + std::to_string(_registeredProductIds.size()) +
                  " 个商品，拉到 " + std::to_string(fetched.size()) + " 个");
  std::vector<std::string> missing;
  for (const auto& id : _registeredProductIds)
    if (!fetched.count(id)) missing.push_back(id);
  if (!missing.empty())
    engine::LogError("[TapTapIAP] 有 " + std::to_string(missing.size()) +
                     " 个商品商店里没有: " + Join(missing) + "；购买这些商品会立即失败，因为商店不认识它们");
}

void TapTapSDKMgr::OnInitializeFailed(InitFailure reason) { OnInitializeFailed(reason, std::nullopt); }

void TapTapSDKMgr::OnInitializeFailed(InitFailure reason, const std::optional<std::string>& message) {
  // Lets InitIAP be called again; with the flag still up it would turn the retry away as a repeat.
  _iapInitStarted = false;
  engine::LogError("[TapTapIAP] 初始化失败: " + purchasing::ReasonName(reason) +
                   ", message: " + message.value_or("") + ", 本次注册商品: " + Join(_registeredProductIds));
}

void TapTapSDKMgr::FinishPay(int result) {
  IntCall call = std::move(CurPayCall);
  // A moved-from delegate need not be empty, so the field is cleared explicitly; a second ending
  // of the same purchase then finds nothing to call.
  CurPayCall = IntCall();
  if (call) call(result);
}

void TapTapSDKMgr::OnPurchaseClicked(const std::string& productId, IntCall call) {
  OnPurchaseClicked(productId, std::nullopt, std::move(call));
}

void TapTapSDKMgr::OnPurchaseClicked(const std::string& productId, const std::optional<std::string>& payload,
                                     IntCall call) {
  // Stored before the controller test, because the failure branch also answers through FinishPay.
  // The caller gets 1 from ProcessPurchase, or 0 from OnPurchaseFailed or a missing controller.
  CurPayCall = std::move(call);
  if (!controller) {
    engine::LogError("[TapTapIAP] 发起购买失败：IAP 尚未初始化完成（controller == null），商品 " + productId);
    FinishPay(0);
    return;
  }
  // A missing payload and an empty one are treated alike: both are replaced by a built one.
  std::string p = payload && !payload->empty() ? *payload : BuildPayPayload(productId);
  lastPayload_ = p;
  engine::LogInfo("[TapTapIAP] 发起购买: " + productId + ", payload: " + p);
  // The controller may go if a handler re-initialises; hold it for the call.
  purchasing::StoreControllerPtr c = controller;
  c->InitiatePurchase(productId, lastPayload_);
}

// For union id "u1" and product "6" at 1700000000000 ms the result is "u1|6|1700000000000". The
// time makes repeated purchases of one product differ, as long as they fall in different
// milliseconds.
std::string TapTapSDKMgr::BuildPayPayload(const std::string& productId) {
  std::string unionId = accountData ? accountData->unionId : std::string();
  if (unionId.empty()) {
    engine::LogWarning("[TapTapIAP] 组装 payload 时拿不到 unionId，请确认支付前已完成 TapTap 登录");
    unionId = "unknown";
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return unionId + "|" + productId + "|" + std::to_string(static_cast<long long>(ms));
}

purchasing::PurchaseProcessingResult TapTapSDKMgr::ProcessPurchase(
    const purchasing::PurchaseEventArgsPtr& purchase) {
  purchasing::StoreProductPtr product = purchase ? purchase->purchasedProduct : nullptr;
  std::string id = product ? product->id : std::string();
  // Both values are replaced before FinishPay, so the callback can read them through
  // LastTransactionId and LastReceipt. An absent value becomes an empty string, which keeps an
  // earlier purchase's data from lingering.
  lastTransactionId_ = product ? product->transactionId.value_or("") : std::string();
  lastReceipt_ = product ? product->receipt.value_or("") : std::string();
  // The receipt stays out of the log.
  engine::LogInfo("[TapTapIAP] 购买成功: " + id + ", transactionId: " + lastTransactionId_ +
                  ", payload: " + lastPayload_);
  FinishPay(1);
  return purchasing::PurchaseProcessingResult::Complete;
}

void TapTapSDKMgr::OnPurchaseFailed(const purchasing::StoreProductPtr& product, PurchaseFailure reason) {
  FinishPay(0);
  engine::LogError("[TapTapIAP] 购买失败: " + (product ? product->id : std::string()) +
                   ", reason: " + purchasing::ReasonName(reason));
}

// dynamic_cast gives null for a null pointer as well as for another manager type, so callers need
// a single test.
TapTapSDKMgr* TapTapSDKMgr::Current() { return dynamic_cast<TapTapSDKMgr*>(AbstructSDKMgr::Current()); }
