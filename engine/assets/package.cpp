// Storage: a package owns its manifest, the loaded objects (by location, for
// the process), the open bundles (each with the stream its decryption service
// answered) and the queue of pending operations. Completing an operation
// resumes its awaiting coroutine at once, which may queue new operations or
// even destroy packages; Update therefore works on a batch taken out of the
// queue, and Assets::Update holds each package by shared_ptr while it runs.
#include "engine/assets/package.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/crypto.h"
#include "engine/core/live_counters.h"
#include "engine/core/log.h"

namespace engine {

const char* PlayModeName(EPlayMode mode) {
  switch (mode) {
    case EPlayMode::EditorSimulateMode:
      return "EditorSimulateMode";
    case EPlayMode::OfflinePlayMode:
      return "OfflinePlayMode";
    case EPlayMode::HostPlayMode:
      return "HostPlayMode";
    case EPlayMode::WebPlayMode:
      return "WebPlayMode";
  }
  return "Unknown";
}

namespace {

Status ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return NotFound("cannot open file: " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return Unavailable("cannot read file: " + path);
  out = std::move(ss).str();
  return OkStatus();
}

// The real path of `rel` under `root`, or an error when a link takes it out
// of the folder: a package opens its own files only.
StatusOr<std::string> InsideFolder(const std::string& root, const std::string& rel) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Both paths are resolved through links before they are compared. weakly_canonical also takes a
  // path whose tail does not exist, so a missing file passes here and is reported when it is
  // opened.
  fs::path base = fs::weakly_canonical(root, ec);
  fs::path real = ec ? fs::path() : fs::weakly_canonical(fs::path(root) / rel, ec);
  if (!ec) {
    auto r = real.begin();
    bool inside = true;
    // Comparing component by component keeps "/data/pkg2/x" from passing as inside "/data/pkg",
    // which a plain string prefix test would allow. The root itself is refused too, because r must
    // have at least one component left.
    for (auto b = base.begin(); b != base.end() && inside; ++b, ++r) inside = r != real.end() && *r == *b;
    if (inside && r != real.end()) return real.string();
  }
  return InvalidArgument("file leaves the package folder: " + root + "/" + rel);
}

Status ReadPackageFile(const std::string& root, const std::string& rel, std::string& out) {
  StatusOr<std::string> real = InsideFolder(root, rel);
  if (!real.ok()) return real.status();
  return ReadWholeFile(*real, out);
}

std::string Trim(std::string s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && ws(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && ws(s[i])) ++i;
  return s.substr(i);
}

constexpr int64_t kMaxVersionBytes = 4096;
constexpr int64_t kMaxManifestBytes = int64_t{64} << 20;

// A rename is only sure to outlast a power loss once the folder holding the entry is synced too.
// This is best effort: a folder that cannot be opened is skipped and no error is reported.
void SyncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Written beside, flushed to disk, then renamed over: a reader sees the old
// file or the new one, never a part.
Status WriteFileAtomically(const std::string& path, std::string_view data) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string dir = fs::path(path).parent_path().string();
  fs::create_directories(dir, ec);
  // The temporary file sits in the target's folder so that rename stays within one file system,
  // where it replaces the target in a single step. The name is fixed, so two writers of the same
  // path must not run at once.
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return Unavailable("cannot write " + tmp);
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Each call stands before "&& ok", so flush, fsync and close run even after an earlier step
  // failed, and one failure is enough to keep ok false. The flush has to precede fsync, which sees
  // only what has left the stdio buffer.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) {
    fs::rename(tmp, path, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(tmp, ec);
    return Unavailable("cannot write " + path);
  }
  SyncFolder(dir);
  return OkStatus();
}

// SHA-256 of a file read in pieces, or "" when it cannot be read.
std::string FileSha256(const std::string& path) {
  // Reads 64 KiB at a time, so memory use does not grow with the file. The "" of a failed read
  // never equals a 64-digit digest, so for Place an unreadable file simply fails its check.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  crypto::Digest digest(crypto::DigestType::Sha256);
  std::vector<char> buf(1 << 16);
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) digest.Update(buf.data(), n);
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  return bad ? "" : crypto::HexEncode(digest.Final());
}

int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

template <class T>
Task<T> Ready(T v) {
  TaskSource<T> src;
  src.SetResult(std::move(v));
  return src.task();
}

}  // namespace

// An open bundle as kept in bundles_, keyed by name. Erasing it from the map closes the stream.
// sha256 records which content is open, so Activate can tell it from a bundle of the same name in
// a new manifest.
struct ResourcePackage::Bundle {
  std::unique_ptr<BundleReader> reader;
  std::string sha256;  // of the file it was opened from
  // The stream is closed through its own Dispose, not only by destruction.
  ~Bundle() {
    if (reader) reader->stream().Dispose();
  }
};

// One queued load, completed by Update. A scene load leaves asset unused and answers through
// scene; for the others scene is null, and that is how Update and Destroy tell the two apart. seq
// keeps the queueing order among equal priorities.
struct ResourcePackage::Op {
  uint32_t priority = 0;
  uint64_t seq = 0;
  std::string location;
  std::string type;
  TaskSource<AssetResult> asset;
  std::shared_ptr<SceneOperation> scene;  // set for scene loads
};

ResourcePackage::ResourcePackage(std::string name) : name_(std::move(name)) {}
ResourcePackage::~ResourcePackage() = default;

/* SET-UP */

Task<OperationResult> ResourcePackage::InitializeAsync(InitializeParameters params) {
  return Ready(OperationResult(Initialize(std::move(params))));
}

// A failed attempt leaves both manifest_ and initialized_ unset, so Initialize may be called again
// with other parameters; after a success it is refused. The two remote modes can succeed without a
// manifest, so there initialized_ is what marks the package as set up.
OperationResult ResourcePackage::Initialize(InitializeParameters params) {
  if (destroyed_) return Cancelled("package destroyed");
  if (manifest_) return FailedPrecondition("package " + name_ + " is already initialized");
  if (initialized_) return FailedPrecondition("package " + name_ + " is already initialized");
  params_ = std::move(params);
  Status st;
  switch (params_.playMode) {
    case EPlayMode::EditorSimulateMode:
      st = InitSimulate();
      break;
    case EPlayMode::OfflinePlayMode:
      st = InitOffline();
      break;
    case EPlayMode::HostPlayMode:
    case EPlayMode::WebPlayMode:
      st = InitRemote();
      break;
    default:
      return InvalidArgument("unknown play mode: " + std::to_string(static_cast<int>(params_.playMode)));
  }
  initialized_ = st.ok();
  return st;
}

