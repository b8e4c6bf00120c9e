#include "src/shell/game_settings.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <type_traits>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/json_nesting.h"

std::shared_ptr<GameSettings> GameSettings::Inst;
bool GameSettings::DEV = false;

int GlobalVar::FPS = 0;
std::shared_ptr<engine::ResourcePackage> GlobalVar::MainAssetsPackage;
std::optional<std::string> GlobalVar::R5VStaticVer;
std::optional<std::string> GlobalVar::DeviceModel;
std::optional<std::string> GlobalVar::DeviceUniqueID;
std::optional<std::string> GlobalVar::MacAddress = "";
std::optional<std::string> GlobalVar::IMEI = "";
engine::Object GlobalVar::SDKMgr;
int64_t GlobalVar::ClientBootTimestamp = 0;
std::atomic<bool> GlobalVar::FakeDisconnect{false};
engine::Vector2 GlobalVar::FGUIScale{0, 0};

FPSLevel GameConst::FPSLevel_ = FPSLevel::Middle;
namespace {
constexpr const char* kR5vVisiblePath = "/mivesk/api.client/hotLoad";
}
std::optional<std::string> GameConst::r5vVisibleUrl = kR5vVisiblePath;

namespace {

nlohmann::json& BuildSection() {
  static nlohmann::json j = nlohmann::json::object();
  return j;
}

// An int field takes only a JSON integer within range: the library would
// otherwise cast a float such as 1e300 to int, which is undefined.
int ToInt(const nlohmann::json& v, const char* key) {
  if (!v.is_number_integer())
    throw SettingsError(std::string("settings field ") + key + " has the wrong type");
  bool fits = v.is_number_unsigned()
                  ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                  : v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                        v.get<int64_t>() <= std::numeric_limits<int>::max();
  if (!fits) throw SettingsError(std::string("settings field ") + key + " is out of range");
  return static_cast<int>(v.get<int64_t>());
}

template <class T>
void Read(const nlohmann::json& s, const char* key, T& out) {
  auto it = s.find(key);
  if (it == s.end() || it->is_null()) return;
  if constexpr (std::is_same_v<T, int>) {
    out = ToInt(*it, key);
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    if (!it->is_string()) throw SettingsError(std::string("settings field ") + key + " has the wrong type");
    out = it->get<std::string>();
  } else {
    try {
      out = it->get<T>();
    } catch (const nlohmann::json::exception&) {
      throw SettingsError(std::string("settings field ") + key + " has the wrong type");
    }
  }
}

template <class E>
void ReadEnum(const nlohmann::json& s, const char* key, E& out, std::initializer_list<int> allowed) {
  int v = static_cast<int>(out);
  Read(s, key, v);
  for (int a : allowed)
    if (a == v) {
      out = static_cast<E>(v);
      return;
    }
  throw SettingsError(std::string("settings field ") + key + " has no member " + std::to_string(v));
}

}  // namespace

DevicePlatform GameSettings::ActualDevicePlatform() {
  switch (engine::Device::platform()) {
    case engine::RuntimePlatform::WindowsPlayer:
      return DevicePlatform::Windows;
    case engine::RuntimePlatform::WindowsEditor:
      return DevicePlatform::WindowsEditor;
    case engine::RuntimePlatform::IPhonePlayer:
      return DevicePlatform::IOS;
    case engine::RuntimePlatform::Android:
      return DevicePlatform::Android;
    case engine::RuntimePlatform::Other:
      break;
  }
  engine::LogError("ActualDevicePlatform unrecognized platform: " + engine::Device::platformName());
  return DevicePlatform::Auto;
}

