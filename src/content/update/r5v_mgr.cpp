/*
 * Runs the content update as a chain of coroutines and downloader callbacks around one shared
 * manager. RunInit opens the package, has the version and manifest updated, and creates a
 * downloader to learn how many files are needed. If there are some, the flow ends at the dialog
 * and StartDownload picks it up when the user confirms; if there are none, it goes straight to
 * DoNext. A successful download ends in DoNext too, which replaces the update screen and starts
 * the scene load. The later steps reach the package through GlobalVar::MainAssetsPackage, so
 * RunInit sets that first.
 */
#include "src/content/update/r5v_mgr.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/assets/manifest.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "src/content/assets/asset_mgr.h"
#include "src/content/bundles/stable_bundle_protection.h"
#include "src/content/update/ui_r5v_view.h"
#include "src/platform/zorv/zorv_sdk_mgr.h"
#include "src/shell/game_settings.h"
#include "src/shell/ui_start_views.h"

namespace {
std::shared_ptr<R5VMgr>& Slot() {
  static std::shared_ptr<R5VMgr> inst;
  return inst;
}

int64_t UnixSecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string ModeName(int mode) {
  // Only 0 to 3 are cast to the enum; another value, such as 7, is logged as its number.
  if (mode >= 0 && mode <= 3) return engine::PlayModeName(static_cast<engine::EPlayMode>(mode));
  return std::to_string(mode);
}
}  // namespace

/* SERVICES */

RemoteServices::RemoteServices(std::string defaultHostServer, std::string fallbackHostServer)
    : _defaultHostServer(std::move(defaultHostServer)), _fallbackHostServer(std::move(fallbackHostServer)) {}

std::string RemoteServices::GetRemoteMainURL(const std::string& fileName) {
  return _defaultHostServer + "/" + fileName;
}

std::string RemoteServices::GetRemoteFallbackURL(const std::string& fileName) {
  return _fallbackHostServer + "/" + fileName;
}

bool GameQueryServices::Query(const std::string& packageName, const std::string& fileName,
                              const std::string& /*fileCRC*/) {
  // Both names come from the server's manifest: only plain names may
  // address a file of the built-in folder.
  if (!engine::IsSafeFileName(packageName) || !engine::IsSafeFileName(fileName)) return false;
  const std::string& root = engine::Application::Get().streamingAssetsPath();
  if (root.empty()) return false;
  // With an error_code the lookup answers false on a file system error instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(root) / packageName / fileName, ec);
}

/* THE MANAGER */

std::string R5VMgr::LastResVer = "-1";
int64_t R5VMgr::StartR5VTime = 0;
int R5VMgr::CurR5VDownloadFileNum = 0;
int R5VMgr::Timeout = 60;
std::string R5VMgr::SimulateManifestPath;
std::string R5VMgr::SimulateSourceRoot;
std::function<void(const std::string&)> R5VMgr::SceneLoadFailed;

R5VMgr* R5VMgr::Instance() {
  auto& s = Slot();
  if (!s) s = std::make_shared<R5VMgr>();
  return s.get();
}

void R5VMgr::ResetInstance() {
  // This drops only the slot's reference: a RunInit still suspended holds its own, so the old
  // manager lives until that flow ends.
  Slot().reset();
  LastResVer = "-1";
  StartR5VTime = 0;
  CurR5VDownloadFileNum = 0;
  Timeout = 60;
  SimulateManifestPath.clear();
  SimulateSourceRoot.clear();
  SceneLoadFailed = nullptr;
}

int R5VMgr::SizeTotal(int64_t bytes) {
  // Rounds up to whole KiB: 1 byte gives 1, 2048 give 2 and 2049 give 3. The cast to float comes
  // first, so 16777217 bytes become 16777216 and give 16384.
  float kib = std::ceil(static_cast<float>(bytes) * (1.0f / 1024.0f));
  // The cast of a float past int's range is undefined: clamp first.
  if (!(kib > 0)) return 0;
  // The bound is 2^31, one above int's maximum, because the maximum itself has no exact float
  // form.
  if (kib >= 2147483648.0f) return std::numeric_limits<int>::max();
  return static_cast<int>(kib);
}

bool R5VMgr::IsPublisherSDKMgr() { return ZorvSDKMgr::Current() != nullptr; }

void R5VMgr::SubmitR5VBiData(int start_or_end, int size_total,
                             const std::optional<std::string>& version_start,
                             const std::optional<std::string>& version_end, int64_t time,
                             int64_t size_downloaded) {
  if (ZorvSDKMgr* m = ZorvSDKMgr::Current())
    m->SubmitR5VBiData(start_or_end, size_total, version_start, version_end, time, size_downloaded);
}

