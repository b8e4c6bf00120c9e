// Host mode against real servers: a loopback nginx with Range
// (tests/peers/nginx_peer.py) and a Python server without it
// (tests/peers/content_peer.py), both serving packer output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/net/http/http.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/net/peer_process.h"
#include "tests/support/step_until.h"

using namespace engine;
using content_test::ContentDir;
using net_test::PeerProcess;
namespace fs = std::filesystem;

namespace {

// Joins base and file name with a slash, so a base is given without one at its end. Tests that
// want no separate fallback pass the same base twice.
class Remote : public IRemoteServices {
 public:
  Remote(std::string main, std::string fallback) : main_(std::move(main)), fallback_(std::move(fallback)) {}
  std::string GetRemoteMainURL(const std::string& f) override { return main_ + "/" + f; }
  std::string GetRemoteFallbackURL(const std::string& f) override { return fallback_ + "/" + f; }

 private:
  std::string main_, fallback_;
};

// Compares names only, as the game's own query service does.
class NameQuery : public IBuildinQueryServices {
 public:
  explicit NameQuery(fs::path root) : root_(std::move(root)) {}
  // A file shipped under the same name with other content also answers true, so it is left to the
  // package to tell the two contents apart. The main_b bundle of these tests is such a file.
  bool Query(const std::string&, const std::string& file, const std::string&) override {
    return fs::exists(root_ / file);
  }

 private:
  fs::path root_;
};

// Opens nothing itself (the package reads the file) and records what it was told.
class RecordingDecryption : public IDecryptionServices {
 public:
  DecryptResult LoadAssetBundle(const DecryptFileInfo& info) override {
    // One entry per bundle, the latest winning: true if the file lies in the download cache, false
    // if it came with the build.
    seen[info.bundleName] = info.isInDownloadCache;
    return {};
  }
  // Does the work at once and hands back a task that is already completed, so seen is filled
  // before the caller waits for anything.
  Task<std::shared_ptr<DecryptResult>> LoadAssetBundleAsync(const DecryptFileInfo& info) override {
    TaskSource<std::shared_ptr<DecryptResult>> src;
    src.SetResult(std::make_shared<DecryptResult>(LoadAssetBundle(info)));
    return src.task();
  }
  std::map<std::string, bool> seen;
};

// The peer lives as long as the returned pointer, so a test keeps it until its last request and
// its last look at the log.
std::unique_ptr<PeerProcess> Serve(const std::string& script, std::vector<std::string> args) {
  auto p = std::make_unique<PeerProcess>(script, args);
  EXPECT_GT(p->port(), 0) << script;
  return p;
}
std::string Base(const PeerProcess& p) { return "http://127.0.0.1:" + std::to_string(p.port()); }

// Steps frames until `done` holds; the bound is only a guard against a hang.
template <class F>
bool RunUntil(F done, double seconds = 60) {
  return test_support::StepUntil(done, seconds);
}

// Steps frames until the task is completed and only then reads the result. Blocking on the task
// here would leave nobody to step the application.
template <class T>
T Await(Task<T> t) {
  EXPECT_TRUE(RunUntil([&] { return t.IsCompleted(); }));
  return t.Result();
}

// Lines of a peer's log that contain every one of `parts`.
int LogCount(const PeerProcess& p, std::initializer_list<std::string> parts) {
  // The parts may stand in any order within a line, and a line counts once however often they
  // occur in it. {"/main_d.bundle", "206 range=bytes=100000-"} thus counts the requests for that
  // bundle that were resumed at byte 100000.
  int n = 0;
  for (const std::string& l : p.Lines()) {
    bool all = true;
    for (const std::string& s : parts) all = all && l.find(s) != std::string::npos;
    n += all;
  }
  return n;
}

// Repeatable noise from a xorshift generator: the same n and seed give the same string, so a test
// can call this again to get the expected content. The state must not start at 0, where xorshift
// would stay for good; the small seeds used here keep it away from that.
std::string Bytes(size_t n, int seed) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
  for (auto& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// What the callbacks of one download told. frames is a set, so it is as large as progress_calls
// only if no two calls fell into the same frame. above_total stays set once a single call has gone
// past a total or below zero bytes.
struct Outcome {
  bool over = false, ok = false;
  int overs = 0;
  std::vector<std::string> errors;
  std::vector<int64_t> bytes;
  std::set<int> frames;
  int progress_calls = 0;
  bool above_total = false;
};

// The callbacks refer to the local o, so they may run only until this function returns; hence the
// wait for the over callback. They are set before BeginDownload so that no early report is missed.
Outcome Download(ResourceDownloader& dl, double seconds = 60) {
  Outcome o;
  dl.OnDownloadErrorCallback = [&](const std::string& f, const std::string& e) {
    o.errors.push_back(f + ": " + e);
  };
  dl.OnDownloadProgressCallback = [&](int tc, int cc, int64_t tb, int64_t cb) {
    ++o.progress_calls;
    o.frames.insert(Time::frameCount);
    o.bytes.push_back(cb);
    // Looked at on each call and not just at the end, since bytes counted twice by a retry could
    // pass the total for a while and then be put right.
    o.above_total = o.above_total || cc > tc || cb > tb || cb < 0;
  };
  dl.OnDownloadOverCallback = [&](bool ok) {
    o.over = true;
    o.ok = ok;
    // Counted besides the flag, so that a test can demand exactly one call.
    ++o.overs;
  };
  dl.BeginDownload();
  EXPECT_TRUE(RunUntil([&] { return o.over; }, seconds));
  return o;
}

// Packs two versions for each test: 1 into builtin(), as shipped with the client, and 2 into
// server(). Between them A and C stay the same, B keeps its name with new content, and D is added,
// so an update has to fetch B and D. The cache folder does not exist yet when a test begins.
class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Get().Reset();
    dir_.Write("A/a.txt", "a");
    dir_.Write("B/b.txt", "b1");
    dir_.Write("C/c.txt", "c");
    ASSERT_EQ(dir_.Pack("1", false, builtin()), 0);
    dir_.Write("B/b.txt", "b2");
    dir_.Write("D/d.bin", Bytes(300000, 1));
    ASSERT_EQ(dir_.Pack("2", false, server()), 0);
  }
  void TearDown() override {
    Application::Get().Reset();
    // Looked at after the reset, so a request or downloader left behind fails the test that left
    // it and not a later one.
    EXPECT_EQ(http::ActiveRequests(), 0u);
    EXPECT_EQ(ResourceDownloader::Running(), 0u);
  }
  fs::path builtin() const { return dir_.root() / "builtin"; }
  fs::path server() const { return dir_.root() / "server"; }
  fs::path cache() const { return dir_.root() / "cache"; }

