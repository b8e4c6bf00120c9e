/*
 * Keeps one ad slot per kind and turns the SDK's callbacks into EventCenter events. A successful
 * init creates adNative; Load sends a request through it, Loaded stores the result and attaches
 * the ad's callbacks, and the show methods work on whatever the slot then holds. Callbacks pass
 * through OnMain before they touch the slots or dispatch, so the shared State has no lock and
 * relies on its callers being on the main thread. A standard exception from an SDK call ends as a
 * warning, a failure event or a fallback result.
 */
#include "src/platform/ads/dirichlet_ad_mgr.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "engine/core/application.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/sdk/ad_bridge.h"
#include "src/shell/event_center.h"

namespace ads = engine::sdk::ads;
using ads::AdKind;

namespace {

// The space is recorded when a request goes out and stays after the ad is cleared, so later
// failure events can still name it.
struct Slot {
  std::shared_ptr<ads::Ad> ad;
  int64_t space = 0;
};

struct State {
  bool inited = false;
  std::shared_ptr<ads::AdNative> adNative;
  Slot slots[4];
  bool hooked = false;
};

State& S() {
  static State s;
  if (!s.hooked) {
    // Set before registering, and left set by the reset, so the hook is added only once. The hook
    // drops the ad references without calling Destroy.
    s.hooked = true;
    engine::Application::AddResetHook([] {
      State& st = S();
      st.inited = false;
      st.adNative.reset();
      for (Slot& sl : st.slots) sl = Slot{};
    });
  }
  return s;
}

Slot& SlotOf(AdKind k) { return S().slots[static_cast<int>(k)]; }

struct Keys {
  const std::string *loaded, *loadFail, *show, *click, *close;
  const char* label;  // "reward", ... in the destroy warning
  const char* load;   // "LoadRewardVideo", ... in the exception warning
};

const Keys& KeysOf(AdKind k) {
  using M = DirichletAdMgr;
  // Rows are picked by the numeric value of AdKind, so their order must match the enum, as must
  // the size of State::slots.
  static const Keys keys[4] = {
      {&M::EVENT_REWARD_LOADED, &M::EVENT_REWARD_LOAD_FAIL, &M::EVENT_REWARD_SHOW, &M::EVENT_REWARD_CLICK,
       &M::EVENT_REWARD_CLOSE, "reward", "LoadRewardVideo"},
      {&M::EVENT_INTERSTITIAL_LOADED, &M::EVENT_INTERSTITIAL_LOAD_FAIL, &M::EVENT_INTERSTITIAL_SHOW,
       &M::EVENT_INTERSTITIAL_CLICK, &M::EVENT_INTERSTITIAL_CLOSE, "interstitial", "LoadInterstitial"},
      {&M::EVENT_BANNER_LOADED, &M::EVENT_BANNER_LOAD_FAIL, &M::EVENT_BANNER_SHOW, &M::EVENT_BANNER_CLICK,
       &M::EVENT_BANNER_CLOSE, "banner", "LoadBanner"},
      {&M::EVENT_SPLASH_LOADED, &M::EVENT_SPLASH_LOAD_FAIL, &M::EVENT_SPLASH_SHOW, &M::EVENT_SPLASH_CLICK,
       &M::EVENT_SPLASH_CLOSE, "splash", "LoadSplash"},
  };
  return keys[static_cast<int>(k)];
}

void Warn(const std::string& text) { engine::LogWarning("[DirichletAdMgr] " + text); }

// Spaces cross as numbers, never as big integers.
engine::Object Num(int64_t v) { return engine::Object(static_cast<double>(v)); }

// The SDK's threads hand over here; the main thread runs at once.
void OnMain(std::function<void()> fn) {
  // On the main thread fn runs before OnMain returns, so a callback the SDK raises inside Load or
  // Init dispatches its event before that call has finished.
  if (engine::IsMainThread())
    fn();
  else
    engine::PostToMainThread(std::move(fn));
}

// Runs on the main thread once an ad is closed. The event goes out first, so a handler may already
// request the next ad while this one still exists.
void Closed(AdKind kind, int64_t space, const std::weak_ptr<ads::Ad>& weak) {
  DirichletAdMgr::DispatchSafe(*KeysOf(kind).close, {Num(space)});
  if (kind == AdKind::Banner) return;  // stays until HideBanner
  // An ad that is already gone needs no destroying.
  auto ad = weak.lock();
  if (!ad) return;
  try {
    ad->Destroy();
  } catch (const std::exception& e) {
    Warn(std::string(KeysOf(kind).label) + " destroy failed: " + e.what());
  }
  Slot& slot = SlotOf(kind);
  // The close handler may have put a newer ad in the slot; only the ad that closed is cleared.
  // This happens even when Destroy threw.
  if (slot.ad == ad) slot.ad = nullptr;
}

void Loaded(AdKind kind, std::shared_ptr<ads::Ad> ad) {
  Slot& slot = SlotOf(kind);
  // A null ad is stored too, which empties the slot before the failure is reported.
  slot.ad = ad;
  const Keys& k = KeysOf(kind);
  if (!ad) {
    DirichletAdMgr::DispatchSafe(*k.loadFail, {Num(slot.space), "null_ad", "loaded ad is null"});
    return;
  }
  // The callbacks take a copy of the space, so a later load of the same kind does not change what
  // this ad's events report.
  int64_t space = slot.space;
  // The ad holds its own callbacks; a shared pointer captured in onClosed would form a cycle and
  // keep the ad alive for good.
  std::weak_ptr<ads::Ad> weak = ad;
  ad->onShown = [kind, space] {
    OnMain([kind, space] { DirichletAdMgr::DispatchSafe(*KeysOf(kind).show, {Num(space)}); });
  };
  ad->onClicked = [kind, space] {
    OnMain([kind, space] { DirichletAdMgr::DispatchSafe(*KeysOf(kind).click, {Num(space)}); });
  };
  ad->onClosed = [kind, space, weak] { OnMain([kind, space, weak] { Closed(kind, space, weak); }); };
  if (kind == AdKind::Reward) {
    ad->onRewardVerify = [](const ads::RewardInfo* info) {
      // The record is copied before the thread change, since the pointer need not stay valid after
      // the callback. A null one is replaced by a default RewardInfo.
      ads::RewardInfo r = info ? *info : ads::RewardInfo{};
      OnMain([r] {
        DirichletAdMgr::DispatchSafe(
            DirichletAdMgr::EVENT_REWARD_VERIFY,
            {engine::Object(r.verified), engine::Object(r.amount), engine::Object(r.name)});
      });
    };
  }
  // Sent last, so that a handler which shows the ad at once finds the slot filled and the
  // callbacks attached.
  DirichletAdMgr::DispatchSafe(*k.loaded, {Num(space)});
}

// The slot's ad is left alone, so one loaded earlier can still be shown after a failed load.
void LoadFailed(AdKind kind, std::optional<ads::AdError> error) {
  std::string code = error ? error->code : "unknown";
  std::string message = error ? error->message : "load failed";
  DirichletAdMgr::DispatchSafe(*KeysOf(kind).loadFail, {Num(SlotOf(kind).space), code, message});
}

// Steps 1 to 4 of a load, for every kind.
void Load(AdKind kind, double spaceId, const std::function<void(ads::AdRequest&)>& fill) {
  const Keys& k = KeysOf(kind);
  try {
    // Converted inside the try, so a NaN space becomes a load-failed event with the code
    // "exception" instead of an error in the caller.
    int64_t space = DirichletAdMgr::ToInt64(spaceId, "ad space");
    State& s = S();
    if (!s.adNative) {
      Warn("SDK not initialized, call Init() first.");
      DirichletAdMgr::DispatchSafe(*k.loadFail, {Num(space), "not_initialized", "call Init() first"});
      return;
    }
    ads::AdRequest req;
    req.spaceId = space;
    // fill is called right here and not kept, which is why the callers' lambdas may capture their
    // arguments by reference.
    fill(req);
    SlotOf(kind).space = space;
    auto loaded = [kind](std::shared_ptr<ads::Ad> ad) { OnMain([kind, ad] { Loaded(kind, ad); }); };
    auto failed = [kind](const ads::AdError* e) {
      std::optional<ads::AdError> err;
      // Copied for the same reason as the reward record: the error is read later, perhaps on
      // another thread.
      if (e) err = *e;
      OnMain([kind, err] { LoadFailed(kind, err); });
    };
    switch (kind) {
      case AdKind::Reward:
        s.adNative->LoadRewardVideo(req, loaded, failed);
        break;
      case AdKind::Interstitial:
        s.adNative->LoadInterstitial(req, loaded, failed);
        break;
      case AdKind::Banner:
        s.adNative->LoadBanner(req, loaded, failed);
        break;
      case AdKind::Splash:
        s.adNative->LoadSplash(req, loaded, failed);
        break;
    }
  } catch (const std::exception& e) {
    Warn(std::string(k.load) + " exception: " + e.what());
    // Reports the raw number, because the conversion itself may be what failed.
    DirichletAdMgr::DispatchSafe(*k.loadFail, {engine::Object(spaceId), "exception", e.what()});
  }
}

bool Ready(AdKind kind) {
  const Slot& slot = SlotOf(kind);
  return slot.ad && slot.ad->IsLoaded();
}

// Checks readiness again before dereferencing the slot, and answers false for a missing ad, an
// exception or a refusal by the SDK.
bool Show(AdKind kind, const char* name, const std::function<bool(ads::Ad&)>& show) {
  if (!Ready(kind)) return false;
  try {
    return show(*SlotOf(kind).ad);
  } catch (const std::exception& e) {
    Warn(std::string(name) + " exception: " + e.what());
    return false;
  }
}

void InitSucceeded() {
  State& s = S();
  s.inited = true;
  try {
    // Created before the success event, so a handler can start loading ads from it.
    s.adNative = ads::AdSdk::CreateAdNative();
  } catch (const std::exception& e) {
    s.adNative = nullptr;
    Warn(std::string("CreateAdNative failed: ") + e.what());
  }
  engine::LogInfo("[DirichletAdMgr] init success, version=" + DirichletAdMgr::GetVersion());
  DirichletAdMgr::DispatchSafe(DirichletAdMgr::EVENT_INIT_SUCCESS, {});
}

void InitFailed(std::optional<ads::AdError> error) {
  // With the flag down, a later Init goes to the SDK again instead of taking the shortcut.
  S().inited = false;
  std::string code = error ? error->code : "unknown";
  std::string message = error ? error->message : "init failed";
  Warn("init fail: " + code + " / " + message);
  DirichletAdMgr::DispatchSafe(DirichletAdMgr::EVENT_INIT_FAIL, {code, message});
}

bool Given(const DirichletAdMgr::Text& t) { return t && !t->empty(); }

}  // namespace