std::string R5VMgr::GetHostServerPath() {
  const GameSettings* s = GameSettings::Inst.get();
  if (!s) return "";
  // Mode 3 uses its own address as it stands, with no platform folder, version or channel
  // appended.
  if (s->AssetPlayMode == 3) return s->WebGLServerURL.value_or("");
  std::string folder;
  switch (GameSettings::ActualDevicePlatform()) {
    case DevicePlatform::IOS:
      folder = "ios/";
      break;
    case DevicePlatform::Android:
      folder = "android/";
      break;
    default:
      folder = "pc/";
      break;
  }
  // No separator is put after HostServerURL, so the setting has to end in a slash itself. On
  // Android, "host/" with Ver "1.2" gives "host/android/1.2", and a channel "beta" extends it to
  // "host/android/1.2/beta".
  std::string path = s->HostServerURL.value_or("") + folder + s->Ver.value_or("");
  std::string channel = StableBundleProtection::GetResourceChannel();
  if (!channel.empty()) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    path += "/" + channel;
  }
  return path;
}

// shared_from_this needs a manager owned by a shared_ptr, which Instance provides. The flow keeps
// that reference, so the manager stays alive across the suspensions.
engine::Task<bool> R5VMgr::Init(int mode) { return RunInit(shared_from_this(), mode); }

engine::Task<bool> R5VMgr::RunInit(std::shared_ptr<R5VMgr> self, int mode) {
  // Nobody awaits this flow: what stops it must reach the log as an error.
  try {
    engine::LogInfo("===== R5VMgr.Init " + ModeName(mode) + " =====");
    StableBundleProtection::Initialize();
    engine::Assets::Initialize();
    auto package = engine::Assets::CreatePackage(kPackageName);
    GlobalVar::MainAssetsPackage = package;
    engine::Assets::SetDefaultPackage(package);

    engine::InitializeParameters params;
    switch (mode) {
      case 0:
        params.playMode = engine::EPlayMode::EditorSimulateMode;
        params.simulateManifestPath = SimulateManifestPath;
        params.simulateSourceRoot = SimulateSourceRoot;
        break;
      case 1:
        params.playMode = engine::EPlayMode::OfflinePlayMode;
        params.decryptionServices = std::make_shared<MyFileStreamDecryption>();
        break;
      case 2:
      case 3: {
        params.playMode = static_cast<engine::EPlayMode>(mode);
        params.buildinQueryServices = std::make_shared<GameQueryServices>();
        params.remoteServices = std::make_shared<RemoteServices>(GetHostServerPath(), GetHostServerPath());
        if (mode == 2) params.decryptionServices = std::make_shared<MyFileStreamDecryption>();
        break;
      }
      default:
        params.playMode = static_cast<engine::EPlayMode>(mode);
        break;
    }
    auto init = co_await package->InitializeAsync(std::move(params));
    if (!init.success) engine::LogWarning("R5VMgr: package initialisation: " + init.error);

    // The flow goes on after a failed manifest update as well. _resVer is then still empty, which
    // is why its readers use value_or or test it first.
    co_await self->UpdatePackageVersion();
    self->CreateDownloader();
    int count = self->_downloader->TotalDownloadCount();
    if (count != 0) {
      engine::LogInfo("有资源需要更新！文件数量：" + std::to_string(count));
      if (UI_R5VView::View) {
        UI_R5VView::View->ShowDialog(self->_downloader->TotalDownloadBytes());
        UI_R5VView::View->SetVersion(GameSettings::Inst ? GameSettings::Inst->Ver.value_or("") : "",
                                     self->_resVer.value_or(""));
      } else {
        engine::LogWarning("R5VMgr: no update screen to ask about the download");
      }
      self->_initialized = true;
      co_return true;
    }
    co_await self->DoNext();
    co_return true;
  } catch (const std::exception& e) {
    engine::LogError(std::string("R5VMgr.Init failed: ") + e.what());
  }
  co_return false;
}

engine::Task<bool> R5VMgr::UpdatePackageVersion() {
  engine::LogInfo("===== Boot_R5V.UpdatePackageVersion =====");
  auto package = GlobalVar::MainAssetsPackage;
  // Read before the manifest update, so that it names the version being replaced; the BI reports
  // send it as the start version and _resVer as the end version.
  LastResVer = package->GetPackageVersion();
  auto version = co_await package->RequestPackageVersionAsync(true, Timeout);
  auto manifest = co_await package->UpdatePackageManifestAsync(version.version, true, Timeout);
  if (manifest.success) {
    _resVer = version.version;
    engine::PlayerPrefs::SetString(PlayerPrefsKey_LocalResVer, version.version);
    engine::PlayerPrefs::Save();
    co_return true;
  }
  engine::LogError(manifest.error);
  co_return false;
}

void R5VMgr::CreateDownloader() {
  _downloader = GlobalVar::MainAssetsPackage->CreateResourceDownloader(10, 3, Timeout);
}

