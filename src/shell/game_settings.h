// The settings asset and the process-wide values read at start-up.
//
// The settings file is JSON:
//   {"GameSettings": {<field>: <value>, ...},   // missing fields take defaults
//    "GameConst": {"r5vVisibleUrl": "..."},      // deployment data
//    "build": {...}}                             // BuildConfig: never script-visible
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/font.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"

namespace engine {
class ResourcePackage;  // the asset-package layer's content package
}

enum class DevicePlatform : int { Auto = 0, Android = 1, IOS = 2, Windows = 3, WindowsEditor = 4 };
enum class SDKType : int { None = 0, TapTap = 1, Zorv = 2, Quick = 3 };
enum class FPSLevel : int { Low = 30, Middle = 60, High = 90, VeryHigh = 120, Ultimate = 144 };
enum class ZorvBiUrlType : int { Dev = 0, QA = 1, Official = 2 };

/// A settings file that cannot be used.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GameSettings : public engine::RefObject {
 public:
  // Text fields hold a string or none, as the script may set either.
  std::optional<std::string> Ver = "9.9.9";
  engine::Vector2Int DesignResolution{750, 1650};
  int AssetPlayMode = 0;
  std::optional<std::string> HostServerURL = "/hotfix/qmvtor/tavrin/rc2/";
  std::optional<std::string> AssetRootPath = "Assets/Res";
  int R5VUpdateStaticVersionRequestTimeout = 5;
  bool R5VHidden = false;
  std::optional<std::string> WebGLServerURL = "";
  bool IsDev = true;
  bool ForceUseDefaultLoginMode = false;
  bool UseDevJS = false;
  std::optional<std::string> DevJSPath = "D:/Tavrin/TsProj/output";
  int ScriptDebugPort = 46000;
  bool WaitForDebugger = false;
  bool ReporterEnabled = false;
  bool ClearPlayerPrefsOnInit = false;
  bool IsAudit = false;
  bool GuideEnabled = false;
  bool AutoFightForce = false;
  std::optional<std::string> LanguageCode;  // none unless the asset sets it
  std::vector<engine::Font> fonts;
  DevicePlatform devicePlatform = DevicePlatform::Auto;
  bool RequestAndroidPermissionEnabled = false;
  SDKType SdkType = SDKType::None;
  std::optional<std::string> TapTapClientID = "";
  std::optional<std::string> TapTapClientToken = "";
  std::optional<std::string> TapTapAppID = "530962";
  ZorvBiUrlType ZorvBiUrlType_ = ZorvBiUrlType::Dev;  // script name "ZorvBiUrlType"
  bool RandomIntInsteadDeviceID = false;

  /// The settings asset, set by the first-scene start-up.
  static std::shared_ptr<GameSettings> Inst;
  static bool DEV;

  int DevicePlatform_Int() const { return static_cast<int>(devicePlatform); }
  int SDKType_Int() const { return static_cast<int>(SdkType); }
  int ZorvBiUrlType_Int() const { return static_cast<int>(ZorvBiUrlType_); }
  /// The platform the process runs on; logs an error for an unknown one.
  static DevicePlatform ActualDevicePlatform();
  static int ActualDevicePlatform_Int() { return static_cast<int>(ActualDevicePlatform()); }
  void AssignToStatic() { DEV = IsDev; }
  void OnVerChanged(const std::string& ver) { (void)ver; }

  /// Reads the "GameSettings" section; throws SettingsError.
  static std::shared_ptr<GameSettings> FromJson(const nlohmann::json& section);
  std::string ToString() const override { return "GameSettings"; }
};

/// Values of the build that the script must not read (shared protocol
/// constants, signing keys, limits): the "build" section of the settings file.
class BuildConfig {
 public:
  static const nlohmann::json& Section();
  static void SetSection(nlohmann::json section);
  static int64_t GetInt(const std::string& key, int64_t def);
  static double GetDouble(const std::string& key, double def);
  static bool GetBool(const std::string& key, bool def);
  static std::string GetString(const std::string& key, const std::string& def);
};

class GlobalVar {
 public:
  static int FPS;
  static std::shared_ptr<engine::ResourcePackage> MainAssetsPackage;
  static std::optional<std::string> R5VStaticVer;
  static std::optional<std::string> DeviceModel;
  static std::optional<std::string> DeviceUniqueID;
  static std::optional<std::string> MacAddress;
  static std::optional<std::string> IMEI;
  /// The platform SDK manager, or whatever the script stored (any script
  /// value or native object); none at load.
  static engine::Object SDKMgr;
  static int64_t ClientBootTimestamp;
  /// Read by socket threads: atomic.
  static std::atomic<bool> FakeDisconnect;
  static engine::Vector2 FGUIScale;
};

class GameConst {
 public:
  static FPSLevel FPSLevel_;  // script name "FPSLevel"
  static std::optional<std::string> r5vVisibleUrl;
};

/// Loads a settings file: publishes nothing, answers the asset; also sets
/// GameConst and BuildConfig from their sections. Throws SettingsError.
std::shared_ptr<GameSettings> LoadSettingsFile(const std::string& path);

/// Resets every static of this file to its value at load (tests).
void ResetGlobalState();