  std::shared_ptr<ResourcePackage> Open(const std::string& main, std::string fallback = "",
                                        std::shared_ptr<IDecryptionServices> svc = nullptr,
                                        EPlayMode mode = EPlayMode::HostPlayMode) {
    // Dropping the packages but not the cache folder makes a further call act like a new start of
    // the client: it opens the version saved there, or the built-in one if none was saved. An
    // empty fallback means the main address for both.
    Assets::Reset();
    auto p = Assets::CreatePackage("Main");
    InitializeParameters ip;
    ip.playMode = mode;
    ip.buildinRoot = builtin().string();
    ip.cacheRoot = cache().string();
    ip.buildinQueryServices = std::make_shared<NameQuery>(builtin());
    ip.remoteServices = std::make_shared<Remote>(main, fallback.empty() ? main : fallback);
    ip.decryptionServices = std::move(svc);
    auto r = p->Initialize(ip);
    EXPECT_TRUE(r.success) << r.error;
    Assets::SetDefaultPackage(p);
    return p;
  }
  // Opens the package and brings its manifest to the server's version.
  std::shared_ptr<ResourcePackage> Updated(const std::string& main, std::string fallback = "") {
    auto p = Open(main, fallback);
    // The version is fixed, so server() must hold a manifest packed as "2".
    auto r = Await(p->UpdatePackageManifestAsync("2", true, 1));
    EXPECT_TRUE(r.success) << r.error;
    return p;
  }
  // Takes the lookup's answer without a check, so the manifest must list D: version 2 does, the
  // built-in version 1 does not. A test that goes on after Assets::Reset copies the info first.
  const BundleInfo& D(const ResourcePackage& p) { return *p.manifest()->FindBundle("main_d.bundle"); }
  // These two paths repeat the layout of the package's cache and must change along with it. The
  // hash is part of both, so bundles of one name with different content do not meet: an unfinished
  // file lies in tmp, a checked one under bundles.
  fs::path Part(const BundleInfo& b) { return cache() / "tmp" / (b.sha256 + "_" + b.name + ".part"); }
  fs::path Cached(const BundleInfo& b) { return cache() / "bundles" / b.sha256 / b.name; }