// A manifest file of this package and version in `folder`, or null.
static std::unique_ptr<PackageManifest> ReadManifestOf(const std::string& name, const std::string& version,
                                                       const std::string& folder, const std::string& file) {
  if (!IsSafeFileName(version)) return nullptr;
  std::string text;
  if (!ReadPackageFile(folder, file, text).ok()) return nullptr;
  auto m = PackageManifest::TryParse(text);
  // A file whose content names another package or version counts as missing, so the caller moves
  // on to its next source instead of failing.
  if (!m.ok() || m->package != name || m->version != version) return nullptr;
  return std::make_unique<PackageManifest>(std::move(m).value());
}

Status ResourcePackage::InitRemote() {
  if (!params_.remoteServices)
    return InvalidArgument(std::string(PlayModeName(params_.playMode)) + " needs the remote services");
  root_ = !params_.buildinRoot.empty() ? params_.buildinRoot
                                       : Application::Get().streamingAssetsPath() + "/" + name_;
  const std::string& data = Application::Get().persistentDataPath();
  // Never a folder at the file system's root.
  if (params_.cacheRoot.empty() && data.empty())
    return InvalidArgument("no cache folder: the persistent data path is not set");
  cache_root_ = !params_.cacheRoot.empty() ? params_.cacheRoot : data + "/packages/" + name_;
  // Either may be missing or damaged: the next in line is taken.
  std::string raw;
  // The two version files are tried independently. The shipped manifest is kept in
  // builtin_manifest_ even when a cached one becomes active, because BuiltinHas needs to know what
  // the shipped folder is meant to contain.
  if (ReadPackageFile(root_, name_ + ".version", raw).ok()) {
    if (auto v = ParsePackageVersion(raw); v.ok())
      builtin_manifest_ = ReadManifestOf(name_, *v, root_, name_ + "_" + *v + ".json");
  }
  if (ReadWholeFile(cache_root_ + "/" + name_ + ".version", raw).ok()) {
    if (auto v = ParsePackageVersion(raw); v.ok())
      manifest_ = ReadManifestOf(name_, *v, cache_root_ + "/manifests", name_ + "_" + *v + ".json");
  }
  // A copy, not a move: both manifests stay in use. With neither found the result is still OK, and
  // loads answer FailedPrecondition until UpdatePackageManifestAsync brings a manifest.
  if (!manifest_ && builtin_manifest_) manifest_ = std::make_unique<PackageManifest>(*builtin_manifest_);
  return OkStatus();
}

Status ResourcePackage::InitSimulate() {
  if (params_.simulateManifestPath.empty())
    return InvalidArgument("editor simulation needs a simulated manifest");
  std::string text;
  RETURN_IF_ERROR(ReadWholeFile(params_.simulateManifestPath, text));
  auto m = PackageManifest::TryParse(text);
  if (!m.ok()) return DataLoss("bad manifest: " + m.status().message());
  if (m->package != name_) return DataLoss("manifest is for package " + m->package + ", not " + name_);
  manifest_ = std::make_unique<PackageManifest>(std::move(m).value());
  root_ = !params_.simulateSourceRoot.empty()
              ? params_.simulateSourceRoot
              : std::filesystem::path(params_.simulateManifestPath).parent_path().string();
  return OkStatus();
}

Status ResourcePackage::InitOffline() {
  root_ = !params_.buildinRoot.empty() ? params_.buildinRoot
                                       : Application::Get().streamingAssetsPath() + "/" + name_;
  // Nothing is optional here, unlike in the remote modes: the version file names the manifest, so
  // "Main.version" holding "2024.1" leads to "Main_2024.1.json", and the package and version
  // inside must agree with that name.
  std::string raw, text;
  RETURN_IF_ERROR(ReadPackageFile(root_, name_ + ".version", raw));
  StatusOr<std::string> parsed = ParsePackageVersion(raw);
  if (!parsed.ok()) return parsed.status();
  const std::string& version = *parsed;
  RETURN_IF_ERROR(ReadPackageFile(root_, name_ + "_" + version + ".json", text));
  auto m = PackageManifest::TryParse(text);
  if (!m.ok()) return DataLoss("bad manifest: " + m.status().message());
  if (m->package != name_) return DataLoss("manifest is for package " + m->package + ", not " + name_);
  if (m->version != version) return DataLoss("manifest version " + m->version + " differs from " + version);
  manifest_ = std::make_unique<PackageManifest>(std::move(m).value());
  return OkStatus();
}

std::string ResourcePackage::GetPackageVersion() const { return manifest_ ? manifest_->version : ""; }

Task<VersionResult> ResourcePackage::RequestPackageVersionAsync(bool appendTimeTicks, int timeout) {
  if (destroyed_) return Ready(VersionResult(Cancelled("package destroyed")));
  if (!initialized_)
    return Ready(VersionResult(FailedPrecondition("package " + name_ + " is not initialized")));
  if (params_.playMode == EPlayMode::HostPlayMode || params_.playMode == EPlayMode::WebPlayMode)
    return RequestRemoteVersion(appendTimeTicks, timeout);
  if (params_.playMode == EPlayMode::OfflinePlayMode) {
    std::string v;
    if (Status st = ReadPackageFile(root_, name_ + ".version", v); !st.ok())
      return Ready(VersionResult(std::move(st)));
    return Ready(VersionResult(Trim(v)));
  }
  // Being initialized implies a manifest in this mode, as InitSimulate sets manifest_ before it
  // answers OK.
  return Ready(VersionResult(manifest_->version));
}

// Tries the main address, then the fallback, and answers the first good response or else the last
// failure. file and query are values so that they live in the coroutine frame while a request is
// pending. If the service raises for the main address, nothing is sent; if it raises only for the
// fallback, the main one is still tried.
Task<http::Response> ResourcePackage::Fetch(std::string file, std::string query, int timeout,
                                            int64_t max_body) {
  std::vector<std::string> urls;
  http::Response last;
  try {
    urls.push_back(params_.remoteServices->GetRemoteMainURL(file));
    urls.push_back(params_.remoteServices->GetRemoteFallbackURL(file));
  } catch (const std::exception& ex) {
    last.error = std::string("no address for ") + file + ": " + ex.what();
    if (urls.empty()) co_return last;
  }
  for (size_t i = 0; i < urls.size(); ++i) {
    // With both calls giving the same address, a second identical request is skipped.
    if (i > 0 && urls[i] == urls[0]) break;
    http::Request rq;
    rq.url = urls[i];
    if (!query.empty()) rq.url += (rq.url.find('?') == std::string::npos ? "?" : "&") + query;
    rq.timeout = timeout;
    rq.connect_timeout = timeout;
    rq.max_body = max_body;
    try {
      last = co_await http::Send(std::move(rq));
    } catch (const std::exception& ex) {
      last = http::Response();
      last.error = ex.what();
    }
    if (last.ok()) co_return last;
  }
  co_return last;
}

