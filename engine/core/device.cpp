#include "engine/core/device.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/dispatcher.h"
#include "engine/core/json_nesting.h"

namespace engine {
namespace {

struct Profile {
  std::string platform = "Android";
  std::string model = "Headless Device";
  std::string unique_id = "00000000-0000-0000-0000-000000000000";
  std::map<std::string, std::optional<std::string>> activity;
  std::map<std::string, std::string> permissions;
  std::vector<ActivityCall> calls;
  std::vector<std::string> requested;
  bool hooked = false;
};

Profile& P() {
  static Profile p;
  if (!p.hooked) {
    p.hooked = true;
    Application::AddResetHook([] { Device::ResetProfile(); });
  }
  return p;
}

}  // namespace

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
  if (std::string error = engine::JsonNestingError(text); !error.empty()) return "device profile: " + error;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "device profile is not a JSON object";
  Profile fresh;
  fresh.hooked = true;
  try {
    fresh.platform = j.value("platform", fresh.platform);
    fresh.model = j.value("deviceModel", fresh.model);
    fresh.unique_id = j.value("deviceUniqueIdentifier", fresh.unique_id);
    if (auto it = j.find("activity"); it != j.end() && it->is_object())
      for (auto& [k, v] : it->items()) {
        if (v.is_null())
          fresh.activity[k] = std::nullopt;
        else
          fresh.activity[k] = v.get<std::string>();
      }
    if (auto it = j.find("permissions"); it != j.end() && it->is_object())
      for (auto& [k, v] : it->items()) fresh.permissions[k] = v.get<std::string>();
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

std::optional<std::string> Device::CallActivity(const std::string& method, const std::vector<JavaArg>& args) {
  Profile& p = P();
  p.calls.push_back(ActivityCall{method, args});
  auto it = p.activity.find(method);
  if (it == p.activity.end()) return std::string();
  return it->second;
}

const std::vector<ActivityCall>& Device::ActivityCalls() { return P().calls; }

void Device::SetActivityAnswer(const std::string& method, std::optional<std::string> answer) {
  P().activity[method] = std::move(answer);
}

bool Permission::HasUserAuthorizedPermission(const std::string& name) {
  auto& perms = P().permissions;
  auto it = perms.find(name);
  return it != perms.end() && it->second == "granted";
}

void Permission::RequestUserPermission(const std::string& name, PermissionCallbacks cb) {
  Profile& p = P();
  p.requested.push_back(name);
  std::string state = p.permissions.count(name) ? p.permissions[name] : "grantOnRequest";
  std::string outcome;
  if (state == "granted" || state == "grantOnRequest") {
    outcome = "granted";
  } else if (state == "deniedForever" || state == "denyForeverOnRequest") {
    outcome = "deniedForever";
  } else {
    outcome = "denied";
  }
  if (outcome == "granted") p.permissions[name] = "granted";
  PostToMainThread([name, outcome, cb = std::move(cb)] {
    if (outcome == "granted" && cb.PermissionGranted) cb.PermissionGranted(name);
    if (outcome == "denied" && cb.PermissionDenied) cb.PermissionDenied(name);
    if (outcome == "deniedForever" && cb.PermissionDeniedAndDontAskAgain)
      cb.PermissionDeniedAndDontAskAgain(name);
  });
}

const std::vector<std::string>& Permission::Requested() { return P().requested; }

}  // namespace engine