  ContentDir dir_;
};

// A failed load is recorded with its location and gives an empty string, so the comparison at the
// caller fails too.
std::string Text(ResourcePackage& p, const std::string& loc) {
  auto r = p.LoadAssetSync(loc, TextAsset::kTypeName);
  EXPECT_TRUE(r.success) << loc << ": " << r.error;
  return r.success ? std::string(std::static_pointer_cast<TextAsset>(r.asset)->bytes()) : "";
}

TEST_F(DownloadTest, HostModeFetchesWhatIsMissingAndASecondRunNothing) {
  // With B and D these twelve make 14 files to fetch, more than the 10 allowed at once, so the
  // limit is really reached and MaxInFlight can be compared with exactly 10.
  for (int i = 0; i < 12; ++i) dir_.Write("E" + std::to_string(i) + "/e.txt", Bytes(1000, i));
  ASSERT_EQ(dir_.Pack("2", false, server()), 0);
  auto nginx = Serve("nginx_peer.py", {"--root", server().string()});
  auto pkg = Open(Base(*nginx));
  EXPECT_EQ(pkg->GetPackageVersion(), "1") << "the built-in manifest before any update";

  VersionResult v = Await(pkg->RequestPackageVersionAsync(true, 1));
  ASSERT_TRUE(v.success) << v.error;
  EXPECT_EQ(v.version, "2");
  // The peer's log reaches the test apart from the HTTP answer and may lag behind it, hence the
  // wait. The question mark demands a query after the file name.
  EXPECT_TRUE(nginx->WaitFor([&] { return LogCount(*nginx, {"GET /Main.version?", " 200 "}) == 1; }, 10));
  ASSERT_TRUE(Await(pkg->UpdatePackageManifestAsync(v.version, true, 1)).success);
  // This file decides which version the next Open starts with.
  EXPECT_EQ(content_test::ReadFile(cache() / "Main.version"), "2\n");

  // A and C ship with the same content; B ships under its name with other content.
  auto dl = pkg->CreateResourceDownloader(10, 3, 1);
  std::set<std::string> names;
  for (auto& f : dl->files()) names.insert(f.name);
  EXPECT_EQ(names.size(), 14u);
  EXPECT_TRUE(names.count("main_b.bundle") && names.count("main_d.bundle"));
  EXPECT_FALSE(names.count("main_a.bundle") || names.count("main_c.bundle"));

  Outcome o = Download(*dl);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.overs, 1);
  EXPECT_TRUE(o.errors.empty()) << o.errors[0];
  EXPECT_FALSE(o.above_total);
  EXPECT_EQ(static_cast<int>(o.frames.size()), o.progress_calls) << "progress at most once a frame";
  ASSERT_FALSE(o.bytes.empty());
  EXPECT_EQ(o.bytes.back(), dl->TotalDownloadBytes());
  EXPECT_EQ(dl->CurrentDownloadCount(), 14);
  EXPECT_EQ(dl->MaxInFlight(), 10);
  EXPECT_EQ(Text(*pkg, "B/b.txt"), "b2");
  EXPECT_EQ(Text(*pkg, "A/a.txt"), "a");
  EXPECT_EQ(Text(*pkg, "D/d.bin"), Bytes(300000, 1));
  EXPECT_TRUE(fs::is_empty(cache() / "tmp"));

  // The next start opens the saved version and needs nothing.
  auto svc = std::make_shared<RecordingDecryption>();
  pkg = Open(Base(*nginx), "", svc);
  EXPECT_EQ(pkg->GetPackageVersion(), "2");
  EXPECT_EQ(pkg->CreateResourceDownloader(10, 3, 1)->TotalDownloadCount(), 0);
  EXPECT_TRUE(Await(pkg->UpdatePackageManifestAsync("2", true, 1)).success);
  EXPECT_EQ(Text(*pkg, "B/b.txt"), "b2");
  EXPECT_EQ(Text(*pkg, "A/a.txt"), "a");
  // Only A and B were loaded since the reopening, so D has no entry although it is cached too.
  EXPECT_EQ(svc->seen, (std::map<std::string, bool>{{"main_a.bundle", false}, {"main_b.bundle", true}}))
      << "the decryption service learns where each file lies";

  // A cached file under the same name with other content is fetched again.
  dir_.Write("B/b.txt", "b3");
  ASSERT_EQ(dir_.Pack("3", false, server()), 0);
  ASSERT_TRUE(Await(pkg->UpdatePackageManifestAsync("3", true, 1)).success);
  auto again = pkg->CreateResourceDownloader(10, 3, 1);
  // Version 3 changes B alone. The other bundles keep their hashes and are found in the cache or
  // in the build.
  ASSERT_EQ(again->TotalDownloadCount(), 1);
  EXPECT_EQ(again->files()[0].name, "main_b.bundle");
  EXPECT_TRUE(Download(*again).ok);
  pkg = Open(Base(*nginx));  // objects loaded before stay loaded
  EXPECT_EQ(pkg->GetPackageVersion(), "3");
  EXPECT_EQ(Text(*pkg, "B/b.txt"), "b3");
}

