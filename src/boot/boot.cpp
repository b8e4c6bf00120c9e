/*
 * Starts the client, from the first scene object to the first visible UI view. Awake publishes the
 * settings and starts the SDK; its callback leads to the optional Android permission questions,
 * and then to a one-time initialisation that fixes the device identity, asks a server whether a
 * feature is hidden, and builds the UI. The long steps are coroutines that hold a handle to Boot
 * and look it up again after waiting, since the object may be destroyed meanwhile. Settings and
 * identity are shared with the rest of the program through globals. Afterwards the running Boot
 * passes the frame callbacks on to the updatable manager.
 */
#include "src/boot/boot.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <stdexcept>

#include "engine/assets/streaming_assets.h"
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/screen.h"
#include "engine/ui/ui.h"
#include "src/content/assets/quvin_loader.h"
#include "src/content/update/game_start_binder.h"
#include "src/net/http_utils.h"
#include "src/platform/abstruct_sdk_mgr.h"
#include "src/platform/factory/sdk_mgr_factory.h"
#include "src/platform/zorv/zorv_sdk_mgr.h"
#include "src/shell/android_utils.h"
#include "src/shell/math_utils.h"
#include "src/shell/ui_start_views.h"
#include "src/shell/updatable_mgr.h"
#include "src/utility/common_utility_ts_only.h"

