// Device layer: the running platform, device identity, the Android
// activity's methods called by name, and runtime permissions. Answers come
// from a device profile (JSON) that tests and the runner choose; by default
// the platform is Android and every activity call answers its type's
// default ("" for a text, 0, false).
//
// Profile:
//   {"platform": "Android" | "IPhonePlayer" | "WindowsPlayer" | "WindowsEditor" | <other name>,
//    "deviceModel": "...", "deviceUniqueIdentifier": "...",
//    "activity": {"getWifiMacAddress": "02:00:00:00:00:00", "getIMEI": null,
//                 "getChannelID": 7, "isLogged": true,
//                 "pay": {"raise": "no such method"},      // the call raises
//                 "getCommonInfo": ["{}", "", null]},      // one answer per call, then the default
//    "permissions": {"android.permission.READ_PHONE_STATE":
//                    "granted" | "denied" | "deniedForever" | "grantOnRequest" |
//                    "denyOnRequest" | "denyForeverOnRequest" |
//                    ["denied", "granted"]},   // outcome of each request, the last repeating
//    "screen": [1080, 1920],                    // the screen size in pixels
//    <other sections>: kept for the layers that read them (engine/sdk: "sdk")}
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, WindowsEditor, Other };

/// A null argument (a Java null).
struct JavaNull {
  friend bool operator==(JavaNull, JavaNull) { return true; }
};

/// One argument of an activity call, with its Java type.
using JavaArg = std::variant<std::string, bool, int, float, int64_t, std::vector<int>,
                             std::vector<std::string>, JavaNull>;

/// Text of an argument for tests and diagnostics ("1.5f", "7L", "[1,2]", "null").
std::string JavaArgText(const JavaArg& a);

/// What an activity method answers.
struct JavaAnswer {
  enum class Kind { Default, Null, Bool, Int, String, Raise };
  Kind kind = Kind::Default;
  bool b = false;
  int i = 0;
  std::string s;  // the text, or the raised error's message

  static JavaAnswer Null() { return {Kind::Null, false, 0, {}}; }
  static JavaAnswer Bool(bool v) { return {Kind::Bool, v, 0, {}}; }
  static JavaAnswer Int(int v) { return {Kind::Int, false, v, {}}; }
  static JavaAnswer String(std::string v) { return {Kind::String, false, 0, std::move(v)}; }
  static JavaAnswer Raise(std::string message) { return {Kind::Raise, false, 0, std::move(message)}; }
};

/// Raised by an activity call that fails (the method raised, or its answer
/// is not of the type the caller asked for).
class ActivityCallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
  /// A top-level section of the profile this layer does not read (null when absent).
  static nlohmann::json ProfileSection(const std::string& name);

  /// Calls a method of the Android activity and answers what it answered
  /// (queued answers first, then the set one, else Default). Records the
  /// call and tells the observers. Main thread.
  static JavaAnswer Invoke(const std::string& method, const std::vector<JavaArg>& args);
  /// A string call: none when it answers null, "" by default; throws
  /// ActivityCallError when it raises or answers another type.
  static std::optional<std::string> CallActivity(const std::string& method, const std::vector<JavaArg>& args);
  /// Calls made so far (tests).
  static const std::vector<ActivityCall>& ActivityCalls();
  /// Replaces an activity method's answer at run time (tests).
  static void SetActivityAnswer(const std::string& method, std::optional<std::string> answer);
  static void SetActivityAnswer(const std::string& method, JavaAnswer answer);
  /// Adds an answer for the method's next call (after those queued before).
  static void QueueActivityAnswer(const std::string& method, JavaAnswer answer);

  /// Observers of every activity call (after it is recorded); they stay
  /// across profile resets. Answers an id for RemoveCallObserver.
  static int AddCallObserver(std::function<void(const ActivityCall&)> observer);
  static void RemoveCallObserver(int id);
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