TEST_F(DownloadTest, LeftPartsAreResumedOrStartedOver) {
  auto nginx = Serve("nginx_peer.py", {"--root", server().string()});
  auto plain = Serve("content_peer.py", {"--root", server().string()});
  struct Case {
    const char* name;
    bool range_server;
    int64_t part;       // bytes of the part left behind; kWhole, kLonger
    bool good_bytes;    // the part holds the file's own bytes
    const char* first;  // what the first request shows in the log
  };
  const int64_t size = static_cast<int64_t>(fs::file_size(server() / "main_d.bundle"));
  // Negative marks, as the real length is known only at run time; below they become size and size
  // + 10.
  const int64_t kWhole = -1, kLonger = -2;
  for (const Case& c : {
           Case{"resumed at its offset", true, 120000, true, "206 range=bytes=120000-"},
           Case{"a server without Range starts over", false, 120000, true, "range=bytes=120000-"},
           Case{"a part longer than the file", true, kLonger, true, "200 range=-"},
           Case{"a whole part not yet checked", true, kWhole, true, ""},
           Case{"a part of other bytes fails its check", true, 120000, false, "206 range=bytes=120000-"},
       }) {
    SCOPED_TRACE(c.name);
    // Each case must find nothing but the part it writes itself: a finished bundle from the case
    // before would leave nothing to download.
    fs::remove_all(cache());
    PeerProcess& peer = c.range_server ? *nginx : *plain;
    // The update has to come before the part is written, because the part's path holds the hash
    // from the new manifest.
    auto pkg = Updated(Base(peer));
    const BundleInfo d = D(*pkg);
    std::string bytes = content_test::ReadFile(server() / d.name);
    ASSERT_EQ(static_cast<int64_t>(bytes.size()), size);
    int64_t n = c.part == kWhole ? size : c.part == kLonger ? size + 10 : c.part;
    std::string part = c.good_bytes ? bytes.substr(0, static_cast<size_t>(std::min(n, size)))
                                    : Bytes(static_cast<size_t>(n), 9);
    // For the longer part the file's own bytes are followed by ten x, so everything up to size is
    // right and only the length is wrong.
    if (n > size) part += std::string(static_cast<size_t>(n - size), 'x');
    content_test::WriteFile(Part(d), part);
    // The peers serve several cases, so their logs already hold requests for this bundle. The case
    // without a request compares with this count, not with 0.
    int before = LogCount(peer, {"/" + d.name});
    auto dl = pkg->CreateResourceDownloader(10, 3, 1);
    Outcome o = Download(*dl);
    EXPECT_TRUE(o.ok);
    // Holds for the part of other bytes as well: its failed check costs one of the three retries
    // and is not reported, since a later attempt succeeds.
    EXPECT_TRUE(o.errors.empty());
    EXPECT_FALSE(o.above_total);
    EXPECT_EQ(content_test::ReadFile(Cached(d)), bytes);
    if (*c.first) {
      EXPECT_TRUE(peer.WaitFor([&] { return LogCount(peer, {"/" + d.name, c.first}) >= 1; }, 10));
    } else {
      EXPECT_EQ(LogCount(peer, {"/" + d.name}), before) << "checked and placed without a request";
    }
    EXPECT_FALSE(fs::exists(Part(d)));
  }
}

