/*
 * Reads the scene fields from JSON, lets one behaviour run at a time and carries its start through
 * as a coroutine. Deserialize has to come before Awake for a scene's shake curve to reach the
 * holders. Awake claims _instance, sets active_ and spawns Initialize, which sets scriptStarted_
 * once the script host's Init has returned; OnLogReceived reads that flag to decide whether a line
 * is still dispatched. A duplicate never gets active_, so its ticks, pause and quit do nothing.
 */
#include "src/boot/boot_r5v.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/assets/asset.h"
#include "engine/core/application.h"
#include "engine/core/profiler.h"
#include "src/battle/fight/fight_input_mgr.h"
#include "src/battle/map/map_mgr.h"
#include "src/config/config_mgr.h"
#include "src/config/config_utility.h"
#include "src/content/assets/asset_mgr.h"
#include "src/content/audio/audio_mgr.h"
#include "src/holders/hit_shake_curve.h"
#include "src/holders/spine_mgr.h"
#include "src/net/net_mgr.h"
#include "src/platform/abstruct_sdk_mgr.h"
#include "src/platform/taptap/taptap_sdk_mgr.h"
#include "src/script/ts_main.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"
#include "src/shell/updatable_mgr.h"

namespace {

// The default survives because the readers below write their output only after the whole value has
// been accepted.
void Malformed(const std::string& field) {
  engine::LogWarning("[Boot_R5V] scene field " + field + " is malformed; its default is kept");
}

// A number a float cannot hold is malformed, not infinity.
bool ReadFloat(const nlohmann::json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // The range is checked on the double, before the cast: 1e39 is refused here, while converting it
  // to float would be undefined.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// A curve as {"keys": [{"time", "value", "inTangent", "outTangent"}, ...]}
// or as the bare key list.
bool ReadCurve(const nlohmann::json& j, std::shared_ptr<const engine::AnimationCurve>& out) {
  const nlohmann::json* keys = &j;
  if (j.is_object()) {
    // An object without "keys" is refused, but an empty key list is accepted and gives a curve
    // with no keys.
    if (!j.contains("keys")) return false;
    keys = &j["keys"];
  }
  if (!keys->is_array()) return false;
  std::vector<engine::Keyframe> list;
  for (const auto& k : *keys) {
    if (!k.is_object()) return false;
    engine::Keyframe f;
    for (auto [name, slot] : {std::pair{"time", &f.time}, std::pair{"value", &f.value},
                              std::pair{"inTangent", &f.inTangent}, std::pair{"outTangent", &f.outTangent}}) {
      // A missing name keeps the Keyframe's own default; a present but unreadable one rejects the
      // whole curve.
      if (k.contains(name) && !ReadFloat(k[name], *slot)) return false;
    }
    list.push_back(f);
  }
  out = std::make_shared<engine::AnimationCurve>(std::move(list));
  return true;
}

bool ReadVector3(const nlohmann::json& j, engine::Vector3& out) {
  // Filled aside, so [1, 2, "x"] fails on its third element without leaving the caller's vector
  // half changed.
  engine::Vector3 v;
  if (j.is_array()) {
    if (j.size() != 3 || !ReadFloat(j[0], v.x) || !ReadFloat(j[1], v.y) || !ReadFloat(j[2], v.z))
      return false;
  } else if (j.is_object()) {
    // Axes may be left out here, unlike in the array form: {"y": 2} is accepted, and x and z come
    // from the fresh vector, not from the old value of out.
    for (auto [name, slot] : {std::pair{"x", &v.x}, std::pair{"y", &v.y}, std::pair{"z", &v.z}})
      if (j.contains(name) && !ReadFloat(j[name], *slot)) return false;
  } else {
    return false;
  }
  out = v;
  return true;
}

// The call-back lives for the process; it reaches the behaviour only
// through its handle.
bool g_logCallbackRegistered = false;

}  // namespace

bool Boot_R5V::FakeDisconnect() { return GlobalVar::FakeDisconnect.load(); }

void Boot_R5V::SetFakeDisconnect(bool value) {
  // Stored before the disconnect, so code that reacts to a closing socket already reads the new
  // value.
  GlobalVar::FakeDisconnect = value;
  if (value) NetMgr::Instance()->DisconnectAll();
}

void Boot_R5V::TryDynamicUpdate() { MapMgr::Inst()->TryDynamicUpdate(false); }

void Boot_R5V::Deserialize(const nlohmann::json& fields) {
  // The raw JSON is kept even when it is not an object and no field can be read from it.
  fields_ = fields;
  if (!fields.is_object()) return;
  // An absent field keeps its default silently; only a present value that its reader refuses is
  // logged.
  auto field = [&](const char* name, auto&& read) {
    if (fields.contains(name) && !read(fields[name])) Malformed(name);
  };
  auto boolean = [](bool& out) {
    return [&out](const nlohmann::json& j) {
      if (!j.is_boolean()) return false;
      out = j.get<bool>();
      return true;
    };
  };
  auto integer = [](int& out) {
    return [&out](const nlohmann::json& j) {
      // 3.0 is refused because JSON holds it as a float; 3000000000 passes here but fails the
      // range check below instead of wrapping.
      if (!j.is_number_integer()) return false;
      auto v = j.get<int64_t>();
      if (v < INT32_MIN || v > INT32_MAX) return false;
      out = static_cast<int>(v);
      return true;
    };
  };
  auto real = [](float& out) { return [&out](const nlohmann::json& j) { return ReadFloat(j, out); }; };
  auto text = [](std::string& out) {
    return [&out](const nlohmann::json& j) {
      if (!j.is_string()) return false;
      out = j.get<std::string>();
      return true;
    };
  };
  auto curve = [](std::shared_ptr<const engine::AnimationCurve>& out) {
    return [&out](const nlohmann::json& j) { return ReadCurve(j, out); };
  };
  field("_showFPS", boolean(_showFPS));
  field("_dropCurve", curve(_dropCurve));
  field("_hitShakeCurve", curve(_hitShakeCurve));
  field("varInt", integer(varInt));
  field("varInt2", integer(varInt2));
  field("varFloat", real(varFloat));
  field("varFloat2", real(varFloat2));
  field("varBool", boolean(varBool));
  field("varBool2", boolean(varBool2));
  field("varString", text(varString));
  field("varString2", text(varString2));
  field("varV3", [this](const nlohmann::json& j) { return ReadVector3(j, varV3); });
}

void Boot_R5V::Awake() {
  if (Instance()) {
    // The script may load the scene again beside the running one.
    engine::LogWarning("[Boot_R5V] another Boot_R5V is running; this one does nothing");
    return;
  }
  _instance = this;
  active_ = true;
  // It stays for the rest of the process, whatever the script loads.
  engine::GameObject::DontDestroyOnLoad(gameObject());
  // The holders keep the curve even after this behaviour is gone.
  GOHolder::HitShakeCurveSlot::Set(_hitShakeCurve);
  // The coroutine can outlive this object, so it gets a handle to ask again after waiting, not a
  // bare pointer.
  engine::Spawn(Initialize(engine::Handle<Boot_R5V>(this)));
}

// Returns false only when the behaviour went away during the load; a missing configuration asset
// throws. The load is the only wait, so the steps after it run in one go.
engine::Task<bool> Boot_R5V::Initialize(engine::Handle<Boot_R5V> self) {
  engine::LogInfo("===== Boot_R5V created: the second scene finishes the start =====");
  // The flag is process-wide, so a second run of the start does not register the callback again
  // and deliver each line twice.
  if (!g_logCallbackRegistered) {
    g_logCallbackRegistered = true;
    engine::AddLogCallback(&Boot_R5V::OnLogReceived);
  }
  auto text = co_await AssetMgr::Inst()->LoadTextAssetAsync(kConfigPath);
  // Checked before the text, so a behaviour destroyed during the load ends quietly even if the
  // asset is missing.
  if (!self.Get()) co_return false;
  if (!text) throw std::runtime_error(std::string("[Boot_R5V] no configuration asset ") + kConfigPath);
  {
    engine::ProfilerSample sample("Startup.ParseConfig");
    // The tables must be parsed before the charge and audio tables are read below.
    ConfigMgr::Parse_Unpacked(ConfigUtility::DecodeBase64(text->text()));
  }
  const auto* charge = ConfigMgr::ChargeConfig();
  engine::LogInfo("[Boot_R5V] 配置表解析完成，ChargeConfig 商品数：" +
                  std::to_string(charge ? charge->Data().size() : 0));
  // The cast gives null both for another SDK manager and for none at all, so either case skips the
  // purchases.
  if (auto* taptap = dynamic_cast<TapTapSDKMgr*>(AbstructSDKMgr::Current()))
    taptap->InitIAP();
  else
    engine::LogInfo("[Boot_R5V] 当前渠道无 TapTap IAP，跳过");
  {
    engine::ProfilerSample sample("Startup.InitTS");
    TSMain::Inst()->Init();
  }
  // Set only after Init returns; until then OnLogReceived dispatches without asking about the
  // script host. The handle is asked again because Init ran in between.
  if (auto* me = self.Get()) me->scriptStarted_ = true;
  // Spawned rather than awaited, so the start does not wait for the sound.
  engine::Spawn(LoadClickSound());
  InputMgr::Inst()->Init();
  GOHolder::SpineMgr::Instance()->Init();
  if (const auto* audio = ConfigMgr::AudioConfig())
    AudioMgr::Instance()->PlayBackgroundMusic(audio->Opening(), true);
  else
    engine::LogWarning("[Boot_R5V] no audio table; the opening music does not play");
  MapMgr::Inst()->PreLoadAllCellRes();
  engine::LogInfo("===== Boot_R5V: the start is complete =====");
  co_return true;
}

// Touches no behaviour, so it can finish after the one that spawned it is gone.
engine::Task<void> Boot_R5V::LoadClickSound() {
  auto clip = co_await AssetMgr::Inst()->LoadAssetAsync<engine::AudioClip>(kClickSoundPath);
  // A stored none would stay the answer for good; the asset manager has
  // logged the failure.
  if (clip) AssetMgr::Inst()->ManualAddFairyGUIRes(kClickSoundPath, clip);
}

void Boot_R5V::OnLogReceived(const engine::LogEntry& entry) {
  // Lines a handler logs while being told of a line are not sent back to it.
  if (entry.duringCallback || !Instance()) return;
  // Once the script host has been stopped (a signal, a full heap) or
  // disposed, its handlers can only fail or warn: the line stays on the
  // engine log alone.
  if (Instance()->scriptStarted_ &&
      (!TSMain::HasInst() || !TSMain::Inst()->env() || TSMain::Inst()->ScriptStopped()))
    return;
  // A handler's exception must not escape into whatever code logged the line. The failure lines
  // logged below arrive with duringCallback set and are dropped by the first check, so they cannot
  // loop.
  try {
    EventCenter::Dispatch(FightEvent::ON_LOG_RECEIVED,
                          {entry.text, entry.stack, static_cast<int>(entry.type)});
  } catch (const std::exception& e) {
    engine::LogException(std::string("[Boot_R5V] ON_LOG_RECEIVED handler failed: ") + e.what());
  } catch (...) {
    engine::LogException("[Boot_R5V] ON_LOG_RECEIVED handler failed");
  }
}

void Boot_R5V::Update() {
  // Ticks flow from Awake on, even while Initialize is still waiting for the configuration.
  if (active_) Updatable::UpdatableMgr::Inst()->Update(engine::Time::deltaTime);
}
void Boot_R5V::LateUpdate() {
  if (active_) Updatable::UpdatableMgr::Inst()->LateUpdate(engine::Time::deltaTime);
}
void Boot_R5V::FixedUpdate() {
  if (active_) Updatable::UpdatableMgr::Inst()->FixedUpdate(engine::Time::fixedDeltaTime);
}

void Boot_R5V::OnApplicationPause(bool paused) {
  if (!active_) return;
  engine::LogInfo(std::string("[Boot_R5V] OnApplicationPause: ") + (paused ? "True" : "False"));
  EventCenter::Dispatch(FightEvent::ON_APPLICATION_PAUSE, {paused});
}

void Boot_R5V::OnApplicationQuit() {
  // Without the check, a duplicate would cut the running behaviour's connections.
  if (active_) NetMgr::Instance()->DisconnectAll();
}

void Boot_R5V::OnDestroy() {
  // Compared with this so that destroying a duplicate leaves the running one in place. Once
  // cleared, log lines are no longer dispatched and a later Boot_R5V can take over.
  if (Instance() == this) _instance = nullptr;
}
