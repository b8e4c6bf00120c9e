// Content packages: versioned sets of assets addressed by location strings.
//
// A package is created by name (Assets::CreatePackage), initialised in one of
// four play modes and then answers loads by location and type:
//   0 editor simulation: a simulated manifest (tools/packer --simulate) and
//     the loose files of the source folder; no bundles.
//   1 offline: "<package>.version" and "<package>_<version>.json" and the
//     bundles, all in the built-in folder (by default
//     Application::streamingAssetsPath() + "/" + package name).
//   2 host server, 3 web: versions and manifests from a server (the remote
//     services give each file's address: "<package>.version",
//     "<package>_<version>.json" and the bundles, as tools/packer lays them
//     out), a downloader and a local cache. Initialisation opens the cached
//     manifest of the saved version, else the built-in one, else none.
//
// The cache (host and web) under cacheRoot:
//   <package>.version                  the saved version
//   manifests/<package>_<version>.json manifests as the server sent them
//   bundles/<sha256>/<name>            verified bundles, by name and content
//   tmp/<sha256>_<name>[.part]         downloads in progress
// A bundle is placed there only after its size and SHA-256 matched, so a
// cache file never fails its check; a ".part" left by a killed client is
// resumed with a Range request. A built-in file counts only when the built-in
// manifest gives it the same SHA-256 (the query service compares names).
//
// Loads never raise and never log: they answer a Status (success, the
// object, an error code and text), and the caller decides what to log. Loaded objects are kept by
// the package for the process (a repeated load answers the same object). An
// absolute location, one with a "." or ".." segment or a backslash is a load
// failure: nothing outside the package is ever read.
//
// Awaitable loads of objects not yet loaded, and every scene load, are
// operations that advance in the frame loop (FramePhase::FrameStart), highest
// priority first and in request order among equals; an awaitable load of an
// object already loaded completes at once. Main thread only.
//
// Application::Reset destroys every package (tests start from nothing);
// operations still pending then end with the error "package destroyed".
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/bundle.h"
#include "engine/assets/manifest.h"
#include "engine/assets/stream.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/status.h"
#include "engine/net/http/http.h"
#include "engine/tasks/task.h"

