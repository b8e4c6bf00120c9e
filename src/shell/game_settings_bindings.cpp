// Script bindings of GameSettings, GlobalVar and GameConst.
#include "engine/assets/package.h"
#include "engine/js/bindings.h"
#include "src/shell/game_settings.h"

namespace engine::js {
// Fonts travel as plain objects {name}.
template <>
struct Conv<engine::Font> {
  // The mask and Match describe the same set, none plus objects of either kind, so a change to one
  // needs the same change in the other.
  static constexpr int kMask = kNone | kNativeObject | kScriptObject;
  // Any object passes, arrays and functions included, since V8 counts them as objects; whether it
  // has a usable name is settled in From. A bare string does not match, so a font cannot be given
  // by its name alone.
  static bool Match(CallCtx&, v8::Local<v8::Value> v) { return v->IsNullOrUndefined() || v->IsObject(); }
  static engine::Font From(CallCtx& c, v8::Local<v8::Value> v) {
    engine::Font f;
    v8::Local<v8::Value> n;
    // The IsObject test has to come before the cast, because Match also lets null and undefined
    // through. ToLocal fails when the read of the name throws, and IsString stops other types from
    // being converted: {name: 12} yields a default Font, not one called "12".
    if (v->IsObject() && v.As<v8::Object>()->Get(c.Ctx(), Str(c.isolate, "name")).ToLocal(&n) &&
        n->IsString())
      f.name = ToUtf8(c.isolate, n);
    return f;
  }
  static v8::Local<v8::Value> To(CallCtx& c, const engine::Font& f) {
    // A new object is built on each call and holds a copy of the name, so a script that edits it
    // does not change the engine::Font it came from.
    auto o = v8::Object::New(c.isolate);
    (void)o->Set(c.Ctx(), Str(c.isolate, "name"), Str(c.isolate, f.name)).IsJust();
    return o;
  }
};
}  // namespace engine::js

// The quoted names are the interface the script relies on: a C++ field can be renamed freely while
// its string stays. BuildConfig has no binding here because its values must stay out of the
// script's reach.
ENGINE_JS_CLASS(GameSettings, "GameSettings") {
  c.Constructor<>();
  c.Property("Ver", &GameSettings::Ver);
  c.Property("DesignResolution", &GameSettings::DesignResolution);
  c.Property("AssetPlayMode", &GameSettings::AssetPlayMode);
  c.Property("HostServerURL", &GameSettings::HostServerURL);
  c.Property("AssetRootPath", &GameSettings::AssetRootPath);
  c.Property("R5VUpdateStaticVersionRequestTimeout", &GameSettings::R5VUpdateStaticVersionRequestTimeout);
  c.Property("R5VHidden", &GameSettings::R5VHidden);
  c.Property("WebGLServerURL", &GameSettings::WebGLServerURL);
  c.Property("IsDev", &GameSettings::IsDev);
  c.Property("ForceUseDefaultLoginMode", &GameSettings::ForceUseDefaultLoginMode);
  c.Property("UseDevJS", &GameSettings::UseDevJS);
  c.Property("DevJSPath", &GameSettings::DevJSPath);
  c.Property("ScriptDebugPort", &GameSettings::ScriptDebugPort);
  c.Property("WaitForDebugger", &GameSettings::WaitForDebugger);
  c.Property("ReporterEnabled", &GameSettings::ReporterEnabled);
  c.Property("ClearPlayerPrefsOnInit", &GameSettings::ClearPlayerPrefsOnInit);
  c.Property("IsAudit", &GameSettings::IsAudit);
  c.Property("GuideEnabled", &GameSettings::GuideEnabled);
  c.Property("AutoFightForce", &GameSettings::AutoFightForce);
  c.Property("LanguageCode", &GameSettings::LanguageCode);
  // Needs the Conv<engine::Font> specialization to be declared above this point, as the list is
  // converted font by font.
  c.Property("fonts", &GameSettings::fonts);
  // The configured choice, which may be Auto; ActualDevicePlatform below answers the platform in
  // use.
  c.Property("devicePlatform", &GameSettings::devicePlatform);
  c.Property("RequestAndroidPermissionEnabled", &GameSettings::RequestAndroidPermissionEnabled);
  c.Property("SdkType", &GameSettings::SdkType);
  c.Property("TapTapClientID", &GameSettings::TapTapClientID);
  c.Property("TapTapClientToken", &GameSettings::TapTapClientToken);
  c.Property("TapTapAppID", &GameSettings::TapTapAppID);
  // The member carries an underscore because a field may not share the name of the enum type it is
  // declared with; the script sees the plain name.
  c.Property("ZorvBiUrlType", &GameSettings::ZorvBiUrlType_);
  c.Property("RandomIntInsteadDeviceID", &GameSettings::RandomIntInsteadDeviceID);
  c.StaticProperty("Inst", &GameSettings::Inst);
  // Writing IsDev on an instance leaves this flag as it was until AssignToStatic copies the value
  // over.
  c.StaticProperty("DEV", &GameSettings::DEV);
  c.Property("DevicePlatform_Int", &GameSettings::DevicePlatform_Int);
  c.Property("SDKType_Int", &GameSettings::SDKType_Int);
  c.Property("ZorvBiUrlType_Int", &GameSettings::ZorvBiUrlType_Int);
  // Instance properties beside DevicePlatform_Int (read as
  // GameSettings.Inst.ActualDevicePlatform); only Inst and DEV are static.
  c.Property("ActualDevicePlatform", [](GameSettings&) { return GameSettings::ActualDevicePlatform(); });
  // The lambda takes an instance only to make this an instance property; the function behind it is
  // static and ignores the instance.
  c.Property("ActualDevicePlatform_Int",
             [](GameSettings&) { return GameSettings::ActualDevicePlatform_Int(); });
  c.Method("AssignToStatic", &GameSettings::AssignToStatic);
}