int64_t DirichletAdMgr::ToInt64(double value, const char* what) {
  // 2^63 is exact as a double; the range is [-2^63, 2^63).
  constexpr double kLimit = 9223372036854775808.0;
  double t = std::trunc(value);
  // Checked before the cast, since casting a double outside the range is undefined. For example
  // 12.9 gives 12 and -2.7 gives -2; -2^63 passes, while 2^63, NaN and infinity throw.
  if (!std::isfinite(t) || t < -kLimit || t >= kLimit)
    throw std::out_of_range(std::string(what) + " " + std::to_string(value) +
                            " is not a number within 64 bits");
  return static_cast<int64_t>(t);
}

void DirichletAdMgr::DispatchSafe(const std::string& eventKey, const engine::ObjectArray& args) {
  // Load and Init dispatch from inside their own try and catch blocks; a handler's error let
  // through here would trigger a second failure event or escape to the caller.
  try {
    EventCenter::Dispatch(eventKey, args);
  } catch (const std::exception& e) {
    Warn("Dispatch " + eventKey + " failed: " + e.what());
  }
}

bool DirichletAdMgr::IsInitialized() {
  // Both this manager's flag and the SDK must agree; until the success callback has run, the SDK
  // is not asked.
  if (!S().inited) return false;
  try {
    return ads::AdSdk::IsInitialized();
  } catch (const std::exception& e) {
    Warn(std::string("IsInitialized failed: ") + e.what());
    return false;
  }
}