TEST_F(DownloadTest, ACutTransferContinuesFromTheBytesOnDisk) {
  auto nginx = Serve("nginx_peer.py", {"--root", server().string()});
  auto cut = Serve("content_peer.py", {"--root", server().string(), "--cut", "100000"});
  // The first attempt goes to the main address, the next to the fallback.
  auto pkg = Updated(Base(*cut), Base(*nginx));
  const BundleInfo d = D(*pkg);
  Outcome o = Download(*pkg->CreateResourceDownloader(10, 3, 1));
  EXPECT_TRUE(o.ok);
  EXPECT_TRUE(o.errors.empty());
  EXPECT_FALSE(o.above_total);
  EXPECT_TRUE(nginx->WaitFor(
      [&] {
        // The offset in the fallback's log shows that bytes received from one address are kept
        // when the next one is tried. Starting over would show as 200 with no range.
        return LogCount(*nginx, {"/" + d.name, "206 range=bytes=100000-"}) == 1;
      },
      10));
  EXPECT_EQ(content_test::ReadFile(Cached(d)), content_test::ReadFile(server() / d.name));
}

TEST_F(DownloadTest, FilesThatFailTheirRetriesAreReportedOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int errors;  // files reported
  };
  for (const Case& c : {Case{"wrong bytes", {"--corrupt"}, 2}, Case{"a silent server", {"--silent"}, 2}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cache());
    // A sound server first brings the cache to version 2. The package is then reopened against the
    // bad one, so the failures fall on the two bundles and not on the manifest.
    auto good = Serve("content_peer.py", {"--root", server().string()});
    auto pkg = Updated(Base(*good));
    std::vector<std::string> args{"--root", server().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto bad = Serve("content_peer.py", args);
    pkg = Open(Base(*bad));
    ASSERT_EQ(pkg->GetPackageVersion(), "2");
    auto dl = pkg->CreateResourceDownloader(10, 3, 1);
    ASSERT_EQ(dl->TotalDownloadCount(), 2);
    Outcome o = Download(*dl);
    EXPECT_TRUE(o.over);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.overs, 1);
    // One entry per file and not per attempt: 2 files with 4 attempts each make the 8 requests
    // expected below, but only 2 errors.
    EXPECT_EQ(static_cast<int>(o.errors.size()), c.errors);
    EXPECT_FALSE(o.above_total);
    // A server that sends nothing may cause no progress call at all, so an empty list is fine
    // here.
    if (!o.bytes.empty()) {
      EXPECT_EQ(o.bytes.back(), 0) << "failed attempts' bytes are taken back";
    }
    EXPECT_TRUE(bad->WaitFor([&] { return bad->Count("REQ ") == 8; }, 10))
        << "1 try and 3 retries per file: " << bad->Count("REQ ") << " " << o.errors[0];
    EXPECT_FALSE(fs::exists(cache() / "bundles" / D(*pkg).sha256)) << "nothing unchecked enters the cache";
    // Comes after the count of 8, which the requests made here would upset.
    if (c.args[0] == "--silent") {
      VersionResult v = Await(pkg->RequestPackageVersionAsync(true, 1));
      EXPECT_FALSE(v.success);
    }
  }
}

