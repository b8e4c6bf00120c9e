// Device layer: the running platform, device identity, the Android
// activity's methods called by name, and runtime permissions. Answers come
// from a device profile (JSON) that tests and the runner choose; by default
// the platform is Android and every activity call answers "".
//
// Profile:
//   {"platform": "Android" | "IPhonePlayer" | "WindowsPlayer" | "WindowsEditor" | <other name>,
//    "deviceModel": "...", "deviceUniqueIdentifier": "...",
//    "activity": {"getWifiMacAddress": "02:00:00:00:00:00", "getIMEI": null, ...},
//    "permissions": {"android.permission.READ_PHONE_STATE":
//                    "granted" | "denied" | "deniedForever" | "grantOnRequest" |
//                    "denyOnRequest" | "denyForeverOnRequest"}}
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, WindowsEditor, Other };

/// One argument of an activity call.
using JavaArg = std::variant<std::string, bool, int>;

struct ActivityCall {
  std::string method;
  std::vector<JavaArg> args;
};

class Device {
 public:
  static RuntimePlatform platform();
  /// Name of the running platform as the engine reports it ("Android", ...).
  static std::string platformName();
  static std::string deviceModel();
  static std::string deviceUniqueIdentifier();

  /// Loads a profile file; answers "" or an error text.
  static std::string LoadProfile(const std::string& path);
  /// Sets the profile from JSON text; answers "" or an error text.
  static std::string SetProfileJson(const std::string& json);
  /// Back to the default profile.
  static void ResetProfile();

  /// Calls a method of the Android activity; none when it answers null.
  /// Methods the profile does not list answer "" (also off Android, so
  /// callers get a string on every platform).
  static std::optional<std::string> CallActivity(const std::string& method, const std::vector<JavaArg>& args);
  /// Calls made so far (tests).
  static const std::vector<ActivityCall>& ActivityCalls();
  /// Replaces an activity method's answer at run time (tests).
  static void SetActivityAnswer(const std::string& method, std::optional<std::string> answer);
};

struct PermissionCallbacks {
  std::function<void(const std::string&)> PermissionGranted;
  std::function<void(const std::string&)> PermissionDenied;
  std::function<void(const std::string&)> PermissionDeniedAndDontAskAgain;
};

class Permission {
 public:
  static bool HasUserAuthorizedPermission(const std::string& name);
  /// Asks for one permission; the answer arrives on the main thread at the
  /// next frame through one of the call-backs.
  static void RequestUserPermission(const std::string& name, PermissionCallbacks callbacks);
  /// Permissions asked for so far (tests).
  static const std::vector<std::string>& Requested();
};

}  // namespace engine
