// Bridges to the platform side: the Android activity's methods called by
// name (through the engine's device layer), and the iOS and macOS
// counterparts, which do nothing in this build.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/device.h"
#include "engine/core/scene.h"

/// A Java object reached by method name. Every call throws
/// engine::ActivityCallError when the method raises or answers another type.
class AndroidJavaObject {
 public:
  /// Calls a method answering a string (none for null).
  std::optional<std::string> CallString(const std::string& method,
                                        const std::vector<engine::JavaArg>& args = {});
  /// Calls a method without a result.
  void Call(const std::string& method, const std::vector<engine::JavaArg>& args = {});
  /// Calls a method answering a boolean (false by default).
  bool CallBool(const std::string& method, const std::vector<engine::JavaArg>& args = {});
  /// Calls a method answering a 32-bit int (0 by default).
  int CallInt(const std::string& method, const std::vector<engine::JavaArg>& args = {});
};

/// A Java class; only its static "currentActivity" is read.
class AndroidJavaClass {
 public:
  explicit AndroidJavaClass(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  std::shared_ptr<AndroidJavaObject> GetStaticObject(const std::string& field);

 private:
  std::string name_;
};

class AndroidUtils {
 public:
  /// The player activity class, made on first read.
  static std::shared_ptr<AndroidJavaClass> JavaClass();
  /// The current activity, read once from "currentActivity" and kept.
  static std::shared_ptr<AndroidJavaObject> JavaObject();

  static std::optional<std::string> GetWifiMacAddress();
  static std::optional<std::string> GetMacAddress();
  static std::optional<std::string> GetIMEI();
  /// The URL is handed to the activity as an argument, never to a shell.
  static void OpenWeb(const std::string& url, bool inApp);

  /// Forgets the cached class and activity (engine::ResetSingletons runs it).
  static void ResetInst();
};

class IOSUtils : public engine::Behaviour {
 public:
  /// Made on first read on a kept object "[IOSUtils]".
  static IOSUtils* Inst();
  void OpenWeb(const std::string& url, bool inApp) { (void)url, (void)inApp; }
  std::string TypeName() const override { return "IOSUtils"; }

 private:
  static engine::Handle<IOSUtils> inst_;
};

class MacUtils {};