namespace engine {

enum class EPlayMode : int { EditorSimulateMode = 0, OfflinePlayMode = 1, HostPlayMode = 2, WebPlayMode = 3 };
const char* PlayModeName(EPlayMode mode);

/* SERVICES */

/// What a decryption service is told of a bundle file.
struct DecryptFileInfo {
  std::string bundleName;
  std::string fileLoadPath;        // where the file lies
  uint32_t fileLoadCRC = 0;        // the manifest's CRC-32 of the plain bundle
  bool isInDownloadCache = false;  // false: the file ships with the application
};

/// A decryption service's answer: the stream of the plain bundle, which the
/// package keeps while the bundle lives and releases with it (also when the
/// bundle then fails to load), or no stream: the package reads the file
/// itself from `fileOffset` on.
struct DecryptResult {
  std::unique_ptr<Stream> managedStream;
  /// The CRC-32 the package checks on the plain bundle; 0: no check.
  uint32_t loadCRC = 0;
  /// The piece size the package reads the stream with, the CRC pass included.
  uint32_t managedReadBufferSize = 32768;
  /// Without a stream: bytes of the file before the plain bundle.
  uint64_t fileOffset = 0;
};

/// Opens bundle files as plain bundles (protected bundles plug in here).
/// Both loads raise on failure.
class IDecryptionServices {
 public:
  virtual ~IDecryptionServices() = default;
  virtual DecryptResult LoadAssetBundle(const DecryptFileInfo& info) = 0;
  /// The awaitable form, used by the package's awaitable loads.
  virtual Task<std::shared_ptr<DecryptResult>> LoadAssetBundleAsync(const DecryptFileInfo& info) = 0;
};

/// Addresses of files on the content server (host and web modes).
class IRemoteServices {
 public:
  virtual ~IRemoteServices() = default;
  virtual std::string GetRemoteMainURL(const std::string& fileName) = 0;
  virtual std::string GetRemoteFallbackURL(const std::string& fileName) = 0;
};

/// Whether a file ships inside the application (host and web modes).
class IBuildinQueryServices {
 public:
  virtual ~IBuildinQueryServices() = default;
  virtual bool Query(const std::string& packageName, const std::string& fileName,
                     const std::string& fileCRC) = 0;
};

struct InitializeParameters {
  EPlayMode playMode = EPlayMode::OfflinePlayMode;
  /// Editor simulation: the simulated manifest and the folder of loose files.
  std::string simulateManifestPath;
  std::string simulateSourceRoot;
  /// Offline/host/web: the built-in folder; "" for the default.
  std::string buildinRoot;
  /// Host/web: the local cache folder; "" for persistentDataPath()/packages/<name>.
  std::string cacheRoot;
  std::shared_ptr<IDecryptionServices> decryptionServices;
  std::shared_ptr<IBuildinQueryServices> buildinQueryServices;
  std::shared_ptr<IRemoteServices> remoteServices;
};

/* RESULTS */

/// The Status of a package answer as plain fields (the asset manager and
/// the script read `success` and `error`): built from a Status, and
/// `status()` gives it back.
struct ResultStatus {
  bool success = false;
  std::string error;
  StatusCode code = StatusCode::kUnknown;
  ResultStatus() = default;
  ResultStatus(const Status& s) : success(s.ok()), error(s.message()), code(s.code()) {}
  Status status() const { return success ? OkStatus() : Status(code, error); }
};

struct OperationResult : ResultStatus {
  using ResultStatus::ResultStatus;
};

struct VersionResult : ResultStatus {
  std::string version;
  VersionResult() = default;
  VersionResult(StatusOr<std::string> r) : ResultStatus(r.status()) {
    if (r.ok()) version = std::move(r).value();
  }
};

struct AssetResult : ResultStatus {
  std::shared_ptr<Asset> asset;
  AssetResult() = default;
  AssetResult(StatusOr<std::shared_ptr<Asset>> r) : ResultStatus(r.status()) {
    if (r.ok()) asset = std::move(r).value();
  }
};

/// The value of a loaded scene; empty (invalid) after a failed load.
struct LoadedScene {
  std::string name;
  bool IsValid() const { return !name.empty(); }
  friend bool operator==(const LoadedScene&, const LoadedScene&) = default;
};

struct SceneResult : ResultStatus {
  LoadedScene scene;
  SceneResult() = default;
  SceneResult(StatusOr<LoadedScene> r) : ResultStatus(r.status()) {
    if (r.ok()) scene = std::move(r).value();
  }
};

/// A scene load in progress. With suspendLoad the document is read but the
/// scene is built only after UnSuspend.
class SceneOperation {
 public:
  Task<SceneResult> task() const { return source_.task(); }
  bool IsDone() const { return source_.IsCompleted(); }
  bool suspended() const { return suspend_ && !IsDone(); }
  /// Lets a suspended load build its scene at the next frame.
  void UnSuspend() { suspend_ = false; }
  /// 0 queued, 0.9 read and waiting, 1 done.
  float progress() const { return IsDone() ? 1.f : doc_ ? 0.9f : 0.f; }
  const std::string& location() const { return location_; }
  LoadSceneMode mode() const { return mode_; }

 private:
  friend class ResourcePackage;
  TaskSource<SceneResult> source_;
  std::string location_;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  bool suspend_ = false;
  std::shared_ptr<SceneAsset> doc_;
};

/// Fetches what the active manifest needs and the cache lacks. Offline and
/// simulated packages need nothing: the count is 0 and BeginDownload ends at
/// once with success.
///
/// Up to downloadingMaxNumber files are in flight; a failed file is tried
/// failedTryAgain more times, then reported once by the error call-back; an
/// attempt fails after `timeout` seconds without a byte (a file may take as
/// long as it needs). Call-backs come on the main thread from the frame loop:
/// progress at most once a frame and never above the total (the bytes of a
/// failed attempt are taken back), the over call-back once at the end.
class ResourceDownloader : public std::enable_shared_from_this<ResourceDownloader> {
 public:
  using ErrorCallback = std::function<void(const std::string& fileName, const std::string& error)>;
  using ProgressCallback = std::function<void(int totalDownloadCount, int currentDownloadCount,
                                              int64_t totalDownloadBytes, int64_t currentDownloadBytes)>;
  using OverCallback = std::function<void(bool isSucceed)>;

  ResourceDownloader(int downloadingMaxNumber, int failedTryAgain, int timeout)
      : max_parallel_(downloadingMaxNumber), retries_(failedTryAgain), timeout_(timeout) {}

  int TotalDownloadCount() const { return static_cast<int>(files_.size()); }
  int64_t TotalDownloadBytes() const;
  int CurrentDownloadCount() const { return current_count_; }
  int64_t CurrentDownloadBytes() const { return current_bytes_; }
  int downloadingMaxNumber() const { return max_parallel_; }
  int failedTryAgain() const { return retries_; }
  int timeout() const { return timeout_; }
  const std::vector<BundleInfo>& files() const { return files_; }

