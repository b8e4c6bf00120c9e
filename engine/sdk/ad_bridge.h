// The advertising SDK bridge stand-in: initialisation, the ad loader, and
// reward video, interstitial, banner and splash ads.
//
// Calls are recorded; each answer comes from the queue of its method, then
// from the device profile's "ads" section ("answers"), then the default.
// Initialisation and load results arrive on the main thread at the next
// frame. An ad's notifications (shown, clicked, closed, reward verified)
// arrive on whatever thread raises them, as the SDK's own threads would:
// Notify may be called from any thread. The profile's "afterShow" lists
// the notifications a successful show raises, one frame after the other.
// A handler that throws is caught and logged where it is called.
//
// Profile:
//   "ads": {"answers": {"init": "success" | {"fail": {"code": "c", "message": "m"}} | {"fail": null},
//                       "loadRewardVideo": "loaded" | "null" | {"fail": {...}} | {"fail": null},
//                       "show": true | false,
//                       <any call>: {"raise": "message"}},       // the call throws
//           "version": "3.1.0",
//           "afterShow": {"reward": ["shown", "click", {"verify": [true, 10, "gold"]}, "closed"]}}
// A list answers one per call, then the last.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::sdk::ads {

struct AdError {
  std::string code, message;
};

struct AdConfig {
  int64_t mediaId = 0;
  std::string mediaKey, mediaName;
  bool debug = false, allowIDFA = true;
  std::optional<std::string> channel;
};

struct AdRequest {
  int64_t spaceId = 0;
  std::optional<std::string> userId, rewardName;
  std::optional<int> rewardAmount;
  std::optional<int> expressWidth, expressHeight;  // pixels
};

enum class AdKind { Reward, Interstitial, Banner, Splash };
const char* KindName(AdKind kind);

enum class BannerAlign { Top = 0, Bottom = 1 };
struct BannerShowOptions {
  BannerAlign align = BannerAlign::Top;
  int offset = 0;
};

struct RewardInfo {
  bool verified = false;
  int amount = 0;
  std::string name;
};

class Ad : public std::enable_shared_from_this<Ad> {
 public:
  Ad(AdKind kind, int64_t spaceId) : kind_(kind), spaceId_(spaceId) {}
  AdKind kind() const { return kind_; }
  int64_t spaceId() const { return spaceId_; }
  bool IsLoaded() const { return !destroyed_; }
  /// Shows the ad (main thread); answers the bridge's result.
  bool Show();
  bool Show(const BannerShowOptions& options);
  void Destroy();
  bool destroyed() const { return destroyed_; }

  // Notification handlers, set by the game before the ad is shown.
  std::function<void()> onShown, onClicked, onClosed;
  /// Null when the notification carries no data.
  std::function<void(const RewardInfo*)> onRewardVerify;

  // Test side: raise a notification on the calling thread.
  void NotifyShown();
  void NotifyClicked();
  void NotifyClosed();
  void NotifyReward(std::optional<RewardInfo> info);
  int showCount() const { return shows_; }

 private:
  AdKind kind_;
  int64_t spaceId_;
  std::atomic<bool> destroyed_{false};
  std::atomic<int> shows_{0};
};

using LoadedFn = std::function<void(std::shared_ptr<Ad>)>;
/// The error record is null when the bridge gives none.
using FailFn = std::function<void(const AdError*)>;

class AdNative {
 public:
  void LoadRewardVideo(const AdRequest& request, LoadedFn loaded, FailFn failed);
  void LoadInterstitial(const AdRequest& request, LoadedFn loaded, FailFn failed);
  void LoadBanner(const AdRequest& request, LoadedFn loaded, FailFn failed);
  void LoadSplash(const AdRequest& request, LoadedFn loaded, FailFn failed);
};

struct AdCall {
  std::string method;
  nlohmann::json args;
};

class AdSdk {
 public:
  static void Init(const AdConfig& config, std::function<void()> success, FailFn failed);
  static bool IsInitialized();
  static std::string Version();
  static void RequestPermissionIfNeeded();
  static std::shared_ptr<AdNative> CreateAdNative();

  // Test side (main thread).
  static const std::vector<AdCall>& Calls();
  static int CallCount(const std::string& method);
  static void QueueAnswer(const std::string& method, nlohmann::json answer);
  /// The last ad a load answered, of that kind (null when none).
  static std::shared_ptr<Ad> LastAd(AdKind kind);
};

}  // namespace engine::sdk::ads
