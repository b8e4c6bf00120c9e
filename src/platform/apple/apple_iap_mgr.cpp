/*
 * Runs purchase and restore requests through a single waiting call-back and turns the bridge's
 * JSON messages into a result code, 1 for success and 0 for anything else. Awake registers the
 * handlers with the message router; a handler reads or masks its text, logs it, and ends in
 * InvokeCall, which hands the code to whoever is waiting. In this build Pay and Restore reach
 * InvokeCall themselves before they return. The last purchase's values are reset by Pay, filled by
 * the success handler and partly cleared by FinishLastTransaction.
 */
#include "src/platform/apple/apple_iap_mgr.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/json_nesting.h"
#include "engine/core/log.h"
#include "engine/sdk/publisher_sdk.h"

namespace {

// Held as a handle to the base type; Inst casts the result back, and a null from Get fails that
// cast, which leads to a new manager.
engine::Handle<engine::Behaviour> g_inst;

// Gives an absent text as "" so that it can be joined into a log line.
std::string T(const AppleIAPMgr::Text& t) { return t.value_or(""); }

// The four blanks JSON allows, compared directly: std::isspace depends on the locale and is
// undefined for the negative char values UTF-8 bytes can have.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads the record's fields; answers "" or the fault.
std::string Fill(const nlohmann::json& j, AppleIAPPayResult& r) {
  // A JSON null is no fault: the record keeps its defaults and nothing is logged.
  if (j.is_null()) return "";
  if (!j.is_object()) return "not a JSON object";
  // The two arrays are matched by index, so a new field needs an entry at the same place in both
  // and a higher loop bound.
  std::string* texts[] = {&r.productId, &r.cpOrderId, &r.transactionId, &r.receipt, &r.error};
  const char* names[] = {"productId", "cpOrderId", "transactionId", "receipt", "error"};
  for (size_t i = 0; i < 5; ++i) {
    auto it = j.find(names[i]);
    // A missing or null field keeps its default. A wrong type stops the read with earlier fields
    // already written, which is why Parse does not hand out a record after a fault.
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_string()) return std::string("field ") + names[i] + " is not a text";
    *texts[i] = it->get<std::string>();
  }
  auto c = j.find("code");
  if (c != j.end() && !c->is_null()) {
    if (!c->is_number()) return "field code is not a number";
    // The bounds are exclusive and one step beyond int, so fractions at the edge still pass:
    // 2147483647.5 is accepted and becomes 2147483647, while 2147483648 is a fault.
    double d = c->get<double>();
    // Compared as doubles before any conversion: a value outside int is a fault, not a wrap.
    if (!(d > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
          d < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
      return "field code is outside the int range";
    // Whole numbers are converted without passing through a double; fractions are cut toward zero,
    // so 2.9 gives 2 and -2.9 gives -2.
    r.code = c->is_number_integer() ? static_cast<int>(c->get<int64_t>()) : static_cast<int>(std::trunc(d));
  }
  return "";
}

}  // namespace

// Callers may ask again at any time: a live manager is returned as it is, and only a failed cast
// builds a new object.
AppleIAPMgr* AppleIAPMgr::Inst() {
  if (auto* m = dynamic_cast<AppleIAPMgr*>(g_inst.Get())) return m;
  auto* go = engine::GameObject::Create(GameObjectName);
  engine::GameObject::DontDestroyOnLoad(go);
  auto* m = go->AddComponent<AppleIAPMgr>();
  g_inst = engine::Handle<engine::Behaviour>(m);
  return m;
}

void AppleIAPMgr::Awake() {
  using H = void (AppleIAPMgr::*)(const std::string&);
  // The names are the keys under which messages are routed, so they must match what the bridge
  // sends; renaming a handler does not require changing its text here.
  static const std::pair<const char*, H> kCallbacks[] = {
      {"OnAppleIAPPaySuccess", &AppleIAPMgr::OnAppleIAPPaySuccess},
      {"OnAppleIAPPayFailed", &AppleIAPMgr::OnAppleIAPPayFailed},
      {"OnAppleIAPPayCancel", &AppleIAPMgr::OnAppleIAPPayCancel},
      {"OnAppleIAPRestoreSuccess", &AppleIAPMgr::OnAppleIAPRestoreSuccess},
      {"OnAppleIAPRestoreFailed", &AppleIAPMgr::OnAppleIAPRestoreFailed}};
  // The init-capture copies the member pointer, because C++17 does not let a lambda capture a
  // structured binding by name.
  for (auto& [name, fn] : kCallbacks)
    engine::sdk::MessageRouter::Register(this, name,
                                         [this, fn = fn](const std::string& s) { (this->*fn)(s); });
}

// The registered lambdas hold a bare `this`, so they must leave the router before the component
// goes away.
void AppleIAPMgr::OnDestroy() { engine::sdk::MessageRouter::Unregister(this); }

// Runs the waiting call at most once; with none waiting the code is dropped silently.
void AppleIAPMgr::InvokeCall(int code) {
  // Taken and cleared before the call: a purchase started inside it keeps its own.
  Call call = std::move(pending_);
  // A moved-from delegate need not be empty, so the explicit reset is what makes HasPendingCall
  // answer false.
  pending_ = Call();
  if (call) call(code);
}

// Both branches end in the same 0, so a null or empty product id changes only the log. The call
// runs before Pay returns, and callers must be ready for that.
void AppleIAPMgr::Pay(const Text& productId, const Text& cpOrderId, Call call) {
  pending_ = std::move(call);
  // Cleared at the start so that these values never describe an earlier purchase;
  // FinishLastTransaction then does nothing until a success fills them again.
  lastTransactionId_ = lastReceipt_ = lastProductId_ = lastCpOrderId_ = std::nullopt;
  if (!productId || productId->empty()) {
    engine::LogError("[AppleIAP] 下单失败：productId 为空");
  } else {
    engine::LogInfo("[AppleIAP] 发起支付 productId=" + *productId + ", cpOrderId=" + T(cpOrderId));
    engine::LogWarning("[AppleIAP] 当前非 iOS 真机环境，支付已跳过");
  }
  InvokeCall(0);
}

// Shares the waiting slot with Pay but leaves the last purchase's values alone.
void AppleIAPMgr::Restore(Call call) {
  pending_ = std::move(call);
  engine::LogWarning("[AppleIAP] 当前非 iOS 真机环境，恢复购买已跳过");
  InvokeCall(0);
}

void AppleIAPMgr::FinishTransaction(const Text& transactionId) {
  if (transactionId && !transactionId->empty())
    engine::LogInfo("[AppleIAP] 请求结束交易 transactionId=" + *transactionId);
}

void AppleIAPMgr::FinishTransactionByOrderId(const Text& cpOrderId) {
  if (cpOrderId && !cpOrderId->empty()) engine::LogInfo("[AppleIAP] 请求结束交易 cpOrderId=" + *cpOrderId);
}

void AppleIAPMgr::FinishLastTransaction() {
  // Both tests are needed: Pay leaves the id null, while a success message without an id stores an
  // empty text.
  if (!lastTransactionId_ || lastTransactionId_->empty()) return;
  // The field is passed by reference, so it must be cleared only afterwards. Product and order ids
  // stay readable, and a second call returns at the test above.
  FinishTransaction(lastTransactionId_);
  lastTransactionId_ = std::nullopt;
  lastReceipt_ = std::nullopt;
}

void AppleIAPMgr::OnAppleIAPPaySuccess(const std::string& json) {
  auto r = Parse(json);
  // Stored before InvokeCall, so the waiting call can already read these values or call
  // FinishLastTransaction.
  lastTransactionId_ = r->transactionId;
  lastReceipt_ = r->receipt;
  lastProductId_ = r->productId;
  lastCpOrderId_ = r->cpOrderId;
  engine::LogInfo("[AppleIAP] 支付成功 cpOrderId=" + r->cpOrderId + ", transactionId=" + r->transactionId);
  InvokeCall(1);
}

void AppleIAPMgr::OnAppleIAPPayFailed(const std::string& json) {
  auto r = Parse(json);
  engine::LogError("[AppleIAP] 支付失败 cpOrderId=" + r->cpOrderId + ", error=" + r->error +
                   ", code=" + std::to_string(r->code));
  InvokeCall(0);
}

void AppleIAPMgr::OnAppleIAPPayCancel(const std::string& json) {
  auto r = Parse(json);
  engine::LogInfo("[AppleIAP] 支付取消 cpOrderId=" + r->cpOrderId);
  // The caller gets the same 0 as for a failure; cancel and failure differ only in the log.
  InvokeCall(0);
}

void AppleIAPMgr::OnAppleIAPRestoreSuccess(const std::string& json) {
  // The text is logged raw rather than parsed, hence the masking.
  engine::LogInfo("[AppleIAP] 恢复购买完成 " + MaskReceipts(json));
  InvokeCall(1);
}

void AppleIAPMgr::OnAppleIAPRestoreFailed(const std::string& json) {
  engine::LogError("[AppleIAP] 恢复购买失败 " + MaskReceipts(json));
  InvokeCall(0);
}

std::shared_ptr<AppleIAPPayResult> AppleIAPMgr::Parse(const std::string& json) {
  auto r = std::make_shared<AppleIAPPayResult>();
  // The nesting check comes first, so text it rejects never reaches the parser. The parse_error
  // handler must stay ahead of the std::exception one, which would also match it.
  std::string fault = engine::JsonNestingError(json);
  if (fault.empty()) {
    try {
      fault = Fill(nlohmann::json::parse(json), *r);
    } catch (const nlohmann::json::parse_error& e) {
      // The library's text quotes what it last read: only the position goes out.
      fault = "syntax error at byte " + std::to_string(e.byte);
    } catch (const std::exception&) {
      fault = "unreadable text";
    }
  }
  if (fault.empty()) return r;
  engine::LogError("[AppleIAP] 回调解析失败：" + MaskReceipts(json) + ", " + fault);
  // A fresh record, not `r`, because Fill may have written some fields before it met the fault.
  return std::make_shared<AppleIAPPayResult>();
}

// Scans plain text instead of parsing, so it also works on the broken JSON that Parse reports. For
// example {"receipt":"abc","code":1} becomes {"receipt":"***","code":1}, and receipt=abc&x=1
// becomes receipt=***&x=1.
std::string AppleIAPMgr::MaskReceipts(const std::string& text) {
  static const std::string kKey = "receipt";
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t k = text.find(kKey, i);
    if (k == std::string::npos) break;
    size_t p = k + kKey.size();
    if (p < text.size() && text[p] == '"') ++p;
    while (p < text.size() && IsSpace(text[p])) ++p;
    // Without a ':' or '=' the word is ordinary text; it is copied and the search goes on after
    // it, so the loop always advances.
    if (p >= text.size() || (text[p] != ':' && text[p] != '=')) {
      out.append(text, i, k + kKey.size() - i);
      i = k + kKey.size();
      continue;
    }
    ++p;
    while (p < text.size() && IsSpace(text[p])) ++p;
    out.append(text, i, p - i);
    if (p < text.size() && text[p] == '"') {
      // A backslash skips two characters, so an escaped quote does not end the value early.
      size_t e = p + 1;
      while (e < text.size() && text[e] != '"') e += text[e] == '\\' ? 2 : 1;
      out += "\"***\"";
      // With no closing quote, or a backslash at the end, e + 1 can pass the end of the text; the
      // clamp keeps `i` valid.
      i = std::min(e + 1, text.size());
    } else {
      // An unquoted value, such as a number or null, runs up to the next separator, which is
      // itself kept.
      size_t e = p;
      while (e < text.size() && text[e] != ',' && text[e] != '}' && text[e] != ']' && text[e] != '&' &&
             text[e] != '\n')
        ++e;
      out += "***";
      i = e;
    }
  }
  if (i < text.size()) out.append(text, i, std::string::npos);
  return out;
}