Task<VersionResult> ResourcePackage::RequestRemoteVersion(bool appendTimeTicks, int timeout) {
  auto self = weak_from_this().lock();  // alive across the request
  std::string query = appendTimeTicks ? std::to_string(NowMillis()) : "";
  http::Response r = co_await Fetch(name_ + ".version", query, timeout, kMaxVersionBytes);
  // The package may have been destroyed while the request was out, so destroyed_ has to be read
  // again after the co_await.
  if (destroyed_) co_return VersionResult(Cancelled("package destroyed"));
  if (!r.ok()) co_return VersionResult(Unavailable("package version request failed: " + r.error));
  co_return VersionResult(ParsePackageVersion(r.body));
}

Task<OperationResult> ResourcePackage::UpdatePackageManifestAsync(std::string version, bool autoSaveVersion,
                                                                  int timeout) {
  if (destroyed_) return Ready(OperationResult(Cancelled("package destroyed")));
  if (!initialized_)
    return Ready(OperationResult(FailedPrecondition("package " + name_ + " is not initialized")));
  if (params_.playMode == EPlayMode::HostPlayMode || params_.playMode == EPlayMode::WebPlayMode)
    return UpdateRemoteManifest(std::move(version), autoSaveVersion, timeout);
  // These modes carry exactly one manifest, so asking for its version succeeds without work and
  // another version is NotFound.
  if (version == manifest_->version) return Ready(OperationResult(OkStatus()));
  return Ready(OperationResult(
      NotFound("no manifest of version " + version + " in " + PlayModeName(params_.playMode))));
}

Task<OperationResult> ResourcePackage::UpdateRemoteManifest(std::string version, bool autoSaveVersion,
                                                            int timeout) {
  auto self = weak_from_this().lock();  // alive across the request
  if (version.empty()) co_return OperationResult(InvalidArgument("the package version is empty"));
  if (!IsSafeFileName(version)) co_return OperationResult(InvalidArgument("bad package version: " + version));
  const std::string file = name_ + "_" + version + ".json";
  const std::string cached = cache_root_ + "/manifests/" + file;
  std::string text;
  // The active manifest or a cached copy needs no request.
  if (manifest_ && manifest_->version == version) {
    // The active manifest may be the shipped copy, which has no file in the cache yet. Its text is
    // read from root_ so that, when the version is to be saved, the manifest file is written ahead
    // of the version file that points to it.
    if (!std::filesystem::exists(cached)) {
      if (!ReadPackageFile(root_, file, text).ok()) text.clear();
    }
    if (!autoSaveVersion) co_return OperationResult(OkStatus());
    if (!text.empty()) {
      if (Status st = WriteFileAtomically(cached, text); !st.ok()) co_return OperationResult(st);
    }
    co_return OperationResult(WriteFileAtomically(cache_root_ + "/" + name_ + ".version", version + "\n"));
  }
  // ReadManifestOf has checked the content; the text is read again because Activate stores the
  // bytes as they were, not a new serialization.
  if (auto m = ReadManifestOf(name_, version, cache_root_ + "/manifests", file)) {
    if (ReadWholeFile(cached, text).ok())
      co_return OperationResult(Activate(std::move(*m), text, autoSaveVersion));
  }
  http::Response r = co_await Fetch(file, "", timeout, kMaxManifestBytes);
  if (destroyed_) co_return OperationResult(Cancelled("package destroyed"));
  if (!r.ok()) co_return OperationResult(Unavailable("manifest request failed: " + r.error));
  auto m = PackageManifest::TryParse(r.body);
  if (!m.ok()) co_return OperationResult(DataLoss("bad manifest: " + m.status().message()));
  if (m->package != name_)
    co_return OperationResult(DataLoss("manifest is for package " + m->package + ", not " + name_));
  if (m->version != version)
    co_return OperationResult(DataLoss("manifest version " + m->version + " differs from " + version));
  co_return OperationResult(Activate(std::move(m).value(), r.body, autoSaveVersion));
}

Status ResourcePackage::Activate(PackageManifest m, const std::string& text, bool save) {
  const std::string file = name_ + "_" + m.version + ".json";
  // The manifest first, the version last: a reader of the version finds its manifest.
  Status st = WriteFileAtomically(cache_root_ + "/manifests/" + file, text);
  if (st.ok() && save) st = WriteFileAtomically(cache_root_ + "/" + name_ + ".version", m.version + "\n");
  // Failed writes matter only with save: then the old manifest stays active. Without it the new
  // manifest is used from memory although its file may be absent.
  if (!st.ok() && save) return st;
  // This ends the life of AssetInfo and BundleInfo pointers taken from the old manifest. Objects
  // already in loaded_ stay as they are.
  manifest_ = std::make_unique<PackageManifest>(std::move(m));
  // An open bundle of other content than the new manifest's is closed.
  for (auto it = bundles_.begin(); it != bundles_.end();) {
    const BundleInfo* b = manifest_->FindBundle(it->first);
    if (!b || b->sha256 != it->second->sha256)
      it = bundles_.erase(it);
    else
      ++it;
  }
  return OkStatus();
}

std::shared_ptr<ResourceDownloader> ResourcePackage::CreateResourceDownloader(int downloadingMaxNumber,
                                                                              int failedTryAgain,
                                                                              int timeout) {
  // The file list is a copy taken now: a manifest activated later does not change it. In the other
  // modes files_ stays empty, and BeginDownload then reports success at once.
  auto d = std::make_shared<ResourceDownloader>(downloadingMaxNumber, failedTryAgain, timeout);
  if (params_.playMode == EPlayMode::HostPlayMode || params_.playMode == EPlayMode::WebPlayMode) {
    // Offline and simulated packages hold every file they list.
    d->files_ = MissingBundles();
    d->cache_root_ = cache_root_;
    d->remote_ = params_.remoteServices;
  }
  return d;
}

std::vector<BundleInfo> ResourcePackage::MissingBundles() const {
  std::vector<BundleInfo> out;
  if (!manifest_ || destroyed_ ||
      (params_.playMode != EPlayMode::HostPlayMode && params_.playMode != EPlayMode::WebPlayMode))
    return out;
  for (const BundleInfo& b : manifest_->bundles)
    if (!InCache(b) && !BuiltinHas(b)) out.push_back(b);
  return out;
}