TEST_F(DownloadTest, ServerInputIsChecked) {
  auto nginx = Serve("nginx_peer.py", {"--root", server().string()});
  auto pkg = Open(Base(*nginx));
  // Counts all lines of the log, so a request for whatever file would show.
  auto requests = [&] { return static_cast<int>(nginx->Lines().size()); };

  {
    // Without a cache folder and a data path the cache is not put at "/".
    std::string data = Application::Get().persistentDataPath();
    // The path belongs to the whole application, so it is put back at the end of the block. With
    // it empty and no cacheRoot given, there is no place for a cache and Initialize has to refuse.
    Application::Get().SetPersistentDataPath("");
    auto other = std::make_shared<ResourcePackage>("Other");
    InitializeParameters ip;
    ip.playMode = EPlayMode::HostPlayMode;
    ip.remoteServices = std::make_shared<Remote>(Base(*nginx), Base(*nginx));
    EXPECT_EQ(other->Initialize(ip).code, StatusCode::kInvalidArgument);
    Application::Get().SetPersistentDataPath(data);
  }

  // Versions that name no plain file are refused before any request.
  for (const char* v : {"", "../x", "a/b", ".."}) {
    SCOPED_TRACE(v);
    int before = requests();
    // The version becomes part of a file name, as in Main_2.json, so a slash or dots in it could
    // lead to another folder.
    OperationResult r = Await(pkg->UpdatePackageManifestAsync(v, true, 1));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(requests(), before);
  }
  EXPECT_EQ(pkg->GetPackageVersion(), "1");

  struct Case {
    const char* name;
    std::string version_file;                   // what the server's version file says
    std::function<void(nlohmann::json&)> edit;  // of the served manifest
    bool version_ok, manifest_ok;
  };
  auto manifest = nlohmann::json::parse(content_test::ReadFile(server() / "Main_2.json"));
  // The sound manifest must stay last: it moves the package to version 2 and saves Main.version,
  // while the cases before it expect version 1 and no such file.
  for (const Case& c : {
           Case{"\"../x\" as version", "../x\n", nullptr, false, false},
           Case{"an empty version", "\n", nullptr, false, false},
           Case{"\"../x\" in the manifest", "2", [](nlohmann::json& m) { m["bundles"][0]["name"] = "../x"; },
                true, false},
           Case{"another package", "2", [](nlohmann::json& m) { m["package"] = "Other"; }, true, false},
           Case{"another version", "2", [](nlohmann::json& m) { m["version"] = "7"; }, true, false},
           Case{"sizes past 2^40", "2",
                [](nlohmann::json& m) {
                  // Each size is only half of 2^40, so it is the sum that goes past it: four
                  // bundles of 2^39 make 2^41.
                  for (auto& b : m["bundles"]) b["size"] = uint64_t{1} << 39;
                },
                true, false},
           Case{"a sound manifest", "2", nullptr, true, true},
       }) {
    SCOPED_TRACE(c.name);
    content_test::WriteFile(server() / "Main.version", c.version_file);
    // Edits go to a copy, so a case does not inherit the changes of the one before.
    nlohmann::json m = manifest;
    if (c.edit) c.edit(m);
    content_test::WriteFile(server() / "Main_2.json", m.dump());
    VersionResult v = Await(pkg->RequestPackageVersionAsync(false, 1));
    EXPECT_EQ(v.success, c.version_ok) << v.error;
    // Asked even if the version request failed, so an update with whatever version that left
    // behind must be refused too.
    OperationResult r = Await(pkg->UpdatePackageManifestAsync(v.version, true, 1));
    EXPECT_EQ(r.success, c.manifest_ok) << r.error;
    EXPECT_EQ(pkg->GetPackageVersion(), c.manifest_ok ? "2" : "1");
    // A saved version would be opened at the next start, so a refused manifest must not leave one.
    if (!c.manifest_ok) {
      EXPECT_FALSE(fs::exists(cache() / "Main.version"));
    }
  }

  // A body past the size the manifest gives fails the file.
  fs::remove_all(cache());
  nlohmann::json m = manifest;
  for (auto& b : m["bundles"])
    if (b["name"] == "main_d.bundle") b["size"] = b["size"].get<uint64_t>() - 1000;
  // The bundle itself stays as packed; only the manifest now gives 1000 bytes less for D, so the
  // body runs past the stated size during the transfer.
  content_test::WriteFile(server() / "Main_2.json", m.dump());
  pkg = Updated(Base(*nginx));
  // No retries, so D fails at its first attempt. B is sound and arrives, which leaves exactly one
  // error.
  Outcome o = Download(*pkg->CreateResourceDownloader(10, 0, 1));
  EXPECT_FALSE(o.ok);
  ASSERT_EQ(o.errors.size(), 1u);
  EXPECT_NE(o.errors[0].find("larger than"), std::string::npos) << o.errors[0];
  EXPECT_FALSE(fs::exists(Part(D(*pkg))));
}

