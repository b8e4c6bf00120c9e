/*
 * Answers TapTap login, account and compliance calls from queued answers, then the device profile,
 * then built-in defaults. A call that needs an answer records itself in the shared State and takes
 * its next answer from the AnswerBook at once; for all but the compliance start-up, a resolver
 * then turns that JSON into a task result, an error or a call-back on the main thread. An answer
 * of "hold" parks the resolver in the book until Release supplies the JSON. The book and the State
 * have a mutex each, and the two are not held together. Call-backs are invoked with neither lock
 * held, so they may call back into the SDK.
 */
#include "engine/sdk/taptap_sdk.h"

#include <limits>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/sdk/taptap_answers.h"

namespace engine::sdk {

namespace detail {

// Queued answers go first and do not use up a profile entry. With a profile list of two, the first
// two calls without a queued answer get entries 0 and 1, and the third gets nullopt, which the
// callers turn into their default.
std::optional<nlohmann::json> AnswerBook::Next(const std::string& method) {
  nlohmann::json section = Device::ProfileSection(section_);
  std::lock_guard<std::mutex> lock(mu_);
  // A new profile starts its lists from their first entry.
  std::string seen = section.dump();
  // The section is compared by its dumped text. Even a null section dumps to some text, so the
  // empty profile_seen_ of a new or reset book counts as a change.
  if (seen != profile_seen_) {
    profile_seen_ = std::move(seen);
    used_.clear();
  }
  auto q = queued_.find(method);
  // A drained deque stays in the map, so finding the key is not enough: front() on an empty deque
  // is undefined.
  if (q != queued_.end() && !q->second.empty()) {
    nlohmann::json a = std::move(q->second.front());
    q->second.pop_front();
    return a;
  }
  if (!section.is_object()) return std::nullopt;
  auto list = section.find(method);
  if (list == section.end()) return std::nullopt;
  if (!list->is_array()) {
    LogWarning("device profile: " + section_ + "." + method + " must be a list");
    return std::nullopt;
  }
  // A reference into used_, so the n++ below moves this method on to its next entry. Past the last
  // entry n stays at the list's size.
  size_t& n = used_[method];
  if (n >= list->size()) return std::nullopt;
  return (*list)[n++];
}

void AnswerBook::Queue(const std::string& method, nlohmann::json answer) {
  std::lock_guard<std::mutex> lock(mu_);
  queued_[method].push_back(std::move(answer));
}

void AnswerBook::Hold(const std::string& method, Resolver resolver) {
  std::lock_guard<std::mutex> lock(mu_);
  held_[method].push_back(std::move(resolver));
}

// Held calls of one method are answered oldest first. True means that a resolver was found and
// posted; the client sees the answer later, when the main thread runs it.
bool AnswerBook::Release(const std::string& method, nlohmann::json answer) {
  Resolver r;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = held_.find(method);
    if (it == held_.end() || it->second.empty()) return false;
    // Taking the resolver out under the lock makes two concurrent releases answer two different
    // calls. The posting itself waits until the lock is gone.
    r = std::move(it->second.front());
    it->second.pop_front();
  }
  PostToMainThread([r = std::move(r), answer = std::move(answer)] { r(answer); });
  return true;
}

void AnswerBook::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  queued_.clear();
  used_.clear();
  // Held resolvers are dropped here without being run.
  held_.clear();
  profile_seen_.clear();
}

void Deliver(std::string what, std::function<void()> fn) {
  PostToMainThread([what = std::move(what), fn = std::move(fn)] {
    try {
      fn();
    } catch (const std::exception& e) {
      LogError(what + " failed: " + e.what());
    } catch (...) {
      // Reached by a thrown value that is not a std::exception, which has no text to add.
      LogError(what + " failed");
    }
  });
}

// {"error": "cancelled"} gives cancelled, and an error that is not text gives its JSON, so
// {"error": 5} gives 5. Even {"error": null} counts as an error, because the key is present.
std::optional<std::string> ErrorOf(const nlohmann::json& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto e = answer.find("error");
  if (e == answer.end()) return std::nullopt;
  return e->is_string() ? e->get<std::string>() : e->dump();
}

}  // namespace detail