// The digest in the path lets two versions of a bundle with one name lie side by side, so an
// update does not overwrite the file an older manifest refers to.
static std::string CacheFile(const std::string& root, const BundleInfo& b) {
  return root + "/bundles/" + b.sha256 + "/" + b.name;
}

bool ResourcePackage::InCache(const BundleInfo& b) const {
  if (cache_root_.empty()) return false;
  std::error_code ec;
  // Only the size is compared, which needs no reading of the file. Place checked the digest before
  // it moved a download here, and LoadBundle checks the content again when the bundle is opened.
  auto size = std::filesystem::file_size(CacheFile(cache_root_, b), ec);
  return !ec && size == b.size;
}

bool ResourcePackage::BuiltinHas(const BundleInfo& b) const {
  if (!builtin_manifest_) return false;
  const BundleInfo* own = builtin_manifest_->FindBundle(b.name);
  // The same name may hold other content in another version.
  if (!own || own->sha256 != b.sha256 || own->size != b.size) return false;
  // A query service, when set, decides alone whether the file is there; if it throws, the bundle
  // counts as absent and is listed for download.
  if (params_.buildinQueryServices) {
    try {
      return params_.buildinQueryServices->Query(name_, b.name, std::to_string(b.crc32));
    } catch (const std::exception&) {
      return false;
    }
  }
  StatusOr<std::string> real = InsideFolder(root_, b.name);
  std::error_code ec;
  return real.ok() && std::filesystem::is_regular_file(*real, ec);
}

// The flag in the pair is true for a file from the cache and false for one from the shipped
// folder; OpenBundle and BundleReady hand it to the decryption service. The cache is asked first.
// In offline and simulated modes the path is answered without looking whether the file exists.
StatusOr<std::pair<std::string, bool>> ResourcePackage::BundleFile(const BundleInfo& b) const {
  if (params_.playMode == EPlayMode::HostPlayMode || params_.playMode == EPlayMode::WebPlayMode) {
    if (InCache(b)) return std::make_pair(CacheFile(cache_root_, b), true);
    if (!BuiltinHas(b)) return NotFound("bundle " + b.name + " is not downloaded");
  }
  StatusOr<std::string> real = InsideFolder(root_, b.name);
  if (!real.ok()) return real.status();
  return std::make_pair(*real, false);
}

/* DOWNLOADS */

namespace {

// Downloaders that have begun and are not yet over, shared by the whole process. The shared_ptr in
// the list keeps a downloader alive even if its creator lets go of it.
struct Downloads {
  std::vector<std::shared_ptr<ResourceDownloader>> running;
  bool hooked = false;
};

Downloads& D() {
  static Downloads* d = new Downloads;
  return *d;
}

}  // namespace

ENGINE_LIVE_COUNTER("downloads", [] { return ResourceDownloader::Running(); })

int64_t ResourceDownloader::TotalDownloadBytes() const {
  int64_t n = 0;
  for (auto& f : files_) n += static_cast<int64_t>(f.size);
  return n;
}

size_t ResourceDownloader::Running() { return D().running.size(); }

void ResourceDownloader::UpdateAll() {
  // Call-backs may begin or drop downloads.
  auto running = D().running;
  for (auto& d : running) d->Update();
}

std::string ResourceDownloader::CachePath(const BundleInfo& b) const { return CacheFile(cache_root_, b); }

std::string ResourceDownloader::TempPath(const BundleInfo& b) const {
  return cache_root_ + "/tmp/" + b.sha256 + "_" + b.name;
}

void ResourceDownloader::BeginDownload() {
  if (started_) return;
  started_ = true;
  // An empty list is a success; a list without remote services is a failure with one error per
  // file. Both end inside this call, so callbacks must be set before BeginDownload.
  if (files_.empty() || !remote_) {
    succeeded_ = files_.empty();
    done_ = true;
    if (!succeeded_ && OnDownloadErrorCallback)
      for (auto& f : files_) OnDownloadErrorCallback(f.name, "downloads are not supported in this play mode");
    if (OnDownloadOverCallback) OnDownloadOverCallback(succeeded_);
    return;
  }
  Downloads& d = D();
  if (!d.hooked) {
    d.hooked = true;
    Application::Get().AddPhaseHook(FramePhase::FrameStart, [] { ResourceDownloader::UpdateAll(); });
    Application::AddResetHook([] { D().running.clear(); });
  }
  // jobs_ must not be resized after this: Start derives a job's index from its address, and
  // progress reports find the job by that index.
  for (const BundleInfo& b : files_) {
    Job job;
    job.info = b;
    jobs_.push_back(std::move(job));
  }
  std::error_code ec;
  std::filesystem::create_directories(cache_root_ + "/tmp", ec);
  d.running.push_back(shared_from_this());
}

// Moves each job along without waiting for the network or the hashing. A job is idle, transferring
// (running), being checked (check valid) or finished, and it goes back to idle after a failure
// that may be retried. Ended transfers are handled before new ones start, so a freed slot is used
// again in the same call.
void ResourceDownloader::Update() {
  // Held because a callback may drop the last other reference, and the erase below removes the
  // list's own.
  auto self = shared_from_this();
  for (Job& job : jobs_) {
    if (job.running
            ? job.task.IsCompleted()
            : job.check.valid() && job.check.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      Finish(job);
  }
  for (Job& job : jobs_) {
    // Limits below 1 count as 1, so a setting of 0 cannot stall the download. Jobs being checked
    // hold no slot.
    if (in_flight_ >= std::max(max_parallel_, 1)) break;
    if (!job.running && !job.finished && !job.check.valid()) Start(job);
  }
  if (progress_dirty_ && Time::frameCount != last_progress_frame_) {
    progress_dirty_ = false;
    last_progress_frame_ = Time::frameCount;
    if (OnDownloadProgressCallback)
      OnDownloadProgressCallback(TotalDownloadCount(), current_count_, TotalDownloadBytes(), current_bytes_);
  }
  bool all = std::all_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.finished; });
  // While progress is still unreported the end waits for a later Update, so the last progress
  // callback comes before the over callback.
  if (!all || progress_dirty_ || done_) return;
  done_ = true;
  succeeded_ = !failed_;
  auto& run = D().running;
  run.erase(std::remove(run.begin(), run.end(), self), run.end());
  if (OnDownloadOverCallback) OnDownloadOverCallback(succeeded_);
}