TEST_F(DownloadTest, ALargeFileOutrunningTheDiskArrivesWhole) {
  // Far more than the writer queues: the transfer pauses until the disk catches up.
  dir_.Write("D/d.bin", Bytes(40 << 20, 3));
  ASSERT_EQ(dir_.Pack("2", false, server()), 0);
  auto nginx = Serve("nginx_peer.py", {"--root", server().string()});
  // Opened in web mode, so the test also shows that this mode downloads, caches and loads from the
  // same folders as host mode.
  auto pkg = Open(Base(*nginx), "", nullptr, EPlayMode::WebPlayMode);
  ASSERT_TRUE(Await(pkg->UpdatePackageManifestAsync("2", true, 1)).success);
  Outcome o = Download(*pkg->CreateResourceDownloader(10, 3, 1));
  EXPECT_TRUE(o.ok) << (o.errors.empty() ? "" : o.errors[0]);
  EXPECT_EQ(content_test::ReadFile(Cached(D(*pkg))), content_test::ReadFile(server() / D(*pkg).name));
  EXPECT_EQ(Text(*pkg, "B/b.txt"), "b2");
}

TEST_F(DownloadTest, AClientKilledMidDownloadResumesAtItsNextStart) {
  dir_.Write("D/d.bin", Bytes(3 << 20, 2));
  ASSERT_EQ(dir_.Pack("2", false, server()), 0);
  // At 1 MiB a second the 3 MiB of D take about three seconds, time enough to see the part pass
  // 200000 bytes and to kill the child before the file is whole.
  auto nginx = Serve("nginx_peer.py", {"--root", server().string(), "--limit-rate", "1m"});
  auto pkg = Updated(Base(*nginx));
  const BundleInfo d = D(*pkg);
  // d is a copy and outlives this reset. The child opens a package of its own on the same cache
  // folder after the fork.
  Assets::Reset();

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto p = Open(Base(*nginx));
    auto dl = p->CreateResourceDownloader(10, 3, 60);
    dl->BeginDownload();
    // The condition never holds: the child just steps frames until it is killed, and the 120 s
    // bound ends it if the parent does not.
    RunUntil([] { return false; }, 120);
    // _exit runs neither destructors nor exit handlers. A normal return would have the child
    // remove the test's folder, which the parent still needs, and go on with the test run.
    _exit(0);
  }
  std::error_code ec;
  // file_size answers the largest possible number when the part does not exist yet, which is also
  // above 200000, so the error code has to be checked as well.
  bool started = RunUntil([&] { return fs::file_size(Part(d), ec) > 200000 && !ec; }, 60);
  // Killed before the assertions, since one that fails leaves the test and the child would run on.
  // SIGKILL cannot be caught, so the client gets no chance to finish its writing or tidy up.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(started);
  ASSERT_FALSE(fs::exists(Cached(d))) << "killed before the end";
  // Read only after waitpid: the child is gone by then and the part no longer grows, so the
  // request of the next start must begin at exactly this offset.
  int64_t kept = static_cast<int64_t>(fs::file_size(Part(d)));

  pkg = Open(Base(*nginx));
  auto dl = pkg->CreateResourceDownloader(10, 3, 60);
  Outcome o = Download(*dl, 120);
  EXPECT_TRUE(o.ok);
  EXPECT_TRUE(nginx->WaitFor(
      [&] {
        return LogCount(*nginx, {"/" + d.name, "206 range=bytes=" + std::to_string(kept) + "-"}) == 1;
      },
      10));
  EXPECT_EQ(content_test::ReadFile(Cached(d)), content_test::ReadFile(server() / d.name));
}

}  // namespace
