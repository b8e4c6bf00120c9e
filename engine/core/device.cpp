/*
 * Keeps one process-wide profile, reached through P(), that supplies the platform fields, activity
 * answers and permission states used below. Loading JSON builds a separate Profile and swaps it in
 * only after it has parsed, while a reset swaps in a default one; either way the recorded calls
 * and requests start empty again. Activity calls go through Invoke, which picks the answer, then
 * tells the observers held apart in O(). Permission requests settle their outcome at once but
 * report it through PostToMainThread. The state has no lock.
 */
#include "engine/core/device.h"

#include <deque>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/dispatcher.h"
#include "engine/core/json_nesting.h"
#include "engine/core/screen.h"

namespace engine {
namespace {

struct Profile {
  std::string platform = "Android";
  std::string model = "Headless Device";
  std::string unique_id = "00000000-0000-0000-0000-000000000000";
  // Standing answers, reused by each call once the method's queue is empty.
  std::map<std::string, JavaAnswer> activity;
  // One-shot answers, taken from the front and removed as calls arrive.
  std::map<std::string, std::deque<JavaAnswer>> queued;
  // State word per permission; only "granted" counts as held. Other words matter when a request is
  // made without an outcome list.
  std::map<std::string, std::string> permissions;
  // Outcomes of successive requests; the last one repeats.
  std::map<std::string, std::deque<std::string>> outcomes;
  // Top-level profile keys not consumed here, kept as raw JSON for ProfileSection.
  nlohmann::json sections = nlohmann::json::object();
  std::vector<ActivityCall> calls;
  std::vector<std::string> requested;
  // True once the reset hook is registered. Code that replaces the whole Profile must set it in
  // the new one, or the next P() would register the hook again.
  bool hooked = false;
};

// Kept outside Profile so that replacing the profile leaves the observers in place. Ids only count
// up from 1, so a removed id is not handed out again.
struct Observers {
  int next = 1;
  std::vector<std::pair<int, std::function<void(const ActivityCall&)>>> list;
};
Observers& O() {
  static Observers o;
  return o;
}

// One profile answer: a value, null, {"raise": message}. Integers must fit
// an int; anything else is refused at load.
JavaAnswer AnswerFromJson(const std::string& method, const nlohmann::json& v) {
  if (v.is_null()) return JavaAnswer::Null();
  if (v.is_boolean()) return JavaAnswer::Bool(v.get<bool>());
  if (v.is_string()) return JavaAnswer::String(v.get<std::string>());
  if (v.is_number_integer()) {
    // The unsigned case is compared as uint64_t because a huge value read as int64_t would turn
    // negative and pass: 18446744073709551615 would look like -1. A value such as 2147483648 does
    // not fit and falls through to the throw at the end, as a fraction like 1.5 does.
    bool fits = v.is_number_unsigned()
                    ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                    : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                          v.get<int64_t>() <= std::numeric_limits<int>::max();
    if (fits) return JavaAnswer::Int(static_cast<int>(v.get<int64_t>()));
  }
  if (v.is_object() && v.size() == 1 && v.contains("raise") && v["raise"].is_string())
    return JavaAnswer::Raise(v["raise"].get<std::string>());
  throw std::invalid_argument("activity answer of " + method +
                              " must be null, a bool, a 32-bit integer, a text or {\"raise\": text}");
}

// The hook is registered on first use, and hooked is set beforehand so that a nested P() call does
// not register it twice.
Profile& P() {
  static Profile p;
  if (!p.hooked) {
    p.hooked = true;
    Application::AddResetHook([] { Device::ResetProfile(); });
  }
  return p;
}

}  // namespace

// Names outside the four known ones give Other, while platformName still answers the original
// text.
RuntimePlatform Device::platform() {
  const std::string& n = P().platform;
  if (n == "Android") return RuntimePlatform::Android;
  if (n == "IPhonePlayer") return RuntimePlatform::IPhonePlayer;
  if (n == "WindowsPlayer") return RuntimePlatform::WindowsPlayer;
  if (n == "WindowsEditor") return RuntimePlatform::WindowsEditor;
  return RuntimePlatform::Other;
}

std::string Device::platformName() { return P().platform; }
std::string Device::deviceModel() { return P().model; }
std::string Device::deviceUniqueIdentifier() { return P().unique_id; }

std::string Device::SetProfileJson(const std::string& text) {
  // Nesting is checked before parsing, so text that is too deep never reaches the parser.
  if (std::string error = engine::JsonNestingError(text); !error.empty()) return "device profile: " + error;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "device profile is not a JSON object";
  // Everything is collected here first; an error return leaves the current profile, with its
  // recorded calls, as it was.
  Profile fresh;
  fresh.hooked = true;
  try {
    // value() keeps the default when the key is absent but throws when it holds another type; the
    // catch below turns that into the error text.
    fresh.platform = j.value("platform", fresh.platform);
    fresh.model = j.value("deviceModel", fresh.model);
    fresh.unique_id = j.value("deviceUniqueIdentifier", fresh.unique_id);
    if (auto it = j.find("activity"); it != j.end() && it->is_object())
      for (auto& [k, v] : it->items()) {
        if (v.is_array()) {
          // An array fills only the queue. With ["{}", "", null] three calls take those answers in
          // turn, and a fourth finds no standing answer and gets Default. An empty array adds
          // nothing.
          for (auto& e : v) fresh.queued[k].push_back(AnswerFromJson(k, e));
        } else {
          fresh.activity[k] = AnswerFromJson(k, v);
        }
      }
    if (auto it = j.find("permissions"); it != j.end() && it->is_object())
      for (auto& [k, v] : it->items()) {
        if (!v.is_array()) {
          fresh.permissions[k] = v.get<std::string>();
          continue;
        }
        for (auto& e : v) {
          std::string o = e.get<std::string>();
          if (o != "granted" && o != "denied" && o != "deniedForever")
            throw std::invalid_argument("permission outcome of " + k +
                                        " must be \"granted\", \"denied\" or \"deniedForever\"");
          fresh.outcomes[k].push_back(o);
        }
        // RequestUserPermission calls front() on the list without checking, so an empty one must
        // be refused here.
        if (fresh.outcomes[k].empty())
          throw std::invalid_argument("permission outcomes of " + k + " are empty");
        // With a list the permission starts as not held; it becomes held when a request yields
        // "granted".
        fresh.permissions[k] = "denied";
      }
    std::optional<std::pair<int, int>> screen;
    // Each side must be 1 to 65535. The size waits in the optional, so a bad value leaves Screen
    // untouched, and a profile without this key does not change the size.
    if (auto it = j.find("screen"); it != j.end()) {
      if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
          !(*it)[1].is_number_integer() || (*it)[0].get<int64_t>() <= 0 || (*it)[1].get<int64_t>() <= 0 ||
          (*it)[0].get<int64_t>() > 65535 || (*it)[1].get<int64_t>() > 65535)
        throw std::invalid_argument("\"screen\" must be [width, height] in pixels");
      screen.emplace((*it)[0].get<int>(), (*it)[1].get<int>());
    }
    if (screen) Screen::SetSize(screen->first, screen->second);
    // A new key read by this function must join this exclusion list, or it will also show up as a
    // section.
    for (auto& [k, v] : j.items())
      if (k != "platform" && k != "deviceModel" && k != "deviceUniqueIdentifier" && k != "activity" &&
          k != "permissions" && k != "screen")
        fresh.sections[k] = v;
  } catch (const std::exception& e) {
    return std::string("device profile: ") + e.what();
  }
  P() = std::move(fresh);
  return "";
}