// Runs on a worker thread and works only on its arguments, touching no downloader state. It
// answers "" on success or an error text. The file is checked for size, then digest, then flushed,
// and only then renamed to its cache path, so InCache can take a file at that path with the right
// size as complete.
std::string ResourceDownloader::Place(const std::string& cache_root, const BundleInfo& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string tmp = cache_root + "/tmp/" + b.sha256 + "_" + b.name;
  auto size = fs::file_size(tmp, ec);
  std::string error;
  if (ec)
    error = "cannot read the download of " + b.name;
  else if (size != b.size)
    error = b.name + " is " + std::to_string(size) + " bytes, the manifest says " + std::to_string(b.size);
  else if (FileSha256(tmp) != b.sha256)
    error = b.name + " fails its SHA-256 check";
  if (error.empty()) {
    int fd = ::open(tmp.c_str(), O_RDONLY);
    // The contents must reach the disk before the rename does; otherwise a power loss could leave
    // the final name on incomplete data, which InCache might accept by its size.
    if (fd < 0 || ::fsync(fd) != 0) error = "cannot flush the download of " + b.name;
    if (fd >= 0) ::close(fd);
  }
  if (error.empty()) {
    const std::string dest = CacheFile(cache_root, b);
    const std::string dir = fs::path(dest).parent_path().string();
    fs::create_directories(dir, ec);
    fs::rename(tmp, dest, ec);
    if (ec) error = "cannot move " + b.name + " into the cache: " + ec.message();
    SyncFolder(dir);
  }
  // Removing the bad file matters for the retry: Start sends an existing temporary file straight
  // back to Check, which would fail on the same bytes again.
  if (!error.empty()) fs::remove(tmp, ec);
  return error;
}

void ResourceDownloader::Check(Job& job) {
  // std::async copies both arguments, so the worker does not depend on jobs_ or on this object.
  // The future it returns waits in its destructor, so destroying the downloader during a check
  // blocks until Place returns.
  job.check = std::async(std::launch::async, &ResourceDownloader::Place, cache_root_, job.info);
}

void ResourceDownloader::Start(Job& job) {
  namespace fs = std::filesystem;
  const BundleInfo& b = job.info;
  const std::string tmp = TempPath(b);
  const std::string part = tmp + ".part";
  std::error_code ec;
  // What a killed run left: a whole file not yet checked, or a part.
  if (fs::exists(tmp, ec)) return Check(job);
  // A part smaller than b.size is kept for rq.resume. For a size of 1000, a 400-byte part is
  // continued, one of 1000 is renamed and checked without a request, and one of 1200 is deleted.
  auto have = fs::file_size(part, ec);
  if (!ec && have >= b.size) {
    if (have == b.size) {
      fs::rename(part, tmp, ec);
      if (!ec) return Check(job);
    }
    fs::remove(part, ec);
  }
  http::Request rq;
  try {
    // Even attempt counts use the main address and odd ones the fallback, so retries alternate: 0
    // main, 1 fallback, 2 main.
    rq.url =
        job.attempts % 2 == 0 ? remote_->GetRemoteMainURL(b.name) : remote_->GetRemoteFallbackURL(b.name);
  } catch (const std::exception& ex) {
    return Failed(job, std::string("no address for ") + b.name + ": " + ex.what());
  }
  rq.file = tmp;
  rq.resume = true;
  rq.connect_timeout = timeout_;
  rq.idle_timeout = timeout_;
  rq.max_file = static_cast<int64_t>(b.size);
  rq.sync_file = false;              // the check flushes it, off the main thread
  if (b.size == 0) rq.max_body = 1;  // nothing is expected: any byte is too many
  size_t index = static_cast<size_t>(&job - jobs_.data());
  // The callback gets the job's index and a weak pointer, not references, so a report that arrives
  // after the downloader is gone does nothing.
  std::weak_ptr<ResourceDownloader> weak = weak_from_this();
  rq.on_progress = [weak, index](const http::Progress& p) {
    auto d = weak.lock();
    if (!d || index >= d->jobs_.size()) return;
    Job& j = d->jobs_[index];
    // A late report for a job that has stopped running is dropped; otherwise it would disturb the
    // count that Finish or Failed settled.
    if (!j.running) return;
    int64_t now = std::clamp<int64_t>(p.received, 0, static_cast<int64_t>(j.info.size));
    // Only the difference is added: a job counted at 300 that now reports 500 adds 200, and a
    // lower report takes bytes back.
    d->current_bytes_ += now - j.counted;
    j.counted = now;
    d->progress_dirty_ = true;
  };
  job.task = http::Send(std::move(rq));
  job.running = true;
  ++in_flight_;
  max_in_flight_ = std::max(max_in_flight_, in_flight_);
}

// Called for two different events: a transfer that ended, which on success only leads on to Check,
// and a check that ended, which decides whether the job is done.
void ResourceDownloader::Finish(Job& job) {
  std::string error;
  if (job.running) {
    job.running = false;
    --in_flight_;
    http::Response r;
    try {
      r = job.task.Result();
    } catch (const std::exception& ex) {
      r.result = http::Result::kNetworkError;
      r.error = ex.what();
    }
    job.task = {};
    if (r.ok()) return Check(job);
    error = r.error.empty() ? "download failed" : r.error;
    // A part that cannot be continued is started over.
    if (r.result == http::Result::kTooLarge || r.result == http::Result::kRangeError) {
      // Other errors keep the part, so the next attempt can resume it.
      std::error_code ec;
      std::filesystem::remove(TempPath(job.info) + ".part", ec);
    }
  } else if (job.check.valid()) {
    // get() leaves the future invalid, which puts a failed job back to idle, so that Update can
    // start it again.
    error = job.check.get();
  }
  if (!error.empty()) return Failed(job, error);
  // Adds what progress reports did not cover, so the job ends at exactly its size. A file found
  // whole on disk was not counted before and adds all of its bytes here.
  current_bytes_ += static_cast<int64_t>(job.info.size) - job.counted;
  job.counted = static_cast<int64_t>(job.info.size);
  job.finished = true;
  ++current_count_;
  progress_dirty_ = true;
}

void ResourceDownloader::Failed(Job& job, const std::string& error) {
  // Takes back the job's bytes, so a file that failed its check is not counted twice when it is
  // fetched again.
  current_bytes_ -= job.counted;
  job.counted = 0;
  progress_dirty_ = true;
  // retries_ counts extra tries: with 2, the first and second failures leave the job idle and the
  // third ends it.
  if (++job.attempts <= retries_) return;  // tried again by the next Update
  job.finished = true;
  failed_ = true;
  if (OnDownloadErrorCallback) OnDownloadErrorCallback(job.info.name, error);
}