// Everything in GlobalVar is static, so an object made through the constructor holds no state, and
// script and native code read and write the same values.
ENGINE_JS_CLASS(GlobalVar, "GlobalVar") {
  c.Constructor<>();
  c.StaticProperty("FPS", &GlobalVar::FPS);
  c.StaticProperty(
      "MainAssetsPackage", [] { return engine::Object(GlobalVar::MainAssetsPackage); },
      [](const engine::Object& o) {
        // None is a valid value and empties the slot. That gives up this slot's share only: the
        // package lives on while another owner holds it.
        if (o.IsNone()) {
          GlobalVar::MainAssetsPackage.reset();
        } else if (auto p = o.As<engine::ResourcePackage>()) {
          GlobalVar::MainAssetsPackage = std::move(p);
        } else {
          // Thrown before anything is written, so a refused assignment leaves the earlier package
          // in place.
          throw std::invalid_argument("MainAssetsPackage: not a content package");
        }
      });
  c.StaticProperty("R5VStaticVer", &GlobalVar::R5VStaticVer);
  c.StaticProperty("DeviceModel", &GlobalVar::DeviceModel);
  c.StaticProperty("DeviceUniqueID", &GlobalVar::DeviceUniqueID);
  c.StaticProperty("MacAddress", &GlobalVar::MacAddress);
  c.StaticProperty("IMEI", &GlobalVar::IMEI);
  // The SDK manager's record comes with the platform services; until then
  // the slot holds whatever is stored, and the script sees it generically.
  c.StaticProperty(
      "SDKMgr", [] { return GlobalVar::SDKMgr; }, [](const engine::Object& o) { GlobalVar::SDKMgr = o; });
  c.StaticProperty("ClientBootTimestamp", &GlobalVar::ClientBootTimestamp);
  // An atomic cannot be copied like the plain fields, so it goes through explicit load and store,
  // which keeps script writes visible to the socket threads that read it.
  c.StaticProperty(
      "FakeDisconnect", [] { return GlobalVar::FakeDisconnect.load(); },
      [](bool v) { GlobalVar::FakeDisconnect.store(v); });
  c.StaticProperty("FGUIScale", &GlobalVar::FGUIScale);
}

ENGINE_JS_CLASS(GameConst, "GameConst") {
  c.Constructor<>();
  // The enum's values are the rates themselves (30 to 144), not positions in a list.
  c.StaticProperty("FPSLevel", &GameConst::FPSLevel_);
  c.StaticProperty("r5vVisibleUrl", &GameConst::r5vVisibleUrl);
}
