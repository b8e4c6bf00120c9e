#include "src/platform/zorv/zorv_sdk_mgr.h"

#include <charconv>
#include <cstdio>

#include "engine/core/crypto.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/sdk/publisher_sdk.h"
#include "src/net/http_utils.h"
#include "src/platform/zorv/zorv_json.h"
#include "src/shell/android_utils.h"
#include "src/shell/event_center.h"

namespace {

using Text = ZorvSDKMgr::Text;

engine::JavaArg Arg(const Text& t) { return t ? engine::JavaArg(*t) : engine::JavaArg(engine::JavaNull{}); }

std::string FloatText(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

// The calls the reports make, without the manager: a report outlives it
// when the manager goes while a post is in flight.
bool Forced() { return GameSettings::Inst && GameSettings::Inst->ForceUseDefaultLoginMode; }
Text CallText(const std::string& method) {
  if (Forced()) return std::string();
  return AndroidUtils::JavaObject()->CallString(method);
}
int CallInt(const std::string& method) {
  if (Forced()) return 0;
  return AndroidUtils::JavaObject()->CallInt(method);
}
Text DeviceIDRandom() { return AndroidUtils::JavaObject()->CallString("getDeviceIDRandom"); }

nlohmann::ordered_json J(const Text& t) { return t ? nlohmann::ordered_json(*t) : nlohmann::ordered_json(); }

int IsEmulatorOf(const Text& info) {
  if (Forced() || !info || info->empty()) return 0;
  std::string where;
  auto j = zorv_json::Parse(*info, where);
  if (!j) throw std::runtime_error("isEmulator: common information " + where);
  if (!j->is_object()) throw std::runtime_error("isEmulator: common information is not a JSON object");
  auto it = j->find("isEmulator");
  return it != j->end() && it->is_boolean() && it->get<bool>() ? 1 : 0;
}

int TimezoneOffset() {
  Text info = CallText("getCommonInfo");
  if (!info || info->empty()) {
    engine::LogInfo("CommonInfo String IsNullOrEmpty...");
    return 0;
  }
  std::string where;
  auto j = zorv_json::Parse(*info, where);
  if (!j) throw std::runtime_error("common information " + where);
  if (j->is_null()) {
    engine::LogInfo("CommonInfo == null...");
    return 0;
  }
  if (!j->is_object()) throw std::runtime_error("common information is not a JSON object");
  auto it = j->find("timezone_offset");
  if (it == j->end() || it->is_null()) return 0;
  std::string text = it->is_string() ? it->get<std::string>() : it->dump();
  return zorv_json::ParseDecimalInt(text).value_or(0);
}

void FillTimes(zorv_bi::Record& r, int64_t seconds, int64_t ms) {
  zorv_bi::LocalTime lt = zorv_bi::Local(seconds);
  r.fields["log_time"] = seconds;
  r.fields["log_ymd"] = lt.ymd;
  r.fields["log_ym"] = lt.ym;
  r.fields["hour"] = lt.hour;
  r.fields["minute"] = lt.minute;
  r.fields["event_time"] = ms;
}

zorv_bi::Record ActiveRecord(int64_t seconds, int64_t ms) {
  zorv_bi::Record r;
  FillTimes(r, seconds, ms);
  auto& f = r.fields;
  f["ip"] = "0.0.0.0";
  f["udid"] = J(CallText("getDeviceUID"));
  f["mac"] = J(GlobalVar::MacAddress);
  f["imei"] = J(CallText("getImei"));
  f["idfa"] = "";
  f["group_id"] = 2;
  f["platform_tag"] = "ruzak";
  f["channel_id"] = CallInt("getChannelID");
  f["sub_channel_id"] = CallInt("getSubChannelID");
  f["is_emulator"] = IsEmulatorOf(CallText("getCommonInfo"));
  f["app_channel"] = J(CallText("getChannelName"));
  f["app_version"] = J(GameSettings::Inst ? GameSettings::Inst->Ver : Text());
  f["udid_random"] = J(DeviceIDRandom());
  return r;
}

struct LoadArgs {
  int64_t start_or_end, size_total;
  Text version_start, version_end;
  int64_t time, size_downloaded;
};

zorv_bi::Record LoadRecord(int64_t seconds, int64_t ms, const LoadArgs& a) {
  zorv_bi::Record r;
  FillTimes(r, seconds, ms);
  auto& f = r.fields;
  f["ip"] = "0.0.0.0";
  f["udid"] = J(CallText("getDeviceUID"));
  f["channel_id"] = CallInt("getChannelID");
  f["sub_channel_id"] = CallInt("getSubChannelID");
  f["app_channel"] = J(CallText("getChannelName"));
  f["timezone_offset"] = TimezoneOffset();
  f["server"] = -1;
  f["role_id"] = "";
  f["role_name"] = "";
  f["role_level"] = 0;
  f["role_power"] = int64_t{0};
  f["total_pay"] = int64_t{0};
  f["account_id"] = "";
  f["start_or_end"] = a.start_or_end;
  f["size_total"] = a.size_total;
  f["version_start"] = J(a.version_start);
  f["version_end"] = J(a.version_end);
  f["time"] = a.time;
  f["size_downloaded"] = a.size_downloaded;
  return r;
}

// Steps 2 to 10 of a report; every error is logged here and drops the
// report, leaving its cache as it was.
engine::Task<void> Report(zorv_bi::Kind kind, std::string url, std::optional<LoadArgs> load) {
  const bool active = kind == zorv_bi::Kind::Activation;
  const char* label = active ? "Activation" : "R5V";
  try {
    int64_t seconds = zorv_bi::UnixSeconds();
    int64_t ms = zorv_bi::UnixMilliseconds();
    std::string cache_error;
    std::vector<zorv_bi::Record> records =
        zorv_bi::ReadCache(engine::PlayerPrefs::GetString(zorv_bi::CacheKey(kind), "[]"), kind, cache_error);
    if (!cache_error.empty()) engine::LogError(cache_error + "; read as empty");
    while (records.size() > static_cast<size_t>(ZorvSDKMgr::submitBiMaxNum)) records.erase(records.begin());
    std::string key_error;
    std::string key = zorv_bi::SigningKey(key_error);
    if (key.empty()) throw std::runtime_error(key_error);
    std::string signature = zorv_bi::Sign(zorv_bi::EventName(kind), seconds, key);
    engine::crypto::SecureWipe(key);
    records.push_back(active ? ActiveRecord(seconds, ms) : LoadRecord(seconds, ms, *load));
    std::string json = zorv_json::Dump(zorv_bi::Envelope(kind, seconds, signature, records));
    engine::LogInfo(json);
    HttpResult r = co_await HttpUtils::Post(url, json, 10, "application/json;charset=utf-8");
    engine::LogInfo(r.result.value_or("") + "----data:" + json);
    if (r.success) {
      engine::PlayerPrefs::SetString(zorv_bi::CacheKey(kind), "[]");
      engine::LogInfo(std::string("Zorv ") + label + " BI Submit Success========");
    } else {
      engine::PlayerPrefs::SetString(zorv_bi::CacheKey(kind), zorv_bi::WriteRecords(records));
      engine::LogInfo(std::string("Zorv ") + label + " BI Submit Fail========");
    }
  } catch (const std::exception& e) {
    engine::LogError(std::string("Zorv ") + label + " BI report dropped: " + e.what());
  }
}

}  // namespace

const std::vector<std::string>& ZorvSDKMgr::CallbackNames() {
  static const std::vector<std::string> names = {
      "myLogout",        "mySwitchLogin", "myExit",
      "onReceiveCode",   "loginSuccess",  "loginFail",
      "onSwitchAccount", "onLogout",      "onNoSupportShowAccountCenter"};
  return names;
}

ZorvSDKMgr::ZorvSDKMgr() : biUrl_(BuildConfig::GetString("ZorvBiUrlDev", "")) {}

bool ZorvSDKMgr::Forced() { return ::Forced(); }

void ZorvSDKMgr::Awake() {
  using H = void (ZorvSDKMgr::*)(const std::string&);
  static const std::pair<const char*, H> kCallbacks[] = {
      {"myLogout", &ZorvSDKMgr::myLogout},
      {"mySwitchLogin", &ZorvSDKMgr::mySwitchLogin},
      {"myExit", &ZorvSDKMgr::myExit},
      {"onReceiveCode", &ZorvSDKMgr::onReceiveCode},
      {"loginSuccess", &ZorvSDKMgr::loginSuccess},
      {"loginFail", &ZorvSDKMgr::loginFail},
      {"onSwitchAccount", &ZorvSDKMgr::onSwitchAccount},
      {"onLogout", &ZorvSDKMgr::onLogout},
      {"onNoSupportShowAccountCenter", &ZorvSDKMgr::onNoSupportShowAccountCenter}};
  // The router holds the behaviour by handle: a call-back after it is gone
  // finds no entry.
  for (auto& [name, fn] : kCallbacks)
    engine::sdk::MessageRouter::Register(this, name,
                                         [this, fn = fn](const std::string& s) { (this->*fn)(s); });
}

void ZorvSDKMgr::OnDestroy() { engine::sdk::MessageRouter::Unregister(this); }

void ZorvSDKMgr::Init(AwakeAfterCallback callback) {
  int type = GameSettings::Inst ? GameSettings::Inst->ZorvBiUrlType_Int() : 0;
  if (type == 0) biUrl_ = BuildConfig::GetString("ZorvBiUrlDev", "");
  if (type == 1) biUrl_ = BuildConfig::GetString("ZorvBiUrlQA", "");
  if (type == 2) biUrl_ = BuildConfig::GetString("ZorvBiUrlOfficial", "");
  sdkInited = false;
  loggined = false;
  if (callback) callback();
}

engine::Task<bool> ZorvSDKMgr::isLogged() { co_return AndroidUtils::JavaObject()->CallBool("isLogged"); }

#define ZORV_PLAIN_CALL(name)                \
  void ZorvSDKMgr::name() {                  \
    if (Forced()) return;                    \
    AndroidUtils::JavaObject()->Call(#name); \
  }
ZORV_PLAIN_CALL(login)
ZORV_PLAIN_CALL(logout)
ZORV_PLAIN_CALL(switchLogin)
ZORV_PLAIN_CALL(exit)
ZORV_PLAIN_CALL(setSDKListener)
ZORV_PLAIN_CALL(showAccountCenter)
#undef ZORV_PLAIN_CALL

void ZorvSDKMgr::toast(const Text& text) {
  if (Forced()) return;
  AndroidUtils::JavaObject()->Call("toast", {Arg(text)});
}

void ZorvSDKMgr::pay(const Text& CpOrderId, const Text& ProductId, const Text& ProductName,
                     const Text& ProductDesc, float Price, int BuyNum, int Ratio, const Text& RoleId,
                     const Text& RoleName, int RoleLevel, const Text& Vip, int CoinNum, const Text& ServerId,
                     const Text& ServerName, const Text& OrderID, const Text& Extension) {
  if (Forced()) return;
  auto t = [](const Text& v) { return zorv_json::ValidUtf8(v.value_or("")); };
  engine::LogInfo(t(CpOrderId) + "," + t(ProductId) + "," + t(ProductName) + "," + t(ProductDesc) + "," +
                  FloatText(Price) + "," + std::to_string(BuyNum) + "," + std::to_string(Ratio) + "," +
                  t(RoleId) + "," + t(RoleName) + "," + std::to_string(RoleLevel) + "," + t(Vip) + "," +
                  std::to_string(CoinNum) + "," + t(ServerId) + "," + t(ServerName) + "," + t(OrderID) + "," +
                  t(Extension));
  AndroidUtils::JavaObject()->Call(
      "pay", {Arg(CpOrderId), Arg(ProductId), Arg(ProductName), Arg(ProductDesc), engine::JavaArg(Price),
              engine::JavaArg(BuyNum), engine::JavaArg(Ratio), Arg(RoleId), Arg(RoleName),
              engine::JavaArg(RoleLevel), Arg(Vip), engine::JavaArg(CoinNum), Arg(ServerId), Arg(ServerName),
              Arg(OrderID), Arg(Extension)});
}

void ZorvSDKMgr::submitExtraData(
    int DataType, const Text& RoleID, const Text& RoleName, const Text& RoleLevel, int VipLevel,
    int64_t CreateRoleTime, const Text& RoleLevelMTime, int MoneyNum, const Text& MoneyName,
    const Text& ZoneID, const Text& ZoneName, int ServerID, const Text& ServerName, int ProfessionId,
    const Text& Profession, const Text& Gender, int Power, int Partyid, const Text& Partyname,
    int Partyroleid, const Text& Partyrolename, const std::vector<int>& FriendRoleIds,
    const std::vector<int>& FriendIntimacy, const std::vector<int>& FriendNexusId,
    const std::vector<std::string>& FriendNexusName) {
  (void)MoneyName;  // the SDK's call takes no money name
  if (Forced()) return;
  AndroidUtils::JavaObject()->Call("submitExtraData", {engine::JavaArg(DataType),
                                                       Arg(RoleID),
                                                       Arg(RoleName),
                                                       Arg(RoleLevel),
                                                       engine::JavaArg(VipLevel),
                                                       engine::JavaArg(CreateRoleTime),
                                                       Arg(RoleLevelMTime),
                                                       engine::JavaArg(MoneyNum),
                                                       Arg(ZoneID),
                                                       Arg(ZoneName),
                                                       engine::JavaArg(ServerID),
                                                       Arg(ServerName),
                                                       engine::JavaArg(ProfessionId),
                                                       Arg(Profession),
                                                       Arg(Gender),
                                                       engine::JavaArg(Power),
                                                       engine::JavaArg(Partyid),
                                                       Arg(Partyname),
                                                       engine::JavaArg(Partyroleid),
                                                       Arg(Partyrolename),
                                                       engine::JavaArg(FriendRoleIds),
                                                       engine::JavaArg(FriendIntimacy),
                                                       engine::JavaArg(FriendNexusId),
                                                       engine::JavaArg(FriendNexusName)});
}

bool ZorvSDKMgr::isSupportShowAccountCenter() {
  if (Forced()) return false;
  return AndroidUtils::JavaObject()->CallBool("isSupportShowAccountCenter");
}
int ZorvSDKMgr::getAppID() { return CallInt("getAppID"); }
int ZorvSDKMgr::getChannelID() { return CallInt("getChannelID"); }
int ZorvSDKMgr::getSubChannelID() { return CallInt("getSubChannelID"); }
int ZorvSDKMgr::getVersionNum() { return CallInt("getVersionNum"); }
Text ZorvSDKMgr::GetText(const std::string& method) { return CallText(method); }
Text ZorvSDKMgr::getDeviceIDRandom() { return DeviceIDRandom(); }

std::shared_ptr<ZorvToken> ZorvSDKMgr::getZorvToken() {
  if (Forced()) return nullptr;
  Text text = AndroidUtils::JavaObject()->CallString("getZorvToken");
  if (!text || text->empty()) return nullptr;
  std::string error;
  auto token = ZorvToken::Parse(*text, error);
  if (!token) throw std::runtime_error(error);
  return token;
}

int ZorvSDKMgr::isEmulator() {
  if (Forced()) return 0;
  return IsEmulatorOf(getCommonInfo());
}

void ZorvSDKMgr::Dispatch(const char* event, const std::string& arg) {
  EventCenter::Dispatch(event, engine::ObjectArray{engine::Object(arg)});
}

void ZorvSDKMgr::myLogout(const std::string& message) {
  if (Forced()) return;
  Dispatch(ZorvSDKEvent::ZorvSDKMyLogoutCall, message);
}
void ZorvSDKMgr::mySwitchLogin(const std::string& message) {
  if (Forced()) return;
  Dispatch(ZorvSDKEvent::ZorvSDKMySwitchLoginCall, message);
}
void ZorvSDKMgr::myExit(const std::string& message) {
  if (Forced()) return;
  Dispatch(ZorvSDKEvent::ZorvSDKMyExitCall, message);
}

void ZorvSDKMgr::onReceiveCode(const std::string& str) {
  if (Forced()) return;
  auto code = zorv_json::ParseDecimalInt(str);
  if (code == CODE_INIT_SUCCESS) {
    submitActiveBiData();
    sdkInited = true;
  } else if (code == CODE_INIT_FAIL) {
    sdkInited = false;
  }
  engine::LogInfo("onReceiveCode=======：" + zorv_json::ValidUtf8(str));
  Dispatch(ZorvSDKEvent::ZorvSDKOnReceiveCodeCall, str);
}

void ZorvSDKMgr::loginSuccess(const std::string& str) {
  if (Forced()) return;
  loggined = true;
  std::string error;
  if (auto token = ZorvToken::Parse(str, error)) {
    zorvToken = std::move(token);
  } else {
    std::printf("%s\n", error.c_str());
    std::fflush(stdout);
  }
  Dispatch(ZorvSDKEvent::ZorvSDKLoginSuccessCall, str);
}

void ZorvSDKMgr::loginFail(const std::string& str) {
  if (Forced()) return;
  engine::LogInfo("loginFail==========：" + zorv_json::ValidUtf8(str));
  Dispatch(ZorvSDKEvent::ZorvSDKLoginFailCall, str);
}
void ZorvSDKMgr::onSwitchAccount(const std::string& str) {
  if (Forced()) return;
  Dispatch(ZorvSDKEvent::ZorvSDKOnSwitchAccountCall, str);
}
void ZorvSDKMgr::onLogout(const std::string& message) {
  if (Forced()) return;
  loggined = false;
  Dispatch(ZorvSDKEvent::ZorvSDKOnLogoutCall, message);
}
void ZorvSDKMgr::onNoSupportShowAccountCenter(const std::string& message) {
  if (Forced()) return;
  Dispatch(ZorvSDKEvent::ZorvSDKOnNoSupportShowAccountCenterCall, message);
}

void ZorvSDKMgr::submitActiveBiData() {
  if (Forced()) return;
  std::string url = biUrl_;
  zorv_bi::Enqueue(zorv_bi::Kind::Activation,
                   [url] { return Report(zorv_bi::Kind::Activation, url, std::nullopt); });
}

void ZorvSDKMgr::SubmitR5VBiData(int64_t start_or_end, int64_t size_total, const Text& version_start,
                                 const Text& version_end, int64_t time, int64_t size_downloaded) {
  if (Forced() || !GameSettings::Inst || GameSettings::Inst->SdkType != SDKType::Zorv) return;
  std::string url = biUrl_;
  LoadArgs args{start_or_end, size_total, version_start, version_end, time, size_downloaded};
  zorv_bi::Enqueue(zorv_bi::Kind::Load, [url, args] { return Report(zorv_bi::Kind::Load, url, args); });
}

ZorvSDKMgr* ZorvSDKMgr::Current() { return dynamic_cast<ZorvSDKMgr*>(AbstructSDKMgr::Current()); }