/* QUERIES */

std::vector<AssetInfo> ResourcePackage::GetAssetInfos(std::string_view tag) const {
  std::vector<AssetInfo> out;
  if (!manifest_) return out;
  for (auto* a : manifest_->AssetsByTag(tag)) out.push_back(*a);
  return out;
}

bool ResourcePackage::CheckLocationValid(std::string_view location) const {
  return manifest_ && IsSafeLocation(location) && manifest_->FindAsset(location);
}

bool ResourcePackage::IsLoaded(std::string_view location) const {
  return loaded_.find(location) != loaded_.end();
}

/* LOADS */

AssetResult ResourcePackage::LoadAssetSync(const std::string& location, std::string_view type) {
  return AssetResult(LoadNow(location, type));
}

// Sync loads, queued loads and scenes all come through here. Requests are refused in order:
// destroyed package, unsafe location, no manifest, unknown location, wrong type. Only a success
// goes into loaded_, so a failed load is tried afresh next time and a repeated good one returns
// the same object.
StatusOr<std::shared_ptr<Asset>> ResourcePackage::LoadNow(const std::string& location,
                                                          std::string_view type) {
  if (destroyed_) return Cancelled("package destroyed");
  if (!IsSafeLocation(location)) return InvalidArgument("location leaves the package root: " + location);
  if (!manifest_)
    return FailedPrecondition("package " + name_ +
                              (initialized_ ? " has no manifest" : " is not initialized"));
  const AssetInfo* info = manifest_->FindAsset(location);
  if (!info) return NotFound("asset not found: " + location);
  if (!AssetRegistry::IsA(info->type, type))
    return InvalidArgument("asset type mismatch: " + location + " is a " + info->type + ", not a " +
                           std::string(type));
  // Looked up after the type check, so a cached object is not handed out for a type that the
  // manifest denies it.
  auto it = loaded_.find(location);
  if (it != loaded_.end()) return it->second;
  auto r = LoadUncached(*info);
  if (r.ok()) loaded_.emplace(location, *r);
  return r;
}

StatusOr<std::shared_ptr<Asset>> ResourcePackage::LoadUncached(const AssetInfo& info) {
  auto data = std::make_shared<std::string>();
  if (info.bundle.empty()) {
    if (params_.playMode != EPlayMode::EditorSimulateMode)
      return DataLoss("asset " + info.location + " has no bundle");
    std::string rel = info.path;
    const std::string& root = manifest_->assetRoot;
    // assetRoot is cut off only at a slash: with root "Assets/Res" (10 characters),
    // "Assets/Res/Config/x.txt" becomes "Config/x.txt", while "Assets/Resource/x.txt" stays whole
    // because its character at index 10 is "o".
    if (!root.empty() && rel.size() > root.size() && rel.compare(0, root.size(), root) == 0 &&
        rel[root.size()] == '/')
      rel = rel.substr(root.size() + 1);
    RETURN_IF_ERROR(ReadPackageFile(root_, rel, *data));
  } else {
    const BundleInfo* b = manifest_->FindBundle(info.bundle);
    if (!b) return NotFound("unknown bundle " + info.bundle);
    StatusOr<Bundle*> bundle = OpenBundle(*b);
    if (!bundle.ok()) return bundle.status();
    const BundleEntry* e = (*bundle)->reader->Find(info.path);
    if (!e) return DataLoss("bundle " + info.bundle + " lacks " + info.path);
    // Manifest and bundle must agree on the type, because LoadNow checked the request against the
    // manifest's.
    if (e->type != info.type)
      return DataLoss("bundle " + info.bundle + " holds " + info.path + " as " + e->type + ", not " +
                      info.type);
    try {
      (*bundle)->reader->Read(*e, *data);
    } catch (const std::exception& ex) {
      return Unavailable("cannot read " + info.path + " from " + info.bundle + ": " + ex.what());
    }
  }
  try {
    return AssetRegistry::Load({info.location, info.type, std::move(data)});
  } catch (const std::exception& ex) {
    return DataLoss("cannot load " + info.location + ": " + ex.what());
  }
}

// The pointer belongs to bundles_ and holds until Activate closes the bundle or Destroy clears the
// map. A bundle that is already open is returned without further checks.
StatusOr<ResourcePackage::Bundle*> ResourcePackage::OpenBundle(const BundleInfo& b) {
  auto it = bundles_.find(b.name);
  if (it != bundles_.end()) return it->second.get();
  // A finished awaitable decryption is used once, whatever happens below;
  // its stream is released with it when the checks fail.
  std::optional<Task<std::shared_ptr<DecryptResult>>> done;
  if (auto p = opening_.find(b.name); p != opening_.end() && p->second.IsCompleted()) {
    done = std::move(p->second);
    opening_.erase(p);
  }
  auto where = BundleFile(b);
  if (!where.ok()) return where.status();
  const std::string& path = where->first;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return NotFound("bundle file missing: " + root_ + "/" + b.name);
  if (size != b.size)
    return DataLoss("bundle " + b.name + " is " + std::to_string(size) + " bytes, the manifest says " +
                    std::to_string(b.size));
  DecryptResult r;
  if (params_.decryptionServices) {
    DecryptFileInfo fi{b.name, path, b.crc32, where->second};
    try {
      if (done) {
        std::shared_ptr<DecryptResult> got = done->Result();
        if (!got) throw StreamError("the decryption service answered nothing");
        r = std::move(*got);
      } else {
        r = params_.decryptionServices->LoadAssetBundle(fi);
      }
    } catch (const std::exception& ex) {
      return DataLoss("cannot open bundle " + b.name + ": " + ex.what());
    }
  } else {
    // Without a service the file is the plain bundle, so the manifest's CRC applies directly. With
    // one, the loadCRC in its result is what LoadBundle goes by.
    r.loadCRC = b.crc32;
  }
  return LoadBundle(b, path, std::move(r));
}

