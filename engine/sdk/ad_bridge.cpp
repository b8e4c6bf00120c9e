/*
 * Answers an ad SDK's calls from scripted data and reports back through posted callbacks. Each SDK
 * operation goes through Call, which records it and fetches an answer; the caller then reads that
 * answer as a failure, a result or a cue for its default behaviour. Loads and Init post their
 * handlers to the main thread, and a successful Show starts a chain of posted steps that raise the
 * ad's notifications. The call log, the queued answers, the init flag and the latest ad of each
 * kind live in one state that an application reset empties.
 */
#include "engine/sdk/ad_bridge.h"

#include <stdexcept>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/sdk/stand_in_calls.h"

namespace engine::sdk::ads {
namespace {

struct State {
  bool initialized = false;
  engine::sdk::detail::StandInCalls<AdCall> calls;
  // Indexed by the AdKind value, so a new kind needs a larger array.
  std::shared_ptr<Ad> last[4];
  bool hooked = false;
};

State& S() {
  static State s;
  if (!s.hooked) {
    // Set before the hook is added and left set by a reset, so the hook is registered once and its
    // own call to S() does not register another.
    s.hooked = true;
    Application::AddResetHook([] {
      State& st = S();
      st.initialized = false;
      st.calls.Clear();
      for (auto& a : st.last) a.reset();
    });
  }
  return s;
}

nlohmann::json Section(const char* name) {
  nlohmann::json a = Device::ProfileSection("ads");
  if (!a.is_object()) return nullptr;
  auto it = a.find(name);
  // A missing section or name reads as null, which callers treat as "nothing scripted".
  return it == a.end() ? nlohmann::json() : *it;
}

// Records the call and answers it: the queued answer, else the profile's,
// else null. A {"raise": text} answer throws here.
nlohmann::json Call(const std::string& method, nlohmann::json args = nlohmann::json::array()) {
  State& s = S();
  // Recorded before the answer is looked up, so a call that raises still appears in the log.
  s.calls.Add(AdCall{method, std::move(args)});
  nlohmann::json a = s.calls.Answer(method, [] { return Section("answers"); });
  if (a.is_object() && a.contains("raise"))
    throw std::runtime_error(a["raise"].is_string() ? a["raise"].get<std::string>() : "bridge error");
  return a;
}

// A handler's error stays in the bridge.
template <class F>
void Guarded(const char* what, F&& f) {
  // A handler that throws a standard exception is logged here; otherwise the error would leave
  // Step before it posts the next notification.
  try {
    f();
  } catch (const std::exception& e) {
    LogError(std::string("ad bridge: ") + what + " handler failed: " + e.what());
  }
}

// {"fail": record|null}: answers whether the answer is a failure, with its record.
bool Failure(const nlohmann::json& a, std::optional<AdError>& error) {
  // The key alone marks a failure. {"fail": null} fails without a record, so the handler gets a
  // null pointer, while {"fail": {"code": "x"}} passes a record with that code and the default
  // message.
  if (!a.is_object() || !a.contains("fail")) return false;
  const nlohmann::json& f = a["fail"];
  if (f.is_object()) {
    AdError e;
    if (f.contains("code") && f["code"].is_string()) e.code = f["code"].get<std::string>();
    if (f.contains("message") && f["message"].is_string()) e.message = f["message"].get<std::string>();
    error = e;
  }
  return true;
}

nlohmann::json RequestJson(const AdRequest& r) {
  // Optional fields are left out when unset rather than written as null, so the log shows what the
  // request really carried.
  nlohmann::json j = {{"spaceId", r.spaceId}};
  if (r.userId) j["userId"] = *r.userId;
  if (r.rewardName) j["rewardName"] = *r.rewardName;
  if (r.rewardAmount) j["rewardAmount"] = *r.rewardAmount;
  if (r.expressWidth) j["expressWidth"] = *r.expressWidth;
  if (r.expressHeight) j["expressHeight"] = *r.expressHeight;
  return j;
}

void Load(AdKind kind, const char* method, const AdRequest& request, LoadedFn loaded, FailFn failed) {
  nlohmann::json a = Call(method, {RequestJson(request)});
  std::optional<AdError> error;
  // A failed load leaves the latest ad of this kind as it was.
  if (Failure(a, error)) {
    PostToMainThread([failed = std::move(failed), error] {
      // The pointer refers to the copy held by this closure and is valid only while the handler
      // runs.
      if (failed) Guarded("load failure", [&] { failed(error ? &*error : nullptr); });
    });
    return;
  }
  std::shared_ptr<Ad> ad;
  // Only the string "null" gives a successful load without an ad. A plain JSON null, which is what
  // an unscripted call gets, still creates one.
  if (!(a.is_string() && a.get<std::string>() == "null")) ad = std::make_shared<Ad>(kind, request.spaceId);
  // Stored before the handler is posted. This strong reference keeps the ad alive until the next
  // successful load of its kind or a reset.
  S().last[static_cast<int>(kind)] = ad;
  PostToMainThread([loaded = std::move(loaded), ad] {
    if (loaded) Guarded("load", [&] { loaded(ad); });
  });
}

// Raises step i of a show's scripted notifications, then posts the next.
void Step(std::shared_ptr<const std::vector<nlohmann::json>> steps, std::weak_ptr<Ad> weak, size_t i) {
  // The chain holds the ad weakly, so it ends quietly once nobody owns the ad, or after the last
  // step.
  auto a = weak.lock();
  if (!a || i >= steps->size()) return;
  const nlohmann::json& st = (*steps)[i];
  if (st == "shown") {
    a->NotifyShown();
  } else if (st == "click") {
    a->NotifyClicked();
  } else if (st == "closed") {
    a->NotifyClosed();
  } else if (st == "verify") {
    a->NotifyReward(std::nullopt);
  } else if (st.is_object() && st.contains("verify") && st["verify"].is_array() && st["verify"].size() == 3) {
    const auto& v = st["verify"];
    RewardInfo info;
    info.verified = v[0].is_boolean() && v[0].get<bool>();
    info.amount = v[1].is_number_integer() ? v[1].get<int>() : 0;
    info.name = v[2].is_string() ? v[2].get<std::string>() : "";
    a->NotifyReward(info);
  } else {
    LogWarning("device profile: an afterShow step of the ads is not known: " + st.dump());
  }
  // One step per posted task, so handlers run between steps in list order. An unknown step is
  // logged and skipped without ending the chain.
  PostToMainThread([steps, weak, i] { Step(steps, weak, i + 1); });
}

// Posts the notifications the profile lists after a show of this kind.
void AfterShow(const std::shared_ptr<Ad>& ad) {
  nlohmann::json after = Section("afterShow");
  if (!after.is_object() || !after.contains(KindName(ad->kind()))) return;
  const nlohmann::json& list = after[KindName(ad->kind())];
  if (!list.is_array()) return;
  auto steps = std::make_shared<const std::vector<nlohmann::json>>(list.begin(), list.end());
  std::weak_ptr<Ad> weak = ad;
  PostToMainThread([steps, weak] { Step(steps, weak, 0); });
}

}  // namespace

// These names are also the keys under which the profile lists its afterShow steps, so changing one
// breaks that lookup.
const char* KindName(AdKind kind) {
  switch (kind) {
    case AdKind::Reward:
      return "reward";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Banner:
      return "banner";
    case AdKind::Splash:
      return "splash";
  }
  return "?";
}

bool Ad::Show() { return Show(BannerShowOptions{}); }

bool Ad::Show(const BannerShowOptions& options) {
  nlohmann::json args = nlohmann::json::array({KindName(kind_), spaceId_});
  if (kind_ == AdKind::Banner)
    args.push_back({{"align", static_cast<int>(options.align)}, {"offset", options.offset}});
  nlohmann::json a = Call("show", std::move(args));
  // A boolean answer decides even for a destroyed ad; any other answer means success until Destroy
  // has been called.
  bool ok = a.is_boolean() ? a.get<bool>() : !destroyed_;
  if (ok) {
    ++shows_;
    // An ad that no shared_ptr owns still counts the show but gets no scripted notifications.
    if (auto self = weak_from_this().lock()) AfterShow(self);
  }
  return ok;
}

void Ad::Destroy() {
  // If the answer raises, the exception leaves here and the ad is not marked destroyed.
  Call("destroy", {KindName(kind_), spaceId_});
  destroyed_ = true;
}

void Ad::NotifyShown() {
  if (onShown) Guarded("shown", onShown);
}
void Ad::NotifyClicked() {
  if (onClicked) Guarded("clicked", onClicked);
}
void Ad::NotifyClosed() {
  if (onClosed) Guarded("closed", onClosed);
}
void Ad::NotifyReward(std::optional<RewardInfo> info) {
  // Like the error records, the reward pointer is good only during the handler; null means no
  // details were given.
  if (onRewardVerify) Guarded("reward", [&] { onRewardVerify(info ? &*info : nullptr); });
}

// The four loaders differ only in the kind and the method name, which is the key for both scripted
// answers and call counts.
void AdNative::LoadRewardVideo(const AdRequest& r, LoadedFn l, FailFn f) {
  Load(AdKind::Reward, "loadRewardVideo", r, std::move(l), std::move(f));
}
void AdNative::LoadInterstitial(const AdRequest& r, LoadedFn l, FailFn f) {
  Load(AdKind::Interstitial, "loadInterstitial", r, std::move(l), std::move(f));
}
void AdNative::LoadBanner(const AdRequest& r, LoadedFn l, FailFn f) {
  Load(AdKind::Banner, "loadBanner", r, std::move(l), std::move(f));
}
void AdNative::LoadSplash(const AdRequest& r, LoadedFn l, FailFn f) {
  Load(AdKind::Splash, "loadSplash", r, std::move(l), std::move(f));
}

void AdSdk::Init(const AdConfig& c, std::function<void()> success, FailFn failed) {
  nlohmann::json cfg = {{"mediaId", c.mediaId},
                        {"mediaKey", c.mediaKey},
                        {"mediaName", c.mediaName},
                        {"debug", c.debug},
                        {"allowIDFA", c.allowIDFA}};
  if (c.channel) cfg["channel"] = *c.channel;
  nlohmann::json a = Call("init", {cfg});
  std::optional<AdError> error;
  if (Failure(a, error)) {
    // A failed Init also undoes an earlier successful one.
    S().initialized = false;
    PostToMainThread([failed = std::move(failed), error] {
      if (failed) Guarded("init failure", [&] { failed(error ? &*error : nullptr); });
    });
    return;
  }
  // The flag is set before the success handler is posted, so IsInitialized need not wait for that
  // handler.
  S().initialized = true;
  PostToMainThread([success = std::move(success)] {
    if (success) Guarded("init", success);
  });
}

bool AdSdk::IsInitialized() {
  nlohmann::json a = Call("isInitialized");
  // A scripted boolean overrides the flag without changing it.
  return a.is_boolean() ? a.get<bool>() : S().initialized;
}

std::string AdSdk::Version() {
  nlohmann::json a = Call("version");
  if (a.is_string()) return a.get<std::string>();
  // The fallback order is a string answer to the call, then the profile's "version" entry, then
  // the fixed text.
  nlohmann::json v = Section("version");
  return v.is_string() ? v.get<std::string>() : "1.0.0";
}

void AdSdk::RequestPermissionIfNeeded() { Call("requestPermission"); }

std::shared_ptr<AdNative> AdSdk::CreateAdNative() {
  Call("createAdNative");
  return std::make_shared<AdNative>();
}

const std::vector<AdCall>& AdSdk::Calls() { return S().calls.All(); }

int AdSdk::CallCount(const std::string& method) { return S().calls.Count(method); }

void AdSdk::QueueAnswer(const std::string& method, nlohmann::json answer) {
  S().calls.Queue(method, std::move(answer));
}

// Null before the first successful load of that kind, after a reset, or when the latest load
// succeeded without an ad.
std::shared_ptr<Ad> AdSdk::LastAd(AdKind kind) { return S().last[static_cast<int>(kind)]; }

}  // namespace engine::sdk::ads