namespace {

const char* Bool(bool b) { return b ? "True" : "False"; }

// The text is more than log output: lowercased, it is also sent as the "os" value of the switch
// request, so changing a name changes that request. A value outside the enum is shown as its
// number.
std::string PlatformName(DevicePlatform p) {
  switch (p) {
    case DevicePlatform::Auto:
      return "Auto";
    case DevicePlatform::Android:
      return "Android";
    case DevicePlatform::IOS:
      return "IOS";
    case DevicePlatform::Windows:
      return "Windows";
    case DevicePlatform::WindowsEditor:
      return "WindowsEditor";
  }
  return std::to_string(static_cast<int>(p));
}

std::string SdkName(SDKType t) {
  switch (t) {
    case SDKType::None:
      return "None";
    case SDKType::TapTap:
      return "TapTap";
    case SDKType::Zorv:
      return "Zorv";
    case SDKType::Quick:
      return "Quick";
  }
  return std::to_string(static_cast<int>(t));
}

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // before the call.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only the characters that would break the JSON text are escaped, so an
// ordinary value goes out byte for byte.
std::string JsonEscaped(const std::string& v) {
  std::string out;
  out.reserve(v.size());
  for (char ch : v) {
    // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters and pass
    // through unchanged.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

// Never returns null: a missing manager or one of another type throws. AskSwitch catches that and
// logs it, while RunInit lets it leave the coroutine.
ZorvSDKMgr* PublisherMgr() {
  auto* mgr = dynamic_cast<ZorvSDKMgr*>(AbstructSDKMgr::Current());
  if (!mgr) throw std::runtime_error("SdkType is Zorv but GlobalVar.SDKMgr holds no ZorvSDKMgr");
  return mgr;
}

}  // namespace

std::vector<std::string> Boot::Permissions(bool randomDeviceId) {
  std::vector<std::string> list = {
      "android.permission.ACCESS_NETWORK_STATE",   "android.permission.INTERNET",
      "android.permission.ACCESS_WIFI_STATE",      "android.permission.READ_EXTERNAL_STORAGE",
      "android.permission.WRITE_EXTERNAL_STORAGE", "android.permission.VIBRATE"};
  // Reading the phone state is only asked for when the identity is not a random number.
  if (!randomDeviceId) list.push_back("android.permission.READ_PHONE_STATE");
  return list;
}

std::string Boot::SwitchBody(const std::string& os, const std::string& channel, const std::string& ver) {
  return "{\"os\": \"" + JsonEscaped(os) + "\", \"channel\": \"" + JsonEscaped(channel) + "\", \"ver\": \"" +
         JsonEscaped(ver) + "\"}";
}

// Accepts one decimal integer with an optional sign and surrounding whitespace, and throws for
// anything else. " +1\n" gives 1, while an empty text, "-" and "1.0" are refused.
int Boot::ParseSwitchAnswer(const std::string& text) {
  const char* ws = " \t\n\r\v\f";
  size_t b = text.find_first_not_of(ws);
  size_t e = text.find_last_not_of(ws);
  std::string t = b == std::string::npos ? "" : text.substr(b, e - b + 1);
  size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  // Catches an empty text or a lone sign, which the digit loop below would let through because it
  // has nothing to check.
  if (i == t.size()) throw std::invalid_argument("the answer \"" + text + "\" is not an integer");
  for (size_t k = i; k < t.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(t[k])))
      throw std::invalid_argument("the answer \"" + text + "\" is not an integer");
  // strtoll reports overflow through errno but never resets it, so an old value has to be cleared
  // first. The limits then refuse numbers that fit 64 bits but not an int, such as 2147483648.
  errno = 0;
  long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
    throw std::invalid_argument("the answer \"" + text + "\" is outside the 32-bit range");
  return static_cast<int>(v);
}

// Takes the scene's references by field name and ignores unknown names. Awake reads these fields,
// so they have to be set before it runs.
void Boot::OnReference(const std::string& field, const engine::SceneReference& ref) {
  if (field == "_gameSettings" && ref.asset) {
    // The pointer form of any_cast gives null for an asset of another type instead of throwing, so
    // the settings then stay as they were.
    if (auto* s = std::any_cast<std::shared_ptr<GameSettings>>(ref.asset)) _gameSettings = *s;
  } else if (field == "_reporterGameObject") {
    _reporterGameObject = ref.object;
  } else if (field == "_firstScreen") {
    _firstScreen = ref.object;
  }
}

void Boot::Awake() {
  engine::LogInfo("===== Boot created: the client starts =====");
  if (Inst()) {
    engine::LogWarning("Boot: another Boot is running; this one does nothing");
    return;
  }
  // From here on the frame callbacks treat this object as the running one; a second Boot has
  // already returned above.
  _inst = this;
  if (!_gameSettings) {
    engine::LogError("Boot: the scene gives no settings asset (_gameSettings); the start stops");
    return;
  }
  // Published before the SDK starts, so that code reached from there finds the settings. It is the
  // same object, not a copy, so later changes in RunInit are visible through it.
  GameSettings::Inst = _gameSettings;
  GameSettings::DEV = _gameSettings->IsDev;
  engine::StreamingAssets::Initialize();
  engine::Application::Get().SetRunInBackground(true);
  // This also erases the stored random id, so RunInit creates a new identity when it uses one.
  if (_gameSettings->ClearPlayerPrefsOnInit) engine::PlayerPrefs::DeleteAll();
  if (auto* reporter = _reporterGameObject.Get()) {
    if (_gameSettings->ReporterEnabled)
      reporter->SetActive(true);
    else
      engine::GameObject::Destroy(reporter);
  } else {
    engine::LogWarning("Boot: the scene gives no log viewer (_reporterGameObject)");
  }
  // The callback may come after this object is destroyed; the handle then yields null and nothing
  // is started. Initialisation waits for this callback because it may need the SDK manager.
  engine::Handle<Boot> self(this);
  SDKMgrFactory::Start(_gameSettings->SDKType_Int(), [self] {
    if (Boot* b = self.Get()) engine::Spawn(b->AwakeAfter());
  });
}

// The coroutines receive a handle by value instead of using this, so their frames hold nothing
// that dangles when Boot is destroyed during a wait.
engine::Task<bool> Boot::AwakeAfter() { return RunAwakeAfter(engine::Handle<Boot>(this)); }
engine::Task<bool> Boot::Init(bool delay) { return RunInit(engine::Handle<Boot>(this), delay); }

// The result only tells whether Boot still existed after the first wait; it is true even if
// initialisation has yet to start.
engine::Task<bool> Boot::RunAwakeAfter(engine::Handle<Boot> self) {
  co_await engine::Frames(10);
  Boot* b = self.Get();
  if (!b) co_return false;
  if (b->_gameSettings->RequestAndroidPermissionEnabled) {
    if (b->CheckAndroidPermissionComplete(false)) {
      co_await b->Init(false);
    } else {
      // Initialisation is not started directly here; the answers to the permission questions lead
      // to it.
      b->CheckAndroidPermissionComplete(true);
    }
  } else {
    co_await b->Init(false);
  }
  co_return true;
}

// With doRequest false this only checks. With true it asks for the first missing permission that
// may still be asked for, or starts initialisation if none is left. It returns true only when
// nothing is missing, so false can also mean that the start has just been triggered.
bool Boot::CheckAndroidPermissionComplete(bool doRequest) {
  std::vector<std::string> missing;
  for (auto& p : Permissions(_gameSettings && _gameSettings->RandomIntInsteadDeviceID))
    if (!engine::Permission::HasUserAuthorizedPermission(p)) missing.push_back(p);
  if (missing.empty() || !doRequest) return missing.empty();
  for (auto& p : missing) {
    // One denied for good would be answered at once with the same denial,
    // for ever: it is not asked again.
    if (deniedForGood_.count(p)) continue;
    // The answers may arrive after Boot is gone, so they hold a handle too.
    engine::Handle<Boot> self(this);
    auto answer = [self](const std::string&) {
      if (Boot* b = self.Get()) b->OnPermissionAnswer();
    };
    auto forGood = [self](const std::string& name) {
      if (Boot* b = self.Get()) {
        // Recorded before the next check, which would otherwise ask for the same permission again.
        b->deniedForGood_.insert(name);
        b->OnPermissionAnswer();
      }
    };
    engine::LogInfo("Boot: asking for " + p);
    engine::Permission::RequestUserPermission(p, {answer, answer, forGood});
    // One question at a time: its answer runs the check again and brings up the next one.
    return false;
  }
  // Reached only when each missing permission is in deniedForGood_.
  for (auto& p : missing)
    engine::LogWarning("Boot: permission " + p + " is denied for good; the start goes on without it");
  StartInit(true);
  return false;
}

// Runs after each answer. A plain denial leaves the permission missing and not recorded, so it is
// asked for again; a grant moves on to the next one or to the start.
void Boot::OnPermissionAnswer() {
  if (CheckAndroidPermissionComplete(false))
    StartInit(true);
  else
    CheckAndroidPermissionComplete(true);
}

void Boot::StartInit(bool delay) { engine::Spawn(Init(delay)); }

engine::Task<bool> Boot::RunInit(engine::Handle<Boot> self, bool delay) {
  Boot* b = self.Get();
  if (!b) co_return false;
  engine::LogInfo(std::string("===== Boot.Init ") + Bool(b->_init) + " " + Bool(delay) + " =====");
  if (b->_init) co_return false;
  // Set before the first wait, so a second call arriving during those frames returns false instead
  // of initialising twice.
  b->_init = true;
  co_await engine::Frames(10);
  b = self.Get();
  if (!b) co_return false;
  // Awake does not get this far without settings, so the pointer is set. The reference stays
  // usable across the waits below while GameSettings::Inst or Boot shares the object.
  GameSettings& s = *b->_gameSettings;

  GlobalVar::MacAddress = AndroidUtils::GetWifiMacAddress();
  engine::LogInfo("MAC地址：" + GlobalVar::MacAddress.value_or(""));

  // Picks one of three identity sources: the publisher's manager, a stored random number, or the
  // device's own identifier. Only the first also supplies an IMEI.
  if (s.SdkType == SDKType::Zorv) {
    ZorvSDKMgr* mgr = PublisherMgr();
    GlobalVar::DeviceUniqueID = mgr->getDeviceUID();
    GlobalVar::IMEI = mgr->getImei();
  } else if (s.RandomIntInsteadDeviceID) {
    std::string id = engine::PlayerPrefs::GetString(kUniqueIdPref, "");
    if (id.empty()) {
      // Both bounds have ten digits, so the id has a fixed length; the upper one is the largest
      // 32-bit signed integer.
      id = std::to_string(MathUtils::Random().Range(int32_t{1000000000}, int32_t{2147483647}));
      engine::PlayerPrefs::SetString(kUniqueIdPref, id);
      // Saved at once: a crash before quitting must not change the identity.
      engine::PlayerPrefs::Save();
    }
    GlobalVar::DeviceUniqueID = id;
    GlobalVar::IMEI = "";
  } else {
    GlobalVar::DeviceUniqueID = engine::Device::deviceUniqueIdentifier();
    GlobalVar::IMEI = "";
  }

  // Auto is replaced in the shared settings, so later readers see the resolved platform.
  if (s.devicePlatform == DevicePlatform::Auto) s.devicePlatform = GameSettings::ActualDevicePlatform();
  GlobalVar::DeviceModel = engine::Device::deviceModel();
  GlobalVar::ClientBootTimestamp = engine::UtcClock::NowUnixMs();

  GameConst::FPSLevel_ = FPSLevel::Middle;
  // Has to agree with the rate given to the application on the next line.
  GlobalVar::FPS = 60;
  engine::Application::Get().SetTargetFrameRate(60);
  engine::LogInfo(std::string("设置帧率为：") + "60");

  engine::Touches::multiTouchEnabled = false;
  engine::Screen::sleepTimeout = engine::SleepTimeout::NeverSleep;

  // In the Windows editor no request is made and R5VHidden keeps its present value. Elsewhere the
  // UI waits for the answer, and an exception during the request is logged without stopping the
  // start.
  if (GameSettings::ActualDevicePlatform() != DevicePlatform::WindowsEditor) {
    co_await AskSwitch(self);
    b = self.Get();
    if (!b) co_return false;
  }

  using namespace engine::ui;
  auto root = GRoot::inst();
  root->SetContentScaleFactor(s.DesignResolution.x, s.DesignResolution.y,
                              ScreenMatchMode::MatchWidthOrHeight);
  engine::LogInfo(std::to_string(static_cast<int>(root->width())) + "x" +
                  std::to_string(static_cast<int>(root->height())));
  // Has to come before the view is created, since the factory decides at creation which loader
  // class to use.
  UIObjectFactory::SetLoaderExtension([] { return std::make_shared<QuvinLoader>(); });
  if (s.fonts.empty()) {
    engine::LogWarning("Boot: the settings list no font; the UI keeps its default font");
  } else {
    // Each font is registered under its own name and the first becomes the default, so the order
    // of the list matters.
    for (const auto& f : s.fonts) FontManager::RegisterFont(std::make_shared<DynamicFont>(f.name, f));
    UIConfig::defaultFont = s.fonts.front().name;
  }
  if (!UIPackage::AddPackage("GameStart")) throw std::runtime_error("the UI package GameStart is missing");
  // The bindings must be in place before CreateObject, or the view would be built from the generic
  // component classes.
  GameStartBinder::BindAll();
  auto view = UIPackage::CreateObject("GameStart", GameSettings::DEV ? "R5VView" : "HealthyGameView");
  if (!view) throw std::runtime_error("the UI package GameStart has no start view");
  ShowOnUIRoot(view);
  // The splash goes only after the start view is shown, so there is no empty screen in between.
  if (auto* splash = b->_firstScreen.Get())
    engine::GameObject::Destroy(splash);
  else
    engine::LogWarning("Boot: the scene gives no splash (_firstScreen)");
  CommonUtilityTSOnly::UpdateFGUIScale();

  engine::LogInfo(
      "===== Ver: " + s.Ver.value_or("") + ", DEV: " + Bool(GameSettings::DEV) +
      ", ForceUseDefaultLoginMode: " + Bool(s.ForceUseDefaultLoginMode) + ", IsAudit: " + Bool(s.IsAudit) +
      ", GuideEnabled: " + Bool(s.GuideEnabled) + ", DevicePlatform: " + PlatformName(s.devicePlatform) +
      ", ActualDevicePlatform: " + PlatformName(GameSettings::ActualDevicePlatform()) +
      ", SDKType: " + SdkName(s.SdkType) + ", DeviceUniqueID: " + GlobalVar::DeviceUniqueID.value_or("") +
      ", IMEI: " + GlobalVar::IMEI.value_or("") + " =====");
  co_return true;
}

// Sends platform, channel and version, and stores the answer in the settings. The try block spans
// the wait, so an exception from the manager lookup, the request or the parsing ends up in the
// same log line and does not reach RunInit.
engine::Task<void> Boot::AskSwitch(engine::Handle<Boot> self) {
  std::string failure;
  try {
    Boot* b = self.Get();
    if (!b) co_return;
    GameSettings& s = *b->_gameSettings;
    DevicePlatform actual = GameSettings::ActualDevicePlatform();
    std::string os = actual == DevicePlatform::Auto ? "auto" : Lower(PlatformName(actual));
    // Only the publisher's manager supplies a channel; for other SDKs the field is sent empty.
    std::string channel = s.SdkType == SDKType::Zorv ? std::to_string(PublisherMgr()->getChannelID()) : "";
    std::string body = SwitchBody(os, channel, s.Ver.value_or(""));
    engine::LogInfo("请求是否显示R5V，参数：" + body);
    HttpResult r = co_await HttpUtils::Post(GameConst::r5vVisibleUrl.value_or(""), body, 5,
                                            HttpUtils::kDefaultHeader, b->cancel_.Token());
    // Boot may have been destroyed during the request, in which case the answer is discarded.
    b = self.Get();
    if (!b) co_return;
    engine::LogInfo(std::string("请求是否显示R5V，结果：") + Bool(r.success) + ", " + r.result.value_or("") +
                    ", " + r.error.value_or(""));
    // Any number below 1 hides it: "0" sets R5VHidden to true, "1" sets it to false. A failed
    // request or an answer that does not parse leaves the old value.
    if (r.success && r.error.value_or("").empty())
      b->_gameSettings->R5VHidden = ParseSwitchAnswer(r.result.value_or("")) < 1;
  } catch (const std::exception& e) {
    failure = e.what();
    if (failure.empty()) failure = "unknown error";
  }
  // Silent once Boot is gone, since nobody is waiting for the result.
  if (!failure.empty() && self) engine::LogError("请求是否显示R5V，产生异常：" + failure);
}

void Boot::Update() {
  // A duplicate Boot must not pass this on, or the updatables would run twice per frame.
  if (Inst() == this) Updatable::UpdatableMgr::Inst()->Update(engine::Time::deltaTime);
}
void Boot::LateUpdate() {
  if (Inst() == this) Updatable::UpdatableMgr::Inst()->LateUpdate(engine::Time::deltaTime);
}
void Boot::FixedUpdate() {
  if (Inst() == this) Updatable::UpdatableMgr::Inst()->FixedUpdate(engine::Time::fixedDeltaTime);
}

void Boot::OnApplicationQuit() { cancel_.Cancel(); }

void Boot::OnDestroy() {
  // A request still in flight ends at the next frame; its task then sees
  // the handle cleared and does nothing more.
  cancel_.Cancel();
  // A duplicate being destroyed leaves the running Boot registered; the handle is cleared only if
  // it points here or is already empty.
  if (_inst.Get() == this || !_inst) _inst = nullptr;
}