namespace {

// The plain bundle behind `offset` bytes of its file.
class OffsetStream : public Stream {
 public:
  // Shifts positions by the offset: with 16 bytes skipped in a 100-byte file, Length is 84 and
  // position 0 is byte 16 of the file. An offset equal to the file's length is allowed and gives
  // an empty stream.
  OffsetStream(std::unique_ptr<Stream> file, int64_t offset) : file_(std::move(file)), offset_(offset) {
    if (offset_ < 0 || offset_ > file_->Length()) throw StreamError("file offset beyond the file");
    file_->SetPosition(offset_);
  }
  bool CanRead() const override { return file_->CanRead(); }
  bool CanSeek() const override { return file_->CanSeek(); }
  int64_t Length() override { return file_->Length() - offset_; }
  int64_t Position() override { return file_->Position() - offset_; }
  void SetPosition(int64_t pos) override {
    // Tested before adding, since pos + offset_ could otherwise overflow int64_t.
    if (pos < 0 || pos > std::numeric_limits<int64_t>::max() - offset_)
      throw StreamError("bad stream position");
    file_->SetPosition(pos + offset_);
  }
  size_t Read(uint8_t* buffer, size_t count) override { return file_->Read(buffer, count); }
  void Dispose() override { file_->Dispose(); }

 private:
  std::unique_ptr<Stream> file_;
  int64_t offset_;
};

}  // namespace

// The stream either comes ready from the service or is opened here on path, skipping fileOffset
// bytes. The content is checked in full before BundleReader parses it, and the bundle enters
// bundles_ only when both steps succeed.
StatusOr<ResourcePackage::Bundle*> ResourcePackage::LoadBundle(const BundleInfo& b, const std::string& path,
                                                               DecryptResult r) {
  std::unique_ptr<Stream> stream = std::move(r.managedStream);
  // Whatever fails below, the stream the service opened is closed once here.
  struct Release {
    // A reference to the local stream, not a copy of its pointer: once the stream has moved into
    // the reader, s is null and the destructor does nothing.
    std::unique_ptr<Stream>& s;
    ~Release() {
      if (s) s->Dispose();
    }
  } release{stream};
  try {
    if (!stream) {
      if (r.fileOffset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        throw StreamError("file offset beyond the file");
      stream = std::make_unique<FileStream>(path);
      if (r.fileOffset != 0)
        stream = std::make_unique<OffsetStream>(std::move(stream), static_cast<int64_t>(r.fileOffset));
    }
    // Keeps the buffer between 1 byte and 1 MiB: a size of 0 would give an empty buffer, with
    // which no Read could advance. The reader uses the same piece size later.
    const size_t piece = std::clamp<size_t>(r.managedReadBufferSize, 1, 1 << 20);
    std::vector<uint8_t> buf(piece);
    auto each_piece = [&buf](Stream& from, auto&& take) {
      while (size_t n = from.Read(buf.data(), buf.size())) take(n);
    };
    // The CRC covers the bytes as the stream delivers them, so after decryption, and each piece
    // continues from the value before. This leaves the stream at its end; BundleReader sets its
    // own position afterwards.
    if (r.loadCRC != 0) {
      uint32_t c = 0;
      stream->SetPosition(0);
      each_piece(*stream, [&](size_t n) { c = Crc32(buf.data(), n, c); });
      if (c != r.loadCRC) return DataLoss("bundle " + b.name + " fails its CRC check");
    } else {
      // No CRC to check: the SHA-256 of the file as stored is the check,
      // read in pieces so a large bundle is never held whole.
      FileStream stored(path);
      crypto::Digest digest(crypto::DigestType::Sha256);
      each_piece(stored, [&](size_t n) { digest.Update(buf.data(), n); });
      if (crypto::HexEncode(digest.Final()) != b.sha256)
        return DataLoss("bundle " + b.name + " fails its SHA-256 check");
    }
    auto bundle = std::make_unique<Bundle>();
    bundle->sha256 = b.sha256;
    bundle->reader = std::make_unique<BundleReader>(std::move(stream));
    bundle->reader->set_read_size(piece);
    return bundles_.emplace(b.name, std::move(bundle)).first->second.get();
  } catch (const std::exception& ex) {
    return DataLoss("cannot open bundle " + b.name + ": " + ex.what());
  }
}

// True means that LoadNow may run now, also where it will fail, so that errors are reported in one
// place. False means that an awaitable decryption is pending. The first call for a bundle starts
// that decryption and keeps it in opening_ for OpenBundle to collect; other assets of the bundle
// wait on the same entry.
bool ResourcePackage::BundleReady(const std::string& location) {
  if (!params_.decryptionServices || !manifest_ || destroyed_ || !IsSafeLocation(location)) return true;
  const AssetInfo* info = manifest_->FindAsset(location);
  if (!info || info->bundle.empty() || loaded_.count(location) || bundles_.count(info->bundle)) return true;
  auto it = opening_.find(info->bundle);
  if (it == opening_.end()) {
    const BundleInfo* b = manifest_->FindBundle(info->bundle);
    if (!b) return true;
    auto where = BundleFile(*b);
    if (!where.ok()) return true;  // the load reports it
    Task<std::shared_ptr<DecryptResult>> t;
    try {
      t = params_.decryptionServices->LoadAssetBundleAsync({b->name, where->first, b->crc32, where->second});
    } catch (...) {
      return true;  // the synchronous load reports the error
    }
    it = opening_.emplace(info->bundle, std::move(t)).first;
  }
  return it->second.IsCompleted();
}

Task<AssetResult> ResourcePackage::LoadAssetAsync(const std::string& location, std::string_view type,
                                                  uint32_t priority) {
  if (!destroyed_) {
    auto it = loaded_.find(location);
    // This shortcut answers without waiting for an Update. It repeats LoadNow's type test against
    // the current manifest; a mismatch goes through the queue and gets its error there.
    if (it != loaded_.end() && manifest_) {
      const AssetInfo* info = manifest_->FindAsset(location);
      if (info && AssetRegistry::IsA(info->type, type)) return Ready(AssetResult(it->second));
    }
  }
  auto op = std::make_unique<Op>();
  op->priority = priority;
  op->location = location;
  op->type = std::string(type);
  Task<AssetResult> t = op->asset.task();
  if (destroyed_) {
    op->asset.SetResult(AssetResult(Cancelled("package destroyed")));
    return t;
  }
  Enqueue(std::move(op));
  return t;
}

std::shared_ptr<SceneOperation> ResourcePackage::LoadSceneAsync(const std::string& location,
                                                                LoadSceneMode mode, bool suspendLoad,
                                                                uint32_t priority) {
  auto sop = std::make_shared<SceneOperation>();
  sop->location_ = location;
  sop->mode_ = mode;
  sop->suspend_ = suspendLoad;
  if (destroyed_) {
    sop->source_.SetResult(SceneResult(Cancelled("package destroyed")));
    return sop;
  }
  auto op = std::make_unique<Op>();
  op->priority = priority;
  op->location = location;
  op->type = SceneAsset::kTypeName;
  op->scene = sop;
  Enqueue(std::move(op));
  return sop;
}

void ResourcePackage::Enqueue(std::unique_ptr<Op> op) {
  op->seq = next_seq_++;
  ops_.push_back(std::move(op));
}

/* FRAME */

void ResourcePackage::RunScene(Op& op) {
  SceneOperation& s = *op.scene;
  if (!s.doc_) {
    auto r = LoadNow(op.location, SceneAsset::kTypeName);
    if (!r.ok()) {
      s.source_.SetResult(SceneResult(r.status()));
      return;
    }
    // The cast relies on LoadNow having checked the type against SceneAsset::kTypeName.
    s.doc_ = std::static_pointer_cast<SceneAsset>(*r);
  }
  if (s.suspend_) return;
  try {
    SceneManager::LoadScene(op.location, s.doc_->document(), s.mode_);
  } catch (const std::exception& ex) {
    s.source_.SetResult(SceneResult(DataLoss("cannot build scene " + op.location + ": " + ex.what())));
    return;
  }
  s.source_.SetResult(SceneResult(LoadedScene{op.location}));
}

void ResourcePackage::Update() {
  if (ops_.empty()) return;
  std::vector<std::unique_ptr<Op>> batch;
  batch.swap(ops_);
  // Higher priority goes first, then queueing order: priorities 0, 5, 5 queued in that order run
  // as second, third, first.
  std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
    if (a->priority != b->priority) return a->priority > b->priority;
    return a->seq < b->seq;
  });
  std::vector<std::unique_ptr<Op>> waiting;
  for (auto& op : batch) {
    // Tested for each operation, because completing an earlier one may have destroyed the package.
    if (destroyed_) {
      if (op->scene)
        op->scene->source_.SetResult(SceneResult(Cancelled("package destroyed")));
      else
        op->asset.SetResult(AssetResult(Cancelled("package destroyed")));
      continue;
    }
    if (op->scene) {
      // Once doc_ is set the bundle no longer matters, even if it has been closed since.
      if (!op->scene->doc_ && !BundleReady(op->location)) {
        waiting.push_back(std::move(op));
        continue;
      }
      RunScene(*op);
      if (!op->scene->IsDone()) waiting.push_back(std::move(op));
    } else if (!BundleReady(op->location)) {
      waiting.push_back(std::move(op));
    } else {
      op->asset.SetResult(AssetResult(LoadNow(op->location, op->type)));
    }
  }
  // Suspended scene loads keep their place ahead of what was queued meanwhile.
  for (auto& op : ops_) waiting.push_back(std::move(op));
  ops_ = std::move(waiting);
  // A Destroy during the loop could not see the operations held in waiting, so it runs again here,
  // now that they are back in ops_, and cancels them.
  if (destroyed_) Destroy();
}

