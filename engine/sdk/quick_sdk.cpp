/*
 * Stands in for the channel SDK: it records the game's calls, answers its getters and raises
 * listener call-backs by name. Each API call goes through Record, which stores it and then lets
 * Scripted fire what the profile lists for that method. Fire posts to the main thread, where
 * Deliver finds the name in Table, converts the JSON argument and calls the listener. The listener
 * and the recorded calls live in one static State that a reset hook clears, so setListener must be
 * called again after a reset.
 */
#include "engine/sdk/quick_sdk.h"

#include <mutex>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/sdk/stand_in_calls.h"

namespace engine::sdk {
namespace {

struct State {
  Handle<Behaviour> listener;
  detail::StandInCalls<QuickCall> calls;
  bool hooked = false;
};

// hooked is set before the hook is added and is not cleared by it, so a reset doesn't add a second
// hook.
State& S() {
  static State s;
  if (!s.hooked) {
    s.hooked = true;
    Application::AddResetHook([] {
      State& st = S();
      st.listener = Handle<Behaviour>();
      st.calls.Clear();
    });
  }
  return s;
}

// Answers null both when the "quick" section is not an object and when the name is absent, so
// callers need a single type check.
nlohmann::json Section(const char* name) {
  nlohmann::json q = Device::ProfileSection("quick");
  if (!q.is_object()) return nullptr;
  auto it = q.find(name);
  return it == q.end() ? nlohmann::json() : *it;
}

// Fires the call-backs the profile lists for this call.
void Scripted(const std::string& method) {
  nlohmann::json cbs = Section("callbacks");
  if (!cbs.is_object()) return;
  auto list = cbs.find(method);
  if (list == cbs.end()) return;
  if (!list->is_array()) {
    LogWarning("device profile: quick call-backs of " + method + " must be a list");
    return;
  }
  for (const auto& e : *list) {
    // A one-element entry passes null: ["onLogoutSuccess"] needs no argument, while ["onSucceed",
    // "ok"] delivers "ok". A malformed entry is logged and the rest still fire.
    if (e.is_array() && !e.empty() && e.size() <= 2 && e[0].is_string())
      QuickSDK::Fire(e[0].get<std::string>(), e.size() == 2 ? e[1] : nlohmann::json());
    else
      LogWarning("device profile: a quick call-back of " + method + " is not [name] or [name, argument]");
  }
}

// Every public SDK call passes through here, getters included, so a profile can script call-backs
// for "userId" just as for "login".
void Record(const std::string& method, nlohmann::json args = nlohmann::json::array()) {
  S().calls.Add(QuickCall{method, std::move(args)});
  Scripted(method);
}

// The queued answer, else the profile's (one per call, then the last), else null.
nlohmann::json Answer(const std::string& method) {
  return S().calls.Answer(method, [] { return Section("answers"); });
}

// No answer gives an empty string silently; an answer of another type gives the same but with a
// warning.
std::string TextAnswer(const std::string& method) {
  Record(method);
  nlohmann::json a = Answer(method);
  if (a.is_string()) return a.get<std::string>();
  if (!a.is_null()) LogWarning("device profile: quick answer of " + method + " is not a text");
  return "";
}

// A missing key, a value that is not a string and a non-object all read as empty, so the
// converters below accept any JSON.
std::string Str(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return "";
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

std::string Text(const nlohmann::json& j) { return j.is_string() ? j.get<std::string>() : ""; }

// Never null: a call-back fired without an argument hands the listener a user whose three fields
// are empty.
std::shared_ptr<QuickUserInfo> User(const nlohmann::json& j) {
  auto u = std::make_shared<QuickUserInfo>();
  u->uid = Str(j, "uid");
  u->userName = Str(j, "userName");
  u->token = Str(j, "token");
  return u;
}

std::shared_ptr<QuickErrorMsg> Error(const nlohmann::json& j) {
  auto e = std::make_shared<QuickErrorMsg>();
  // Takes the message in either form: "no network" and {"errMsg": "no network"} give the same
  // result.
  e->errMsg = j.is_string() ? j.get<std::string>() : Str(j, "errMsg");
  return e;
}

std::shared_ptr<QuickPayResult> PayResult(const nlohmann::json& j) {
  auto r = std::make_shared<QuickPayResult>();
  r->orderId = Str(j, "orderId");
  r->cpOrderId = Str(j, "cpOrderId");
  r->extraParam = Str(j, "extraParam");
  return r;
}

using L = QuickSDKListener;
using Call = void (*)(L&, const nlohmann::json&);
// The one list of call-back names. Deliver and CallbackNames both read it, so a new listener
// method can't be fired until it has an entry here. Names are compared exactly, which makes
// spellings such as onCallbackFaild part of what profiles must use.
const std::vector<std::pair<std::string, Call>>& Table() {
  static const std::vector<std::pair<std::string, Call>> t = {
      {"onInitSuccess", [](L& l, const nlohmann::json&) { l.onInitSuccess(); }},
      {"onInitFailed", [](L& l, const nlohmann::json& a) { l.onInitFailed(Error(a)); }},
      {"onLoginSuccess", [](L& l, const nlohmann::json& a) { l.onLoginSuccess(User(a)); }},
      {"onSwitchAccountSuccess", [](L& l, const nlohmann::json& a) { l.onSwitchAccountSuccess(User(a)); }},
      {"onLoginFailed", [](L& l, const nlohmann::json& a) { l.onLoginFailed(Error(a)); }},
      {"onLogoutSuccess", [](L& l, const nlohmann::json&) { l.onLogoutSuccess(); }},
      {"onSucceed", [](L& l, const nlohmann::json& a) { l.onSucceed(Text(a)); }},
      {"onFailed", [](L& l, const nlohmann::json& a) { l.onFailed(Text(a)); }},
      {"onPaySuccess", [](L& l, const nlohmann::json& a) { l.onPaySuccess(PayResult(a)); }},
      {"onPayFailed", [](L& l, const nlohmann::json& a) { l.onPayFailed(PayResult(a)); }},
      {"onPayCancel", [](L& l, const nlohmann::json& a) { l.onPayCancel(PayResult(a)); }},
      {"onExitSuccess", [](L& l, const nlohmann::json&) { l.onExitSuccess(); }},
      {"onPrivaceAgree", [](L& l, const nlohmann::json&) { l.onPrivaceAgree(); }},
      {"onPrivaceRefuse", [](L& l, const nlohmann::json&) { l.onPrivaceRefuse(); }},
      {"onCallbackSuccess", [](L& l, const nlohmann::json& a) { l.onCallbackSuccess(Text(a)); }},
      {"onCallbackFaild", [](L& l, const nlohmann::json& a) { l.onCallbackFaild(Text(a)); }},
  };
  return t;
}

}  // namespace

nlohmann::json ToJson(const QuickGameRoleInfo& r) {
  return {{"serverID", r.serverID},
          {"serverName", r.serverName},
          {"gameRoleName", r.gameRoleName},
          {"gameRoleID", r.gameRoleID},
          {"gameUserBalance", r.gameUserBalance},
          {"vipLevel", r.vipLevel},
          {"gameUserLevel", r.gameUserLevel},
          {"partyName", r.partyName},
          {"roleCreateTime", r.roleCreateTime}};
}

nlohmann::json ToJson(const QuickOrderInfo& o) {
  return {{"goodsID", o.goodsID},
          {"goodsName", o.goodsName},
          {"goodsDesc", o.goodsDesc},
          {"quantifier", o.quantifier},
          {"cpOrderID", o.cpOrderID},
          {"callbackUrl", o.callbackUrl},
          {"extrasParams", o.extrasParams},
          {"price", o.price},
          {"amount", o.amount},
          {"count", o.count}};
}

void QuickSDK::setListener(QuickSDKListener* listener) {
  // Stored before Record, because the profile may script call-backs for setListener itself and
  // these need the new listener.
  S().listener = Handle<Behaviour>(listener);
  Record("setListener");
}
void QuickSDK::init() { Record("init"); }
void QuickSDK::showPrivace() { Record("showPrivace"); }
void QuickSDK::login() { Record("login"); }
void QuickSDK::logout() { Record("logout"); }
void QuickSDK::exit() { Record("exit"); }
void QuickSDK::exitGame() {
  // Recorded before quitting, so the call is on the list when the application begins to stop.
  // exit, by contrast, only records and leaves the application running.
  Record("exitGame");
  Application::Get().Quit();
}
void QuickSDK::createRole(const QuickGameRoleInfo& role) { Record("createRole", {ToJson(role)}); }
void QuickSDK::enterGame(const QuickGameRoleInfo& role) { Record("enterGame", {ToJson(role)}); }
void QuickSDK::updateRole(const QuickGameRoleInfo& role) { Record("updateRole", {ToJson(role)}); }
void QuickSDK::pay(const QuickOrderInfo& order, const QuickGameRoleInfo& role) {
  // The arguments form an array of two: the order first, then the role.
  Record("pay", {ToJson(order), ToJson(role)});
}

int QuickSDK::channelType() {
  Record("channelType");
  nlohmann::json a = Answer("channelType");
  // Compared as 64 bits before narrowing: 3000000000 is refused with a warning and gives 0, where
  // a direct conversion would wrap. A fractional number or a numeric text is refused too.
  if (a.is_number_integer() && a.get<int64_t>() >= INT32_MIN && a.get<int64_t>() <= INT32_MAX)
    return a.get<int>();
  if (!a.is_null()) LogWarning("device profile: quick answer of channelType is not an int");
  return 0;
}
std::string QuickSDK::userId() { return TextAnswer("userId"); }
std::string QuickSDK::sdkVersion() { return TextAnswer("sdkVersion"); }
std::string QuickSDK::parentChannelType() { return TextAnswer("parentChannelType"); }
std::string QuickSDK::channelVersion() { return TextAnswer("channelVersion"); }
std::string QuickSDK::channelName() { return TextAnswer("channelName"); }

const std::vector<QuickCall>& QuickSDK::Calls() { return S().calls.All(); }

int QuickSDK::CallCount(const std::string& method) { return S().calls.Count(method); }

void QuickSDK::QueueAnswer(const std::string& method, nlohmann::json answer) {
  S().calls.Queue(method, std::move(answer));
}

void QuickSDK::Fire(std::string callback, nlohmann::json arg) {
  // Both values are moved into the closure, since it runs after the caller's own copies may be
  // gone.
  PostToMainThread([callback = std::move(callback), arg = std::move(arg)] { Deliver(callback, arg); });
}

bool QuickSDK::Deliver(const std::string& callback, const nlohmann::json& arg) {
  for (const auto& [name, call] : Table()) {
    if (name != callback) continue;
    // The handle holds a plain Behaviour, so the listener interface is recovered by a cast. A
    // destroyed or unset listener gives null here, and the call-back is dropped with a warning.
    auto* l = dynamic_cast<QuickSDKListener*>(S().listener.Get());
    if (!l) {
      LogWarning("channel SDK call-back without a listener: " + callback);
      return false;
    }
    // Argument conversion happens inside call, so an exception from it is logged as well. The
    // answer is still true, as the call-back did reach a listener.
    try {
      call(*l, arg);
    } catch (const std::exception& e) {
      LogError("channel SDK call-back " + callback + " failed: " + e.what());
    }
    return true;
  }
  LogWarning("channel SDK: no call-back named " + callback);
  return false;
}

const std::vector<std::string>& QuickSDK::CallbackNames() {
  // Built once from the table and in its order, so the names can't drift from what Deliver
  // accepts.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& e : Table()) n.push_back(e.first);
    return n;
  }();
  return names;
}

}  // namespace engine::sdk