  ErrorCallback OnDownloadErrorCallback;
  ProgressCallback OnDownloadProgressCallback;
  OverCallback OnDownloadOverCallback;

  /// Starts the download; the over call-back reports the end. A second call
  /// starts nothing.
  void BeginDownload();
  bool IsDone() const { return done_; }
  bool Succeeded() const { return succeeded_; }
  /// Transfers in flight now, and the most there ever were at once.
  int InFlight() const { return in_flight_; }
  int MaxInFlight() const { return max_in_flight_; }

  /// Advances every running download (the frame hook).
  static void UpdateAll();
  /// Running downloads (tests check none is left).
  static size_t Running();

 private:
  friend class ResourcePackage;
  struct Job {
    BundleInfo info;
    int attempts = 0;
    int64_t counted = 0;  // bytes of this file in the progress
    bool running = false;
    bool finished = false;
    Task<http::Response> task;
    // The size and SHA-256 check of a whole file, off the main thread so a
    // large file costs no frame: "" when it was placed, else the error.
    std::future<std::string> check;
  };
  void Update();
  void Start(Job& job);
  void Finish(Job& job);
  void Failed(Job& job, const std::string& error);
  void Check(Job& job);
  std::string CachePath(const BundleInfo& b) const;
  std::string TempPath(const BundleInfo& b) const;
  /// Moves a verified temporary file into the cache; "" or the error (the
  /// file is removed then). Safe on any thread.
  static std::string Place(const std::string& cache_root, const BundleInfo& b);

  int max_parallel_, retries_, timeout_;
  std::vector<BundleInfo> files_;
  int current_count_ = 0;
  int64_t current_bytes_ = 0;
  bool started_ = false;
  bool done_ = false;
  bool succeeded_ = false;
  bool failed_ = false;
  bool progress_dirty_ = false;
  int last_progress_frame_ = -1;
  int in_flight_ = 0;
  int max_in_flight_ = 0;
  std::string cache_root_;
  std::shared_ptr<IRemoteServices> remote_;
  std::vector<Job> jobs_;
};

/* PACKAGES */

class ResourcePackage : public RefObject {
 public:
  explicit ResourcePackage(std::string name);
  ~ResourcePackage() override;
  ResourcePackage(const ResourcePackage&) = delete;
  ResourcePackage& operator=(const ResourcePackage&) = delete;

  const std::string& PackageName() const { return name_; }
  std::string ToString() const override { return name_; }

  /* SET-UP */

  /// Reads the manifest of the play mode. Completes at once (the files are
  /// local). Host and web need the remote services.
  Task<OperationResult> InitializeAsync(InitializeParameters params);
  /// The same, synchronously.
  OperationResult Initialize(InitializeParameters params);
  bool initialized() const { return initialized_; }
  EPlayMode playMode() const { return params_.playMode; }
  /// Version of the active manifest ("" before initialisation).
  std::string GetPackageVersion() const;
  /// The active manifest, or null.
  const PackageManifest* manifest() const { return manifest_.get(); }
  /// Folder of the shipped files (offline) or loose files (simulation).
  const std::string& rootFolder() const { return root_; }

  /// Asks for the newest version: offline and simulation answer their own;
  /// host and web ask the server ("?" and the current time appended when
  /// asked, so no cache answers), giving up after `timeout` seconds.
  Task<VersionResult> RequestPackageVersionAsync(bool appendTimeTicks = true, int timeout = 60);
  /// Makes the manifest of `version` active: offline and simulation succeed
  /// only for the version they hold. Host and web take it from the cache or
  /// the server; its package and version must match, and with
  /// autoSaveVersion it is saved with the version (the version file is
  /// replaced last, so the pair changes at once). An empty or unsafe version
  /// fails and requests nothing.
  Task<OperationResult> UpdatePackageManifestAsync(std::string version, bool autoSaveVersion = true,
                                                   int timeout = 60);
  std::shared_ptr<ResourceDownloader> CreateResourceDownloader(int downloadingMaxNumber, int failedTryAgain,
                                                               int timeout);
  /// Host and web: the cache folder.
  const std::string& cacheFolder() const { return cache_root_; }
  /// Host and web: the bundles the active manifest lists that neither the
  /// cache nor the built-in folder holds with their SHA-256.
  std::vector<BundleInfo> MissingBundles() const;