void DirichletAdMgr::Init(double mediaId, const Text& mediaKey) {
  Init(mediaId, mediaKey, std::string("game"), std::string("default"), false, true);
}

void DirichletAdMgr::Init(double mediaId, const Text& mediaKey, const Text& mediaName, const Text& channel,
                          bool enableDebug, bool allowIDFA) {
  // A repeated call only announces success again, and its new arguments are ignored.
  if (S().inited) {
    DispatchSafe(EVENT_INIT_SUCCESS, {});
    return;
  }
  try {
    ads::AdConfig c;
    c.mediaId = ToInt64(mediaId, "media id");
    c.mediaKey = mediaKey.value_or("");
    // A missing or empty name falls back to "game", while a missing or empty channel leaves the
    // config's own default.
    c.mediaName = Given(mediaName) ? *mediaName : "game";
    c.debug = enableDebug;
    c.allowIDFA = allowIDFA;
    if (Given(channel)) c.channel = *channel;
    ads::AdSdk::Init(
        c, [] { OnMain(InitSucceeded); },
        [](const ads::AdError* e) {
          std::optional<ads::AdError> err;
          if (e) err = *e;
          OnMain([err] { InitFailed(err); });
        });
  } catch (const std::exception& e) {
    Warn(std::string("Init exception: ") + e.what());
    DispatchSafe(EVENT_INIT_FAIL, {"exception", e.what()});
  }
}