void R5VMgr::StartDownload() {
  engine::LogInfo("===== Boot_R5V.StartDownload =====");
  // A second confirmation (a double click, the delayed self-confirmation)
  // must not start a second download of the same files.
  if (_downloadStarted || !_downloader) return;
  // Nothing clears this flag, so one manager begins at most one download, even if that download
  // fails.
  _downloadStarted = true;
  int64_t total = _downloader->TotalDownloadBytes();
  if (IsPublisherSDKMgr()) {
    // A report that throws is logged and dropped here, so it cannot keep the download from
    // starting.
    try {
      StartR5VTime = UnixSecondsNow();
      CurR5VDownloadFileNum = -1;
      SubmitR5VBiData(1, SizeTotal(total), LastResVer, _resVer, 0, 0);
    } catch (const std::exception& e) {
      engine::LogError("BI 开始R5V 埋点 失败!");
      engine::LogError(e.what());
    }
  }
  // The manager owns the downloader, which stores these callbacks. Capturing a shared_ptr would
  // close a cycle and keep both alive; with a weak one, a callback arriving after the manager is
  // gone does nothing.
  std::weak_ptr<R5VMgr> weak = weak_from_this();
  _downloader->OnDownloadErrorCallback = [weak](const std::string& file, const std::string& error) {
    if (auto self = weak.lock()) self->OnDownloadErrorCallback(file, error);
  };
  _downloader->OnDownloadProgressCallback = [weak](int tc, int cc, int64_t tb, int64_t cb) {
    if (auto self = weak.lock()) self->OnDownloadProgressCallback(tc, cc, tb, cb);
  };
  _downloader->OnDownloadOverCallback = [weak](bool ok) {
    if (auto self = weak.lock()) self->OnDownloadOverCallback(ok);
  };
  // Begun last, so that even a callback fired at once finds its handler in place.
  _downloader->BeginDownload();
}

void R5VMgr::OnDownloadErrorCallback(const std::string&, const std::string& error) {
  engine::LogError("R5V失败 " + error);
}

void R5VMgr::OnDownloadProgressCallback(int totalDownloadCount, int currentDownloadCount,
                                        int64_t totalDownloadBytes, int64_t currentDownloadBytes) {
  if (UI_R5VView::View)
    UI_R5VView::View->ShowProgress(totalDownloadCount, currentDownloadCount, totalDownloadBytes,
                                   currentDownloadBytes);
  CurR5VDownloadFileNum = currentDownloadCount;
}

void R5VMgr::OnDownloadOverCallback(bool isSucceed) {
  engine::LogInfo("===== Boot_R5V.OnDownloadOverCallback =====");
  if (isSucceed && IsPublisherSDKMgr()) {
    try {
      int size = SizeTotal(_downloader ? _downloader->TotalDownloadBytes() : 0);
      // The duration is counted from the StartR5VTime set with the start report. The same KiB
      // figure serves as total and as downloaded size: 5000000 bytes are sent as 4883 in both
      // places.
      SubmitR5VBiData(2, size, LastResVer, _resVer, UnixSecondsNow() - StartR5VTime, size);
    } catch (const std::exception& e) {
      engine::LogError("BI R5V结束 埋点 失败!");
      engine::LogError(e.what());
    }
  }
  engine::LogInfo(std::string("R5V结束 ") + (isSucceed ? "True" : "False"));
  // After a failure the update screen stays up and the hand-over is not run.
  if (!isSucceed) return;
  // Without a reached version the preference keeps the one it names.
  if (_resVer) {
    engine::PlayerPrefs::SetString(PlayerPrefsKey_LocalResVer, *_resVer);
    engine::PlayerPrefs::Save();
  }
  // This is a plain callback and cannot co_await, so the hand-over is spawned.
  engine::Spawn(DoNext());
}

engine::Task<bool> R5VMgr::DoNext() {
  // The static View also guards the hand-over: the first call takes it away, so a second finds
  // null and answers false without creating another start view.
  if (!UI_R5VView::View) co_return false;
  // Moved to a local first, so that code run by Dispose already sees View as null while the object
  // itself stays alive.
  auto view = std::move(UI_R5VView::View);
  UI_R5VView::View.reset();
  view->Dispose();
  ShowOnUIRoot(engine::ui::UIPackage::CreateObject("GameStart", "GameStartView"));
  engine::LogInfo(std::string("R5VMgr: loading the scene ") + kNextScene);
  // Spawned on its own so that DoNext can finish without waiting for the load. The lambda captures
  // nothing, because its temporary closure is gone before the coroutine resumes.
  engine::Spawn([]() -> engine::Task<void> {
    auto scene =
        co_await AssetMgr::Inst()->LoadSceneAsync(kNextScene, engine::LoadSceneMode::Single, false, 100);
    if (!scene.IsValid() && SceneLoadFailed) SceneLoadFailed(kNextScene);
  }());
  co_return true;
}
