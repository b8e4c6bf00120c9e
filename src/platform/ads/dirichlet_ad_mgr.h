// The advertising manager: the script initialises the SDK, loads an ad of a
// kind for an ad space, shows it when ready and learns every outcome from
// events. One ad of each kind is kept; reward, interstitial and splash ads
// are destroyed when they close. Nothing the SDK or an event handler raises
// reaches the script.
//
// The SDK may notify from any thread: every notification is queued to the
// main thread before it changes state or dispatches. Ad spaces and the
// media id arrive as numbers and are truncated to 64 bits; one that is not
// finite or does not fit takes the exception path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/object.h"

class DirichletAdMgr {
 public:
  using Text = std::optional<std::string>;

  static inline const std::string EVENT_INIT_SUCCESS = "DIRICHLET_AD_INIT_SUCCESS";
  static inline const std::string EVENT_INIT_FAIL = "DIRICHLET_AD_INIT_FAIL";
  static inline const std::string EVENT_REWARD_LOADED = "DIRICHLET_AD_REWARD_LOADED";
  static inline const std::string EVENT_REWARD_LOAD_FAIL = "DIRICHLET_AD_REWARD_LOAD_FAIL";
  static inline const std::string EVENT_REWARD_SHOW = "DIRICHLET_AD_REWARD_SHOW";
  static inline const std::string EVENT_REWARD_CLICK = "DIRICHLET_AD_REWARD_CLICK";
  static inline const std::string EVENT_REWARD_CLOSE = "DIRICHLET_AD_REWARD_CLOSE";
  static inline const std::string EVENT_REWARD_VERIFY = "DIRICHLET_AD_REWARD_VERIFY";
  static inline const std::string EVENT_INTERSTITIAL_LOADED = "DIRICHLET_AD_INTERSTITIAL_LOADED";
  static inline const std::string EVENT_INTERSTITIAL_LOAD_FAIL = "DIRICHLET_AD_INTERSTITIAL_LOAD_FAIL";
  static inline const std::string EVENT_INTERSTITIAL_SHOW = "DIRICHLET_AD_INTERSTITIAL_SHOW";
  static inline const std::string EVENT_INTERSTITIAL_CLICK = "DIRICHLET_AD_INTERSTITIAL_CLICK";
  static inline const std::string EVENT_INTERSTITIAL_CLOSE = "DIRICHLET_AD_INTERSTITIAL_CLOSE";
  static inline const std::string EVENT_BANNER_LOADED = "DIRICHLET_AD_BANNER_LOADED";
  static inline const std::string EVENT_BANNER_LOAD_FAIL = "DIRICHLET_AD_BANNER_LOAD_FAIL";
  static inline const std::string EVENT_BANNER_SHOW = "DIRICHLET_AD_BANNER_SHOW";
  static inline const std::string EVENT_BANNER_CLICK = "DIRICHLET_AD_BANNER_CLICK";
  static inline const std::string EVENT_BANNER_CLOSE = "DIRICHLET_AD_BANNER_CLOSE";
  static inline const std::string EVENT_SPLASH_LOADED = "DIRICHLET_AD_SPLASH_LOADED";
  static inline const std::string EVENT_SPLASH_LOAD_FAIL = "DIRICHLET_AD_SPLASH_LOAD_FAIL";
  static inline const std::string EVENT_SPLASH_SHOW = "DIRICHLET_AD_SPLASH_SHOW";
  static inline const std::string EVENT_SPLASH_CLICK = "DIRICHLET_AD_SPLASH_CLICK";
  static inline const std::string EVENT_SPLASH_CLOSE = "DIRICHLET_AD_SPLASH_CLOSE";

  static bool IsInitialized();
  static void Init(double mediaId, const Text& mediaKey);
  static void Init(double mediaId, const Text& mediaKey, const Text& mediaName, const Text& channel,
                   bool enableDebug, bool allowIDFA);
  static void RequestPermission();
  static std::string GetVersion();
  static void LoadRewardVideo(double spaceId);
  static void LoadRewardVideo(double spaceId, const Text& userId, const Text& rewardName, int rewardAmount);
  static bool IsRewardReady();
  static bool ShowRewardVideo();
  static void LoadInterstitial(double spaceId);
  static void LoadInterstitial(double spaceId, const Text& userId);
  static bool ShowInterstitial();
  static void LoadBanner(double spaceId);
  static void LoadBanner(double spaceId, const Text& userId);
  static bool ShowBanner(bool bottom);
  static void HideBanner();
  static void LoadSplash(double spaceId);
  static bool ShowSplash();

  /// Dispatches through the event centre; a handler's error is a warning.
  static void DispatchSafe(const std::string& eventKey, const engine::ObjectArray& args);

  /// The number a request takes: truncated toward zero; throws for one
  /// that is not finite or lies outside 64 bits.
  static int64_t ToInt64(double value, const char* what);
};