void DirichletAdMgr::RequestPermission() {
  try {
    ads::AdSdk::RequestPermissionIfNeeded();
  } catch (const std::exception& e) {
    Warn(std::string("RequestPermission failed: ") + e.what());
  }
}

std::string DirichletAdMgr::GetVersion() {
  try {
    return ads::AdSdk::Version();
  } catch (const std::exception& e) {
    Warn(std::string("GetVersion failed: ") + e.what());
    return "unknown";
  }
}

void DirichletAdMgr::LoadRewardVideo(double spaceId) {
  // Empty texts and a zero amount set none of the optional request fields.
  LoadRewardVideo(spaceId, std::string(), std::string(), 0);
}

void DirichletAdMgr::LoadRewardVideo(double spaceId, const Text& userId, const Text& rewardName,
                                     int rewardAmount) {
  Load(AdKind::Reward, spaceId, [&](ads::AdRequest& r) {
    if (Given(userId)) r.userId = *userId;
    if (Given(rewardName)) r.rewardName = *rewardName;
    // Zero or a negative amount keeps the request's default.
    if (rewardAmount > 0) r.rewardAmount = rewardAmount;
  });
}

bool DirichletAdMgr::IsRewardReady() { return Ready(AdKind::Reward); }

bool DirichletAdMgr::ShowRewardVideo() {
  if (!Ready(AdKind::Reward)) {
    Warn("ShowRewardVideo: ad not ready");
    // Besides returning false, a show without a ready ad is reported as a load failure, with the
    // space of the last request. Interstitials do the same; banners and splashes only warn.
    DispatchSafe(EVENT_REWARD_LOAD_FAIL,
                 {Num(SlotOf(AdKind::Reward).space), "not_ready", "reward ad not loaded"});
    return false;
  }
  return Show(AdKind::Reward, "ShowRewardVideo", [](ads::Ad& a) { return a.Show(); });
}

void DirichletAdMgr::LoadInterstitial(double spaceId) { LoadInterstitial(spaceId, std::string()); }

void DirichletAdMgr::LoadInterstitial(double spaceId, const Text& userId) {
  Load(AdKind::Interstitial, spaceId, [&](ads::AdRequest& r) {
    if (Given(userId)) r.userId = *userId;
  });
}

bool DirichletAdMgr::ShowInterstitial() {
  if (!Ready(AdKind::Interstitial)) {
    Warn("ShowInterstitial: ad not ready");
    DispatchSafe(EVENT_INTERSTITIAL_LOAD_FAIL,
                 {Num(SlotOf(AdKind::Interstitial).space), "not_ready", "interstitial ad not loaded"});
    return false;
  }
  return Show(AdKind::Interstitial, "ShowInterstitial", [](ads::Ad& a) { return a.Show(); });
}

void DirichletAdMgr::LoadBanner(double spaceId) { LoadBanner(spaceId, std::string()); }

void DirichletAdMgr::LoadBanner(double spaceId, const Text& userId) {
  Load(AdKind::Banner, spaceId, [&](ads::AdRequest& r) {
    if (Given(userId)) r.userId = *userId;
  });
}

bool DirichletAdMgr::ShowBanner(bool bottom) {
  if (!Ready(AdKind::Banner)) {
    Warn("ShowBanner: ad not ready");
    return false;
  }
  return Show(AdKind::Banner, "ShowBanner", [bottom](ads::Ad& a) {
    return a.Show(ads::BannerShowOptions{bottom ? ads::BannerAlign::Bottom : ads::BannerAlign::Top, 0});
  });
}

void DirichletAdMgr::HideBanner() {
  Slot& slot = SlotOf(AdKind::Banner);
  if (slot.ad) {
    try {
      slot.ad->Destroy();
    } catch (const std::exception& e) {
      Warn(std::string("HideBanner exception: ") + e.what());
    }
  }
  // Cleared even if Destroy threw, so the banner counts as not ready until another load succeeds.
  slot.ad = nullptr;
}

void DirichletAdMgr::LoadSplash(double spaceId) {
  Load(AdKind::Splash, spaceId, [](ads::AdRequest& r) {
    // A splash request takes the screen size at the moment of loading, not of showing.
    r.expressWidth = engine::Screen::width();
    r.expressHeight = engine::Screen::height();
  });
}

bool DirichletAdMgr::ShowSplash() {
  if (!Ready(AdKind::Splash)) {
    Warn("ShowSplash: ad not ready");
    return false;
  }
  return Show(AdKind::Splash, "ShowSplash", [](ads::Ad& a) { return a.Show(); });
}
