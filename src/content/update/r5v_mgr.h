// The hot update: brings the content package "Main" up to date before the
// game proper starts. The update screen starts it once built; it opens the
// package in the settings' play mode, asks the content server for the
// newest version and manifest, lets the screen ask the user, downloads,
// records the reached version and hands over to the start view and the
// scene "Scenes/Boot_R5V". Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/package.h"
#include "engine/tasks/task.h"

/// File addresses on the content server: the host path + "/" + the name.
class RemoteServices : public engine::IRemoteServices {
 public:
  RemoteServices(std::string defaultHostServer, std::string fallbackHostServer);
  std::string GetRemoteMainURL(const std::string& fileName) override;
  std::string GetRemoteFallbackURL(const std::string& fileName) override;

 private:
  std::string _defaultHostServer;
  std::string _fallbackHostServer;
};

/// Whether a file ships inside the application: the built-in folder's
/// sub-folder `packageName` holds `fileName` (the CRC is not compared).
class GameQueryServices : public engine::IBuildinQueryServices {
 public:
  bool Query(const std::string& packageName, const std::string& fileName,
             const std::string& fileCRC) override;
};

class R5VMgr : public std::enable_shared_from_this<R5VMgr> {
 public:
  static R5VMgr* Instance();
  /// Forgets the instance and the statics (tests).
  static void ResetInstance();

  static constexpr const char* PlayerPrefsKey_LocalResVer = "PPK_LocalResVer";
  static constexpr const char* kPackageName = "Main";
  static constexpr const char* kNextScene = "Scenes/Boot_R5V";
  /// The package version active before the update ("-1" before).
  static std::string LastResVer;
  /// Unix seconds (UTC) when the download started; set with the start report.
  static int64_t StartR5VTime;
  static int CurR5VDownloadFileNum;

  /* HOST SIDE (engine options and tests) */

  /// Seconds the version request, the manifest update and a silent
  /// download may take.
  static int Timeout;
  /// Editor simulation: the simulated manifest and the loose files.
  static std::string SimulateManifestPath;
  static std::string SimulateSourceRoot;
  /// Told when the hand-over's scene load fails (it has been logged).
  static std::function<void(const std::string& scene)> SceneLoadFailed;

  bool Initialized() const { return _initialized; }
  /// The whole flow up to the dialog or the hand-over; not awaited by
  /// its caller, so a failure is logged here and answers false.
  engine::Task<bool> Init(int mode);
  static std::string GetHostServerPath();
  /// Begins the download once; later calls start nothing.
  void StartDownload();
  void OnDownloadErrorCallback(const std::string& filename, const std::string& error);
  void OnDownloadProgressCallback(int totalDownloadCount, int currentDownloadCount,
                                  int64_t totalDownloadBytes, int64_t currentDownloadBytes);
  void OnDownloadOverCallback(bool isSucceed);

  /// The BI reports' size: kibibytes in single precision, rounded up.
  static int SizeTotal(int64_t bytes);
  /// Whether the SDK manager is the publisher's (its BI reports).
  static bool IsPublisherSDKMgr();

  const std::optional<std::string>& resVer() const { return _resVer; }
  const std::shared_ptr<engine::ResourceDownloader>& downloader() const { return _downloader; }

 private:
  static engine::Task<bool> RunInit(std::shared_ptr<R5VMgr> self, int mode);
  engine::Task<bool> UpdatePackageVersion();
  void CreateDownloader();
  engine::Task<bool> DoNext();
  void SubmitR5VBiData(int start_or_end, int size_total, const std::optional<std::string>& version_start,
                       const std::optional<std::string>& version_end, int64_t time, int64_t size_downloaded);

  std::optional<std::string> _resVer;
  std::shared_ptr<engine::ResourceDownloader> _downloader;
  bool _initialized = false;
  bool _downloadStarted = false;
};