std::string Device::LoadProfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read device profile " + path;
  std::stringstream ss;
  ss << in.rdbuf();
  return SetProfileJson(ss.str());
}

void Device::ResetProfile() {
  Profile fresh;
  fresh.hooked = true;
  P() = std::move(fresh);
}

// Answers a copy, which stays valid after the profile is replaced.
nlohmann::json Device::ProfileSection(const std::string& name) {
  auto& s = P().sections;
  auto it = s.find(name);
  return it == s.end() ? nlohmann::json() : *it;
}

// The answer is fixed before the observers run, so one that sets or queues an answer affects later
// calls, not this one. A queued answer is used up even if an observer throws.
JavaAnswer Device::Invoke(const std::string& method, const std::vector<JavaArg>& args) {
  Profile& p = P();
  p.calls.push_back(ActivityCall{method, args});
  JavaAnswer answer;
  if (auto q = p.queued.find(method); q != p.queued.end() && !q->second.empty()) {
    answer = std::move(q->second.front());
    q->second.pop_front();
  } else if (auto it = p.activity.find(method); it != p.activity.end()) {
    answer = it->second;
  }
  // Copies: an observer may add or remove observers, or call again.
  ActivityCall call{method, args};
  // Since the pass runs over a copy, an observer removed during it is still called this time, and
  // one added waits for the next call.
  auto observers = O().list;
  for (auto& [id, fn] : observers) fn(call);
  return answer;
}