namespace {

using detail::AnswerBook;
using nlohmann::json;

// mu guards the other three members. There is one compliance call-back at a time, so a later
// registration replaces the earlier one.
struct State {
  std::mutex mu;
  std::vector<TapTapStandIn::Call> calls;
  TapTapCompliance::Callback compliance;
  TapTapAccountPtr current;
};

State& S() {
  static State s;
  return s;
}

// Built on first use, which also ties Reset to the application's reset. The book is not deleted,
// so it stays usable while other statics are destroyed at exit.
AnswerBook& Book() {
  static AnswerBook* book = [] {
    auto* b = new AnswerBook("taptap");
    Application::AddResetHook([] { TapTapStandIn::Reset(); });
    return b;
  }();
  return *book;
}

// Takes S().mu itself, so a caller must not hold it: std::mutex is not recursive.
void Record(std::string method, json args = json::object()) {
  Book();  // hooks the reset
  std::lock_guard<std::mutex> lock(S().mu);
  S().calls.push_back({std::move(method), std::move(args)});
}

// A missing key and a value that is not text both read as empty, so a partial account is accepted.
std::string Text(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

TapTapAccountPtr AccountOf(const json& a) {
  auto acc = std::make_shared<TapTapAccount>();
  acc->openId = Text(a, "openId");
  acc->unionId = Text(a, "unionId");
  acc->name = Text(a, "name");
  acc->avatar = Text(a, "avatar");
  acc->email = Text(a, "email");
  return acc;
}

std::optional<int> IntOf(const json& a) {
  if (!a.is_number_integer()) return std::nullopt;
  if (a.is_number_unsigned()) {
    auto v = a.get<uint64_t>();
    // Large unsigned values are tested before any signed conversion. Read as int64_t,
    // 18446744073709551615 would become -1 and pass the range check below.
    if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(v);
  }
  auto v = a.get<int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(v);
}

// Answers a call: at once through `resolve` on the main thread, or later
// when the answer is "hold".
void Answer(const std::string& method, AnswerBook::Resolver resolve, std::optional<json> answer) {
  // The resolver is stored under the answer name, such as "login", so Release must be given that
  // name and not the recorded "LoginWithScopes".
  if (answer && detail::IsHold(*answer)) {
    Book().Hold(method, std::move(resolve));
    return;
  }
  json a = answer ? std::move(*answer) : json();
  // A null answer means "no account" to the account calls, so a missing answer can't be passed on
  // as null. The flag keeps them apart, and the resolver gets the text "default" for a missing
  // one.
  bool is_default = !answer;
  detail::Deliver("TapTap SDK answer to " + method, [resolve = std::move(resolve), a, is_default] {
    resolve(is_default ? json("default") : a);
  });
}

// Serves both account calls. With login set, a successful answer also becomes the current account;
// a failed login leaves the current one as it was. The answer is drawn when the call is made, so
// answers follow call order even if some are held.
Task<TapTapAccountPtr> AccountCall(const std::string& method, bool login) {
  auto src = std::make_shared<TaskSource<TapTapAccountPtr>>();
  Answer(
      method,
      [src, login, method](const json& a) {
        if (a.is_string() && a.get<std::string>() == "default") {
          TapTapAccountPtr acc;
          if (login) {
            acc = TapTapStandIn::DefaultAccount();
          } else {
            std::lock_guard<std::mutex> lock(S().mu);
            // Read when the answer is delivered, not when the call was made, so a login or logout
            // in between shows in the result.
            acc = S().current;
          }
          if (login) {
            std::lock_guard<std::mutex> lock(S().mu);
            S().current = acc;
          }
          src->SetResult(acc);
          return;
        }
        if (auto e = detail::ErrorOf(a)) {
          src->SetException(std::make_exception_ptr(TapTapError(*e)));
          return;
        }
        // Null is a valid result for the current account (nobody is signed in) but an error for a
        // login.
        if (a.is_null()) {
          if (login)
            src->SetException(std::make_exception_ptr(TapTapError("login answered no account")));
          else
            src->SetResult(nullptr);
          return;
        }
        if (!a.is_object()) {
          LogWarning("device profile: taptap." + method + " answer is neither an account nor an error");
          src->SetException(std::make_exception_ptr(TapTapError("bad answer")));
          return;
        }
        TapTapAccountPtr acc = AccountOf(a);
        // The lock ends before SetResult, so code that the result wakes can use the SDK without
        // blocking on S().mu.
        if (login) {
          std::lock_guard<std::mutex> lock(S().mu);
          S().current = acc;
        }
        src->SetResult(acc);
      },
      Book().Next(method));
  return src->task();
}

// The fallback is used only for the "default" text. An answer that is neither an error nor a whole
// number in int range faults the task instead of falling back.
Task<int> IntCall(const std::string& method, int fallback) {
  auto src = std::make_shared<TaskSource<int>>();
  Answer(
      method,
      [src, method, fallback](const json& a) {
        if (a.is_string() && a.get<std::string>() == "default") {
          src->SetResult(fallback);
        } else if (auto e = detail::ErrorOf(a)) {
          src->SetException(std::make_exception_ptr(TapTapError(*e)));
        } else if (auto v = IntOf(a)) {
          src->SetResult(*v);
        } else {
          LogWarning("device profile: taptap." + method + " answer is not an int");
          src->SetException(std::make_exception_ptr(TapTapError("bad answer")));
        }
      },
      Book().Next(method));
  return src->task();
}

void SendCompliance(int code, std::string message) {
  detail::Deliver("TapTap compliance call-back " + std::to_string(code), [code, message] {
    TapTapCompliance::Callback cb;
    {
      std::lock_guard<std::mutex> lock(S().mu);
      // Looked up at delivery, so a call-back registered after Startup but before the next frame
      // still gets the message. With none registered the message is dropped. The copy lets the
      // call-back register another one while it runs.
      cb = S().compliance;
    }
    if (cb) cb(code, message);
  });
}

}  // namespace

void TapTapSdk::Init(const TapTapSdkOptions& o, const std::vector<TapTapComplianceOption>& modules) {
  // Starts as an array so that a call without modules records [] and not null.
  json mods = json::array();
  for (const auto& m : modules)
    mods.push_back({{"showSwitchAccount", m.showSwitchAccount},
                    {"useAgeRange", m.useAgeRange},
                    {"enableHealthPaymentPanel", m.enableHealthPaymentPanel}});
  Record("Init", {{"clientId", o.clientId},
                  {"clientToken", o.clientToken},
                  {"region", static_cast<int>(o.region)},
                  {"clientPublicKey", o.clientPublicKey},
                  {"enableLog", o.enableLog},
                  {"screenOrientation", o.screenOrientation},
                  {"modules", mods}});
}

Task<TapTapAccountPtr> TapTapLogin::LoginWithScopes(const std::vector<std::string>& scopes) {
  Record("LoginWithScopes", {{"scopes", scopes}});
  return AccountCall("login", true);
}

Task<TapTapAccountPtr> TapTapLogin::GetCurrentTapAccount() {
  Record("GetCurrentTapAccount");
  return AccountCall("currentAccount", false);
}

void TapTapLogin::Logout() {
  Record("Logout");
  // Taken after Record has returned, since Record locks the same mutex.
  std::lock_guard<std::mutex> lock(S().mu);
  S().current = nullptr;
}

void TapTapCompliance::RegisterComplianceCallback(Callback callback) {
  Record("RegisterComplianceCallback");
  std::lock_guard<std::mutex> lock(S().mu);
  S().compliance = std::move(callback);
}

// One answer is a whole list of call-backs: [[1030, ""], [500, ""]] sends 1030 and then 500, and
// an empty list sends nothing.
void TapTapCompliance::Startup(const std::string& userIdentifier) {
  Record("Startup", {{"userIdentifier", userIdentifier}});
  std::optional<json> a = Book().Next("startup");
  if (!a) {
    SendCompliance(500, "");
    return;
  }
  // The text "hold" ends here as well, because a start-up has no resolver to park.
  if (!a->is_array()) {
    LogWarning("device profile: taptap.startup entries must be lists of [code, message]");
    return;
  }
  for (const json& e : *a) {
    // The size test comes before e[1] is touched. A malformed pair is skipped and the others are
    // still sent.
    std::optional<int> code = e.is_array() && e.size() == 2 && e[1].is_string() ? IntOf(e[0]) : std::nullopt;
    if (!code) {
      LogWarning("device profile: a taptap.startup call-back is not [code, message]");
      continue;
    }
    SendCompliance(*code, e[1].get<std::string>());
  }
}

void TapTapCompliance::Exit() { Record("Exit"); }

Task<int> TapTapCompliance::GetAgeRange() {
  Record("GetAgeRange");
  return IntCall("ageRange", 18);
}

Task<int> TapTapCompliance::GetRemainingTime() {
  Record("GetRemainingTime");
  return IntCall("remainingTime", 3600);
}

void TapTapCompliance::CheckPaymentLimit(int64_t amount,
                                         std::function<void(const TapTapPaymentLimit&)> onResult,
                                         std::function<void(const std::string&)> onError) {
  Record("CheckPaymentLimit", {{"amount", amount}});
  Answer(
      "paymentLimit",
      [onResult, onError](const json& a) {
        if (auto e = detail::ErrorOf(a)) {
          if (onError) onError(*e);
          return;
        }
        TapTapPaymentLimit r;
        // Stands for the default answer and for an object without "status", such as {"title":
        // "t"}. A status that is present but not an int is reported through onError instead.
        r.status = 1;
        if (a.is_object()) {
          auto s = a.find("status");
          if (s != a.end()) {
            auto v = IntOf(*s);
            if (!v) {
              if (onError) onError("bad answer");
              return;
            }
            r.status = *v;
          }
          r.title = Text(a, "title");
          r.description = Text(a, "description");
        }
        if (onResult) onResult(r);
      },
      Book().Next("paymentLimit"));
}

void TapTapCompliance::SubmitPayment(int64_t amount, std::function<void()> onSuccess,
                                     std::function<void(const std::string&)> onError) {
  Record("SubmitPayment", {{"amount", amount}});
  Answer(
      "submitPayment",
      [onSuccess, onError](const json& a) {
        // Whatever carries no "error" counts as success, including {} and the "default" text.
        if (auto e = detail::ErrorOf(a)) {
          if (onError) onError(*e);
        } else if (onSuccess) {
          onSuccess();
        }
      },
      Book().Next("submitPayment"));
}

// Returns a copy made under the lock, so calls recorded later do not change the caller's list.
std::vector<TapTapStandIn::Call> TapTapStandIn::Calls() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().calls;
}

std::vector<TapTapStandIn::Call> TapTapStandIn::CallsOf(const std::string& method) {
  return detail::CallsOf(Calls(), method);
}

void TapTapStandIn::Queue(const std::string& method, nlohmann::json answer) {
  Book().Queue(method, std::move(answer));
}

bool TapTapStandIn::Release(const std::string& method, nlohmann::json answer) {
  return Book().Release(method, std::move(answer));
}

void TapTapStandIn::FireCompliance(int code, std::string message) {
  SendCompliance(code, std::move(message));
}

// A new object each time, so changing one returned account does not affect the next.
TapTapAccountPtr TapTapStandIn::DefaultAccount() {
  auto a = std::make_shared<TapTapAccount>();
  a->openId = "stand-in-open-id";
  a->unionId = "stand-in-union-id";
  a->name = "TapTap Player";
  return a;
}

void TapTapStandIn::Reset() {
  // The book releases its own lock before S().mu is taken. Answers already posted to the main
  // thread are not recalled here.
  Book().Reset();
  std::lock_guard<std::mutex> lock(S().mu);
  S().calls.clear();
  S().compliance = nullptr;
  S().current = nullptr;
}

}  // namespace engine::sdk