  /* QUERIES */

  /// Asset infos carrying `tag`, in manifest order.
  std::vector<AssetInfo> GetAssetInfos(std::string_view tag) const;
  /// True when the manifest lists the location.
  bool CheckLocationValid(std::string_view location) const;

  /* LOADS */

  /// Loads the object at `location`; `type` is the requested type name
  /// ("Object" accepts any).
  AssetResult LoadAssetSync(const std::string& location, std::string_view type = Asset::kTypeName);
  template <class T>
  AssetResult LoadAssetSync(const std::string& location) {
    return LoadAssetSync(location, T::kTypeName);
  }
  /// Awaitable form; completes at once when the object is already loaded.
  Task<AssetResult> LoadAssetAsync(const std::string& location, std::string_view type = Asset::kTypeName,
                                   uint32_t priority = 0);
  /// Loads and builds a scene document with SceneManager::LoadScene.
  std::shared_ptr<SceneOperation> LoadSceneAsync(const std::string& location,
                                                 LoadSceneMode mode = LoadSceneMode::Single,
                                                 bool suspendLoad = false, uint32_t priority = 100);
  /// True when the object at `location` is loaded.
  bool IsLoaded(std::string_view location) const;

  /* FRAME */

  /// Advances queued operations (called by Assets::Update every frame).
  void Update();
  size_t PendingOperations() const { return ops_.size(); }
  /// Ends every pending operation with "package destroyed" and drops the
  /// loaded objects.
  void Destroy();

 private:
  struct Bundle;
  struct Op;
  StatusOr<std::shared_ptr<Asset>> LoadNow(const std::string& location, std::string_view type);
  StatusOr<std::shared_ptr<Asset>> LoadUncached(const AssetInfo& info);
  StatusOr<Bundle*> OpenBundle(const BundleInfo& b);
  StatusOr<Bundle*> LoadBundle(const BundleInfo& b, const std::string& path, DecryptResult r);
  /// False while the awaitable decryption of the bundle of `location` runs.
  bool BundleReady(const std::string& location);
  Status InitOffline();
  Status InitSimulate();
  Status InitRemote();
  /// Where the bundle's file lies, and whether it is in the download cache.
  StatusOr<std::pair<std::string, bool>> BundleFile(const BundleInfo& b) const;
  bool InCache(const BundleInfo& b) const;
  bool BuiltinHas(const BundleInfo& b) const;
  Task<VersionResult> RequestRemoteVersion(bool appendTimeTicks, int timeout);
  Task<OperationResult> UpdateRemoteManifest(std::string version, bool autoSaveVersion, int timeout);
  /// GETs `file` from the main address, then the fallback one.
  Task<http::Response> Fetch(std::string file, std::string query, int timeout, int64_t max_body);
  Status Activate(PackageManifest m, const std::string& text, bool save);
  void Enqueue(std::unique_ptr<Op> op);
  void RunScene(Op& op);

  std::string name_;
  InitializeParameters params_;
  std::string root_;
  std::unique_ptr<PackageManifest> manifest_;
  std::unique_ptr<PackageManifest> builtin_manifest_;  // host and web
  std::string cache_root_;
  bool initialized_ = false;
  std::map<std::string, std::shared_ptr<Asset>, std::less<>> loaded_;
  std::map<std::string, std::unique_ptr<Bundle>, std::less<>> bundles_;
  std::map<std::string, Task<std::shared_ptr<DecryptResult>>, std::less<>> opening_;
  std::vector<std::unique_ptr<Op>> ops_;
  uint64_t next_seq_ = 0;
  bool destroyed_ = false;
};

/// The asset-package system: packages by name and the default package.
class Assets {
 public:
  /// Registers the frame and reset hooks (once; later calls do nothing).
  static void Initialize();
  /// Creates a package; answers the existing one when the name is taken.
  static std::shared_ptr<ResourcePackage> CreatePackage(const std::string& name);
  /// The package of a name, or null.
  static std::shared_ptr<ResourcePackage> GetPackage(const std::string& name);
  static void SetDefaultPackage(std::shared_ptr<ResourcePackage> package);
  /// The default package, or null before one is set.
  static std::shared_ptr<ResourcePackage> DefaultPackage();
  static void DestroyPackage(const std::string& name);
  /// Destroys every package and clears the default (Application::Reset calls it).
  static void Reset();
  /// Advances every package's operations (the frame hook).
  static void Update();
};

}  // namespace engine