// May run more than once for a package. destroyed_ is set first, so code resumed by a cancellation
// below gets Cancelled for new loads and cannot queue more work. The maps are cleared last, which
// closes the open bundles.
void ResourcePackage::Destroy() {
  destroyed_ = true;
  while (!ops_.empty()) {
    // Taken out before results are set, so a nested Destroy from a resumed coroutine finds ops_
    // empty and completes nothing twice.
    auto batch = std::move(ops_);
    ops_.clear();
    for (auto& op : batch) {
      if (op->scene)
        op->scene->source_.SetResult(SceneResult(Cancelled("package destroyed")));
      else
        op->asset.SetResult(AssetResult(Cancelled("package destroyed")));
    }
  }
  loaded_.clear();
  bundles_.clear();
  opening_.clear();
}

/* SYSTEM */

namespace {

// The packages known by name, and the default one, which need not be among them: SetDefaultPackage
// takes whichever it is given. Update, Reset and the counter therefore handle it separately.
struct System {
  std::map<std::string, std::shared_ptr<ResourcePackage>> packages;
  std::shared_ptr<ResourcePackage> default_package;
  bool hooked = false;
};

System& S() {
  static System* s = new System;
  return *s;
}

}  // namespace

// Pending loads of every package, for tests' tear-down checks.
ENGINE_LIVE_COUNTER("package operations", [] {
  size_t n = 0;
  for (auto& [name, p] : S().packages) n += p->PendingOperations();
  if (auto& d = S().default_package) {
    auto it = S().packages.find(d->PackageName());
    if (it == S().packages.end() || it->second != d) n += d->PendingOperations();
  }
  return n;
})

void Assets::Initialize() {
  System& s = S();
  if (s.hooked) return;
  s.hooked = true;
  Application::Get().AddPhaseHook(FramePhase::FrameStart, [] { Assets::Update(); });
  Application::AddResetHook([] { Assets::Reset(); });
}

std::shared_ptr<ResourcePackage> Assets::CreatePackage(const std::string& name) {
  Initialize();
  // operator[] adds a null entry for a new name; an existing package is returned as it is, with
  // whatever it has loaded.
  auto& p = S().packages[name];
  if (!p) p = std::make_shared<ResourcePackage>(name);
  return p;
}

std::shared_ptr<ResourcePackage> Assets::GetPackage(const std::string& name) {
  auto it = S().packages.find(name);
  return it == S().packages.end() ? nullptr : it->second;
}

void Assets::SetDefaultPackage(std::shared_ptr<ResourcePackage> package) {
  Initialize();
  S().default_package = std::move(package);
}

std::shared_ptr<ResourcePackage> Assets::DefaultPackage() { return S().default_package; }

void Assets::DestroyPackage(const std::string& name) {
  auto p = GetPackage(name);
  if (!p) return;
  // The name is freed before Destroy runs, so code resumed by its cancellations can create a new
  // package under the same name. p keeps the object alive until the end.
  S().packages.erase(name);
  if (S().default_package == p) S().default_package.reset();
  p->Destroy();
}

void Assets::Reset() {
  // The registry is emptied before the packages are destroyed, so what resumed code creates
  // meanwhile goes into the fresh map and is not touched here. A default package that is also in
  // the map gets Destroy twice; the second call finds nothing left to cancel.
  auto packages = std::move(S().packages);
  S().packages.clear();
  auto def = std::move(S().default_package);
  S().default_package.reset();
  for (auto& [name, p] : packages) p->Destroy();
  if (def) def->Destroy();
}

void Assets::Update() {
  std::vector<std::shared_ptr<ResourcePackage>> ps;
  for (auto& [name, p] : S().packages) ps.push_back(p);
  // Compared by object, so a default package that is also registered is updated once per frame.
  if (S().default_package && std::find(ps.begin(), ps.end(), S().default_package) == ps.end())
    ps.push_back(S().default_package);
  for (auto& p : ps) p->Update();
}

}  // namespace engine
