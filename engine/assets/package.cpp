// Storage: a package owns its manifest, the loaded objects (by location, for
// the process), the open bundles (each with the stream its decryption service
// answered) and the queue of pending operations. Completing an operation
// resumes its awaiting coroutine at once, which may queue new operations or
// even destroy packages; Update therefore works on a batch taken out of the
// queue, and Assets::Update holds each package by shared_ptr while it runs.
#include "engine/assets/package.h"

#include <algorithm>
#include <chrono>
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

int64_t ResourceDownloader::TotalDownloadBytes() const {
  int64_t n = 0;
  for (auto& f : files_) n += static_cast<int64_t>(f.size);
  return n;
}

void ResourceDownloader::BeginDownload() {
  if (done_) return;
  // Remote files come with the host and web modes; until then a downloader
  // only exists for packages that have everything locally.
  succeeded_ = files_.empty();
  done_ = true;
  if (!succeeded_ && OnDownloadErrorCallback)
    for (auto& f : files_) OnDownloadErrorCallback(f.name, "downloads are not supported in this play mode");
  if (OnDownloadOverCallback) OnDownloadOverCallback(succeeded_);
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
  fs::path base = fs::weakly_canonical(root, ec);
  fs::path real = ec ? fs::path() : fs::weakly_canonical(fs::path(root) / rel, ec);
  if (!ec) {
    auto r = real.begin();
    bool inside = true;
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

template <class T>
Task<T> Ready(T v) {
  TaskSource<T> src;
  src.SetResult(std::move(v));
  return src.task();
}

}  // namespace

struct ResourcePackage::Bundle {
  std::unique_ptr<BundleReader> reader;
  // The stream is closed through its own Dispose, not only by destruction.
  ~Bundle() {
    if (reader) reader->stream().Dispose();
  }
};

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

OperationResult ResourcePackage::Initialize(InitializeParameters params) {
  if (destroyed_) return Cancelled("package destroyed");
  if (manifest_) return FailedPrecondition("package " + name_ + " is already initialized");
  params_ = std::move(params);
  switch (params_.playMode) {
    case EPlayMode::EditorSimulateMode:
      return InitSimulate();
    case EPlayMode::OfflinePlayMode:
      return InitOffline();
    case EPlayMode::HostPlayMode:
    case EPlayMode::WebPlayMode:
      return Unsupported(std::string("play mode not supported yet: ") + PlayModeName(params_.playMode));
  }
  return InvalidArgument("unknown play mode: " + std::to_string(static_cast<int>(params_.playMode)));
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
  std::string version, text;
  RETURN_IF_ERROR(ReadPackageFile(root_, name_ + ".version", version));
  version = Trim(version);
  if (!IsSafeFileName(version)) return DataLoss("bad package version: " + version);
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
  (void)appendTimeTicks;
  (void)timeout;
  if (!manifest_) return Ready(VersionResult(FailedPrecondition("package " + name_ + " is not initialized")));
  if (params_.playMode == EPlayMode::OfflinePlayMode) {
    std::string v;
    if (Status st = ReadPackageFile(root_, name_ + ".version", v); !st.ok())
      return Ready(VersionResult(std::move(st)));
    return Ready(VersionResult(Trim(v)));
  }
  return Ready(VersionResult(manifest_->version));
}

Task<OperationResult> ResourcePackage::UpdatePackageManifestAsync(std::string version, bool autoSaveVersion,
                                                                  int timeout) {
  (void)autoSaveVersion;
  (void)timeout;
  if (!manifest_)
    return Ready(OperationResult(FailedPrecondition("package " + name_ + " is not initialized")));
  if (version == manifest_->version) return Ready(OperationResult(OkStatus()));
  return Ready(OperationResult(
      NotFound("no manifest of version " + version + " in " + PlayModeName(params_.playMode))));
}

std::shared_ptr<ResourceDownloader> ResourcePackage::CreateResourceDownloader(int downloadingMaxNumber,
                                                                              int failedTryAgain,
                                                                              int timeout) {
  // Offline and simulated packages hold every file they list.
  return std::make_shared<ResourceDownloader>(downloadingMaxNumber, failedTryAgain, timeout);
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

StatusOr<std::shared_ptr<Asset>> ResourcePackage::LoadNow(const std::string& location,
                                                          std::string_view type) {
  if (destroyed_) return Cancelled("package destroyed");
  if (!IsSafeLocation(location)) return InvalidArgument("location leaves the package root: " + location);
  if (!manifest_) return FailedPrecondition("package " + name_ + " is not initialized");
  const AssetInfo* info = manifest_->FindAsset(location);
  if (!info) return NotFound("asset not found: " + location);
  if (!AssetRegistry::IsA(info->type, type))
    return InvalidArgument("asset type mismatch: " + location + " is a " + info->type + ", not a " +
                           std::string(type));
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
  StatusOr<std::string> real = InsideFolder(root_, b.name);
  if (!real.ok()) return real.status();
  const std::string& path = *real;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return NotFound("bundle file missing: " + root_ + "/" + b.name);
  if (size != b.size)
    return DataLoss("bundle " + b.name + " is " + std::to_string(size) + " bytes, the manifest says " +
                    std::to_string(b.size));
  DecryptResult r;
  if (params_.decryptionServices) {
    DecryptFileInfo fi{b.name, path, b.crc32, false};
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
    r.loadCRC = b.crc32;
  }
  return LoadBundle(b, path, std::move(r));
}

namespace {

// The plain bundle behind `offset` bytes of its file.
class OffsetStream : public Stream {
 public:
  OffsetStream(std::unique_ptr<Stream> file, int64_t offset) : file_(std::move(file)), offset_(offset) {
    if (offset_ < 0 || offset_ > file_->Length()) throw StreamError("file offset beyond the file");
    file_->SetPosition(offset_);
  }
  bool CanRead() const override { return file_->CanRead(); }
  bool CanSeek() const override { return file_->CanSeek(); }
  int64_t Length() override { return file_->Length() - offset_; }
  int64_t Position() override { return file_->Position() - offset_; }
  void SetPosition(int64_t pos) override {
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

StatusOr<ResourcePackage::Bundle*> ResourcePackage::LoadBundle(const BundleInfo& b, const std::string& path,
                                                               DecryptResult r) {
  std::unique_ptr<Stream> stream = std::move(r.managedStream);
  // Whatever fails below, the stream the service opened is closed once here.
  struct Release {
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
    const size_t piece = std::clamp<size_t>(r.managedReadBufferSize, 1, 1 << 20);
    std::vector<uint8_t> buf(piece);
    auto each_piece = [&buf](Stream& from, auto&& take) {
      while (size_t n = from.Read(buf.data(), buf.size())) take(n);
    };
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
    bundle->reader = std::make_unique<BundleReader>(std::move(stream));
    bundle->reader->set_read_size(piece);
    return bundles_.emplace(b.name, std::move(bundle)).first->second.get();
  } catch (const std::exception& ex) {
    return DataLoss("cannot open bundle " + b.name + ": " + ex.what());
  }
}

bool ResourcePackage::BundleReady(const std::string& location) {
  if (!params_.decryptionServices || !manifest_ || destroyed_ || !IsSafeLocation(location)) return true;
  const AssetInfo* info = manifest_->FindAsset(location);
  if (!info || info->bundle.empty() || loaded_.count(location) || bundles_.count(info->bundle)) return true;
  auto it = opening_.find(info->bundle);
  if (it == opening_.end()) {
    const BundleInfo* b = manifest_->FindBundle(info->bundle);
    if (!b) return true;
    StatusOr<std::string> real = InsideFolder(root_, b->name);
    if (!real.ok()) return true;  // the load reports it
    Task<std::shared_ptr<DecryptResult>> t;
    try {
      t = params_.decryptionServices->LoadAssetBundleAsync({b->name, *real, b->crc32, false});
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
  std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
    if (a->priority != b->priority) return a->priority > b->priority;
    return a->seq < b->seq;
  });
  std::vector<std::unique_ptr<Op>> waiting;
  for (auto& op : batch) {
    if (destroyed_) {
      if (op->scene)
        op->scene->source_.SetResult(SceneResult(Cancelled("package destroyed")));
      else
        op->asset.SetResult(AssetResult(Cancelled("package destroyed")));
      continue;
    }
    if (op->scene) {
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
  if (destroyed_) Destroy();
}

void ResourcePackage::Destroy() {
  destroyed_ = true;
  while (!ops_.empty()) {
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
  S().packages.erase(name);
  if (S().default_package == p) S().default_package.reset();
  p->Destroy();
}

void Assets::Reset() {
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
  if (S().default_package && std::find(ps.begin(), ps.end(), S().default_package) == ps.end())
    ps.push_back(S().default_package);
  for (auto& p : ps) p->Update();
}

}  // namespace engine