std::shared_ptr<GameSettings> GameSettings::FromJson(const nlohmann::json& s) {
  if (!s.is_object()) throw SettingsError("settings: \"GameSettings\" must be an object");
  auto g = std::make_shared<GameSettings>();
  Read(s, "Ver", g->Ver);
  if (auto it = s.find("DesignResolution"); it != s.end()) {
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer())
      throw SettingsError("settings field DesignResolution must be two integers");
    g->DesignResolution = {ToInt((*it)[0], "DesignResolution"), ToInt((*it)[1], "DesignResolution")};
  }
  Read(s, "AssetPlayMode", g->AssetPlayMode);
  if (g->AssetPlayMode < 0 || g->AssetPlayMode > 3)
    throw SettingsError("settings field AssetPlayMode must be 0 to 3");
  Read(s, "HostServerURL", g->HostServerURL);
  Read(s, "AssetRootPath", g->AssetRootPath);
  Read(s, "R5VUpdateStaticVersionRequestTimeout", g->R5VUpdateStaticVersionRequestTimeout);
  Read(s, "R5VHidden", g->R5VHidden);
  Read(s, "WebGLServerURL", g->WebGLServerURL);
  Read(s, "IsDev", g->IsDev);
  Read(s, "ForceUseDefaultLoginMode", g->ForceUseDefaultLoginMode);
  Read(s, "UseDevJS", g->UseDevJS);
  Read(s, "DevJSPath", g->DevJSPath);
  Read(s, "ScriptDebugPort", g->ScriptDebugPort);
  Read(s, "WaitForDebugger", g->WaitForDebugger);
  Read(s, "ReporterEnabled", g->ReporterEnabled);
  Read(s, "ClearPlayerPrefsOnInit", g->ClearPlayerPrefsOnInit);
  Read(s, "IsAudit", g->IsAudit);
  Read(s, "GuideEnabled", g->GuideEnabled);
  Read(s, "AutoFightForce", g->AutoFightForce);
  Read(s, "LanguageCode", g->LanguageCode);
  std::vector<std::string> fonts;
  Read(s, "fonts", fonts);
  for (auto& f : fonts) g->fonts.push_back(engine::Font{f});
  if (g->fonts.empty()) throw SettingsError("settings: \"fonts\" must list at least one font");
  ReadEnum(s, "devicePlatform", g->devicePlatform, {0, 1, 2, 3, 4});
  Read(s, "RequestAndroidPermissionEnabled", g->RequestAndroidPermissionEnabled);
  // Any other value means "no manager".
  int sdk = static_cast<int>(g->SdkType);
  Read(s, "SdkType", sdk);
  g->SdkType = static_cast<SDKType>(sdk);
  Read(s, "TapTapClientID", g->TapTapClientID);
  Read(s, "TapTapClientToken", g->TapTapClientToken);
  Read(s, "TapTapAppID", g->TapTapAppID);
  ReadEnum(s, "ZorvBiUrlType", g->ZorvBiUrlType_, {0, 1, 2});
  Read(s, "RandomIntInsteadDeviceID", g->RandomIntInsteadDeviceID);
  return g;
}

const nlohmann::json& BuildConfig::Section() { return BuildSection(); }
void BuildConfig::SetSection(nlohmann::json section) {
  BuildSection() = section.is_object() ? std::move(section) : nlohmann::json::object();
}

int64_t BuildConfig::GetInt(const std::string& key, int64_t def) {
  auto it = BuildSection().find(key);
  return it != BuildSection().end() && it->is_number_integer() ? it->get<int64_t>() : def;
}
double BuildConfig::GetDouble(const std::string& key, double def) {
  auto it = BuildSection().find(key);
  return it != BuildSection().end() && it->is_number() ? it->get<double>() : def;
}
bool BuildConfig::GetBool(const std::string& key, bool def) {
  auto it = BuildSection().find(key);
  return it != BuildSection().end() && it->is_boolean() ? it->get<bool>() : def;
}
std::string BuildConfig::GetString(const std::string& key, const std::string& def) {
  auto it = BuildSection().find(key);
  return it != BuildSection().end() && it->is_string() ? it->get<std::string>() : def;
}

std::shared_ptr<GameSettings> LoadSettingsFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SettingsError("cannot read settings file " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  if (std::string error = engine::JsonNestingError(ss.str()); !error.empty())
    throw SettingsError("settings file " + path + ": " + error);
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object())
    throw SettingsError("settings file " + path + " is not a JSON object");
  auto g = GameSettings::FromJson(j.value("GameSettings", nlohmann::json::object()));
  if (auto it = j.find("GameConst"); it != j.end() && it->is_object())
    Read(*it, "r5vVisibleUrl", GameConst::r5vVisibleUrl);
  BuildConfig::SetSection(j.value("build", nlohmann::json::object()));
  return g;
}

void ResetGlobalState() {
  GameSettings::Inst.reset();
  GameSettings::DEV = false;
  GlobalVar::FPS = 0;
  GlobalVar::MainAssetsPackage.reset();
  GlobalVar::R5VStaticVer.reset();
  GlobalVar::DeviceModel.reset();
  GlobalVar::DeviceUniqueID.reset();
  GlobalVar::MacAddress = "";
  GlobalVar::IMEI = "";
  GlobalVar::SDKMgr = engine::Object();
  GlobalVar::ClientBootTimestamp = 0;
  GlobalVar::FakeDisconnect = false;
  GlobalVar::FGUIScale = {0, 0};
  GameConst::FPSLevel_ = FPSLevel::Middle;
  GameConst::r5vVisibleUrl = kR5vVisiblePath;
}

namespace {
const bool kResetHooked = [] {
  engine::Application::AddResetHook([] { ResetGlobalState(); });
  return true;
}();
}  // namespace