// The call is recorded and observed before its answer is judged, so a call that ends in
// ActivityCallError still appears in ActivityCalls. Bool and Int answers end in the default
// branch.
std::optional<std::string> Device::CallActivity(const std::string& method, const std::vector<JavaArg>& args) {
  JavaAnswer a = Invoke(method, args);
  switch (a.kind) {
    case JavaAnswer::Kind::Default:
      return std::string();
    case JavaAnswer::Kind::Null:
      return std::nullopt;
    case JavaAnswer::Kind::String:
      return a.s;
    case JavaAnswer::Kind::Raise:
      throw ActivityCallError(a.s);
    default:
      throw ActivityCallError(method + " does not answer a string");
  }
}

const std::vector<ActivityCall>& Device::ActivityCalls() { return P().calls; }

// An empty optional becomes a Null answer, which CallActivity reports as nullopt, not as "".
// Answers already queued for the method still come first.
void Device::SetActivityAnswer(const std::string& method, std::optional<std::string> answer) {
  P().activity[method] = answer ? JavaAnswer::String(std::move(*answer)) : JavaAnswer::Null();
}

void Device::SetActivityAnswer(const std::string& method, JavaAnswer answer) {
  P().activity[method] = std::move(answer);
}

void Device::QueueActivityAnswer(const std::string& method, JavaAnswer answer) {
  P().queued[method].push_back(std::move(answer));
}

int Device::AddCallObserver(std::function<void(const ActivityCall&)> observer) {
  Observers& o = O();
  o.list.emplace_back(o.next, std::move(observer));
  return o.next++;
}

void Device::RemoveCallObserver(int id) {
  auto& l = O().list;
  std::erase_if(l, [id](const auto& e) { return e.first == id; });
}

std::string JavaArgText(const JavaArg& a) {
  // One overload per JavaArg alternative, so the exact type picks the suffix: int 7 gives "7",
  // int64_t 7 gives "7L", and float 2 gives "2f".
  struct V {
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const {
      std::ostringstream o;
      o << f << "f";
      return o.str();
    }
    std::string operator()(int64_t i) const { return std::to_string(i) + "L"; }
    std::string operator()(const std::vector<int>& v) const {
      std::string s = "[";
      for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
      return s + "]";
    }
    std::string operator()(const std::vector<std::string>& v) const {
      std::string s = "[";
      for (size_t i = 0; i < v.size(); ++i) s += (i ? ",\"" : "\"") + v[i] + "\"";
      return s + "]";
    }
    std::string operator()(JavaNull) const { return "null"; }
  };
  return std::visit(V{}, a);
}

bool Permission::HasUserAuthorizedPermission(const std::string& name) {
  auto& perms = P().permissions;
  auto it = perms.find(name);
  return it != perms.end() && it->second == "granted";
}

void Permission::RequestUserPermission(const std::string& name, PermissionCallbacks cb) {
  Profile& p = P();
  p.requested.push_back(name);
  // A name the profile doesn't mention is not held, yet is granted when asked for.
  std::string state = p.permissions.count(name) ? p.permissions[name] : "grantOnRequest";
  std::string outcome;
  // A list takes precedence over the state word. Its last entry is never popped: ["denied",
  // "granted"] denies the first request and grants every later one.
  if (auto o = p.outcomes.find(name); o != p.outcomes.end()) {
    outcome = o->second.front();
    if (o->second.size() > 1) o->second.pop_front();
  } else if (state == "granted" || state == "grantOnRequest") {
    outcome = "granted";
  } else if (state == "deniedForever" || state == "denyForeverOnRequest") {
    outcome = "deniedForever";
  } else {
    outcome = "denied";
  }
  // The state changes now, ahead of the posted call-back, so HasUserAuthorizedPermission can
  // answer true before PermissionGranted runs.
  if (outcome == "granted") p.permissions[name] = "granted";
  // The work outlives this call, so name, outcome and call-backs are captured by value. At most
  // one call-back runs; an unset one is skipped.
  PostToMainThread([name, outcome, cb = std::move(cb)] {
    if (outcome == "granted" && cb.PermissionGranted) cb.PermissionGranted(name);
    if (outcome == "denied" && cb.PermissionDenied) cb.PermissionDenied(name);
    if (outcome == "deniedForever" && cb.PermissionDeniedAndDontAskAgain)
      cb.PermissionDeniedAndDontAskAgain(name);
  });
}

const std::vector<std::string>& Permission::Requested() { return P().requested; }

}  // namespace engine
