/*
 * Packs a small content tree, opens the result as a package and checks what its loads return, for
 * good content and for damaged content. The fixture writes source files, Pack turns them into
 * bundles, a manifest and a version file, and OpenOffline opens that output. Tests of damage
 * change the output between packing and opening, and call Assets::Reset before they open it again.
 * Awaitable loads and scene loads move on only when Application::Step runs a frame. Tests of the
 * bundle reader and the media header readers work on bytes in memory instead, and small decryption
 * services stand between package and file to record or shape how bundles open.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "tests/engine/assets/content_fixture.h"

using namespace engine;
using content_test::ContentDir;
using content_test::OpenOffline;
namespace fs = std::filesystem;

namespace {

// Gives each test its own source tree. A test must call Pack before opening a package, because
// SetUp writes sources only and no bundles.
class PackageTest : public ::testing::Test {
 protected:
  // Application is one object for the whole process, so it is reset before the files are written
  // and again in TearDown; otherwise scene objects or packages of one test would be seen by the
  // next.
  void SetUp() override {
    Application::Get().Reset();
    // Starts with a UTF-8 byte order mark, which text() is expected to drop: the loading test
    // compares with a plain "hello".
    dir_.Write("Config/Config_Unpacked.txt", "\xEF\xBB\xBFhello");
    // The length is passed because the first byte is zero; without it the string would end there
    // and the file would be empty.
    dir_.Write("Config/data.bytes", std::string("\x00\x01\x02", 3));
    dir_.Png("Cell/grass.png", 7, 5);
    // Half a second at 8000 samples a second makes 4000 samples, the count the loading test
    // expects.
    dir_.Wav("Sounds/1.wav", 0.5, 8000);
    dir_.Prefab("Prefabs/A_Common/Thing.prefab", "Thing", R"([{"name": "Child"}])");
    // Scenes are addressed without their extension, so this file's location is Scenes/Boot_R5V,
    // while other files keep theirs.
    dir_.Write("Scenes/Boot_R5V.scene", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    dir_.Write("Scenes/Extra.scene", R"({"objects": [{"name": "X"}]})");
    dir_.Write("Scripts/main.js.txt", "main()");
    dir_.Write("Scripts/util.js.txt", "util()");
    dir_.Write("top.txt", "top");
    // The tag pattern matches both script files and nothing else here, which is why a lookup of
    // "ts" gives two entries.
    dir_.Rules(R"({"firstScene": "Scenes/Boot_R5V",
                   "tags": [{"pattern": "Scripts/*.js.txt", "tags": ["ts"]}]})");
  }
  // GoogleTest runs this even when an ASSERT has left the test body early, so a failed test does
  // not pass its state on.
  void TearDown() override { Application::Get().Reset(); }
  ContentDir dir_;
};

TEST_F(PackageTest, OfflineLoadsEveryKind) {
  // The argument is the package version. It ends up in the manifest and its file name, and is read
  // back through GetPackageVersion.
  ASSERT_EQ(dir_.Pack("7"), 0);
  auto pkg = OpenOffline(dir_.out());
  EXPECT_EQ(pkg->GetPackageVersion(), "7");
  EXPECT_EQ(pkg->manifest()->firstScene, "Scenes/Boot_R5V");

  auto text = pkg->LoadAssetSync<TextAsset>("Config/Config_Unpacked.txt");
  ASSERT_TRUE(text.success) << text.error;
  EXPECT_EQ(std::static_pointer_cast<TextAsset>(text.asset)->text(), "hello");
  auto bytes = pkg->LoadAssetSync<TextAsset>("Config/data.bytes");
  ASSERT_TRUE(bytes.success);
  // Compared through bytes(), with an explicit length again, so that the leading zero counts as
  // content.
  EXPECT_EQ(std::static_pointer_cast<TextAsset>(bytes.asset)->bytes(), std::string("\x00\x01\x02", 3));

  auto tex = pkg->LoadAssetSync<Texture2D>("Cell/grass.png");
  ASSERT_TRUE(tex.success) << tex.error;
  auto t = std::static_pointer_cast<Texture2D>(tex.asset);
  EXPECT_EQ(t->width(), 7);
  EXPECT_EQ(t->height(), 5);
  EXPECT_EQ(t->name(), "Cell/grass.png");

  auto clip = pkg->LoadAssetSync<AudioClip>("Sounds/1.wav");
  ASSERT_TRUE(clip.success) << clip.error;
  auto c = std::static_pointer_cast<AudioClip>(clip.asset);
  EXPECT_EQ(c->frequency(), 8000);
  EXPECT_EQ(c->samples(), 4000);
  EXPECT_FLOAT_EQ(c->length(), 0.5f);

  // The same object for the process; a base-type request finds it too.
  auto again = pkg->LoadAssetSync("Cell/grass.png");
  // Compares pointers, not contents: the load without a type must find the object the Texture2D
  // load made, not a second copy.
  EXPECT_EQ(again.asset, tex.asset);

  auto tpl = pkg->LoadAssetSync<GameObjectTemplate>("Prefabs/A_Common/Thing.prefab");
  ASSERT_TRUE(tpl.success) << tpl.error;
  auto tp = std::static_pointer_cast<GameObjectTemplate>(tpl.asset);
  // Two instances of one template must share no nodes. Renaming the first one and its child must
  // leave the second as "Thing" with a "Child", and a null template throws instead of returning
  // null.
  GameObject* a = InstantiateAsset(tp);
  GameObject* b = InstantiateAsset(tp);
  ASSERT_NE(a, b);
  a->SetName("changed");
  a->FindChild("Child")->SetName("gone");
  EXPECT_EQ(b->name(), "Thing");
  ASSERT_NE(b->FindChild("Child"), nullptr);
  EXPECT_THROW(InstantiateAsset(nullptr), InstantiateError);
}

TEST_F(PackageTest, TagsComeInManifestOrder) {
  ASSERT_EQ(dir_.Pack(), 0);
  auto pkg = OpenOffline(dir_.out());
  auto ts = pkg->GetAssetInfos("ts");
  ASSERT_EQ(ts.size(), 2u);
  // The path carries the asset root in front of the location: Scripts/main.js.txt is listed as
  // Assets/Res/Scripts/main.js.txt.
  EXPECT_EQ(ts[0].path, "Assets/Res/Scripts/main.js.txt");
  EXPECT_EQ(ts[1].location, "Scripts/util.js.txt");
  EXPECT_TRUE(pkg->GetAssetInfos("none").empty());
  EXPECT_TRUE(pkg->CheckLocationValid("Scenes/Boot_R5V"));
  // The file name with its extension is not a second name for the scene; only the shortened
  // location is valid.
  EXPECT_FALSE(pkg->CheckLocationValid("Scenes/Boot_R5V.scene"));
}

TEST_F(PackageTest, BadLocationsAreFailuresThatReadNothing) {
  ASSERT_EQ(dir_.Pack(), 0);
  content_test::WriteFile(dir_.root() / "secret.txt", "secret");
  auto pkg = OpenOffline(dir_.out());
  // Capture starts after the package is open, so only messages from the failing loads below could
  // make the last check fail.
  LogCapture log;
  // Each case pairs a location with the whole error text. A location of good form that is missing
  // gets "not found", while one of bad form is refused for its form, even where it might lead to a
  // real file.
  struct Case {
    std::string location, error;
  } cases[] = {
      {"Nope.txt", "asset not found: Nope.txt"},
      {"../secret.txt", "location leaves the package root: ../secret.txt"},
      {"Config/../../secret.txt", "location leaves the package root: Config/../../secret.txt"},
      {"/etc/passwd", "location leaves the package root: /etc/passwd"},
      {"C:/x.txt", "location leaves the package root: C:/x.txt"},
      {"Config\\Config_Unpacked.txt", "location leaves the package root: Config\\Config_Unpacked.txt"},
      {"", "location leaves the package root: "},
  };
  for (auto& c : cases) {
    auto r = pkg->LoadAssetSync(c.location);
    EXPECT_FALSE(r.success) << c.location;
    EXPECT_EQ(r.asset, nullptr);
    EXPECT_EQ(r.error, c.error);
  }
  // The asset exists here but is of another type. The request must fail and name both types, not
  // hand back an object the caller would cast wrongly.
  auto mismatch = pkg->LoadAssetSync<Texture2D>("Config/Config_Unpacked.txt");
  EXPECT_FALSE(mismatch.success);
  EXPECT_EQ(mismatch.error,
            "asset type mismatch: Config/Config_Unpacked.txt is a TextAsset, not a Texture2D");
  EXPECT_TRUE(log.Entries().empty()) << "the package itself logs nothing";
}

TEST_F(PackageTest, AwaitableLoadsRunInTheFrameByPriority) {
  ASSERT_EQ(dir_.Pack(), 0);
  auto pkg = OpenOffline(dir_.out());
  std::vector<std::string> order;
  // The coroutine reaches its captures through this closure, so the lambda has to be a named local
  // that outlives the tasks. The location is taken by value because it is used again after the
  // wait.
  auto wait = [&](std::string loc, uint32_t prio) -> Task<void> {
    auto r = co_await pkg->LoadAssetAsync(loc, Asset::kTypeName, prio);
    order.push_back(loc + (r.success ? "" : "!"));
  };
  auto t1 = wait("Config/data.bytes", 0);
  auto t2 = wait("Cell/grass.png", 5);
  auto t3 = wait("Missing.txt", 1);
  auto t4 = wait("top.txt", 5);
  // Each call has run up to its co_await and queued one operation, so four are pending, but none
  // may finish before a frame runs.
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(pkg->PendingOperations(), 4u);
  Application::Get().Step(1 / 60.f);
  // Higher numbers go first and equal ones keep the order of the requests: grass (5), top (5),
  // Missing (1), data (0). One frame is enough for all four, and the failing load takes its turn
  // like the others.
  EXPECT_EQ(order,
            (std::vector<std::string>{"Cell/grass.png", "top.txt", "Missing.txt!", "Config/data.bytes"}));
  // Loaded already: completes without waiting for a frame.
  auto t5 = pkg->LoadAssetAsync("top.txt");
  // No Step comes between the call and this check, so a task that still waited for a frame would
  // fail it.
  EXPECT_TRUE(t5.IsCompleted());
  EXPECT_TRUE(t5.Result().success);
}

TEST_F(PackageTest, SceneLoadsSingleAdditiveAndSuspended) {
  ASSERT_EQ(dir_.Pack(), 0);
  auto pkg = OpenOffline(dir_.out());
  // An object from before the load. A load in the default mode must remove it, which the check for
  // "old" below proves.
  GameObject::Create("old");
  auto op = pkg->LoadSceneAsync("Scenes/Boot_R5V");
  EXPECT_FALSE(op->IsDone());
  Application::Get().Step(1 / 60.f);
  ASSERT_TRUE(op->IsDone());
  auto r = op->task().Result();
  ASSERT_TRUE(r.success) << r.error;
  EXPECT_EQ(r.scene.name, "Scenes/Boot_R5V");
  EXPECT_EQ(GameObject::Find("old"), nullptr);
  EXPECT_NE(GameObject::Find("B"), nullptr);

  // The third argument starts the load suspended. The scene then waits at 0.9 progress with none
  // of its objects created, however many frames pass, until UnSuspend is called and one more frame
  // runs.
  auto sop = pkg->LoadSceneAsync("Scenes/Extra", LoadSceneMode::Additive, true, 100);
  Application::Get().StepFrames(3);
  EXPECT_FALSE(sop->IsDone());
  EXPECT_TRUE(sop->suspended());
  EXPECT_FLOAT_EQ(sop->progress(), 0.9f);
  EXPECT_EQ(GameObject::Find("X"), nullptr);
  sop->UnSuspend();
  Application::Get().Step(1 / 60.f);
  ASSERT_TRUE(sop->IsDone());
  EXPECT_NE(GameObject::Find("X"), nullptr);
  // An additive load leaves the first scene in place, so A is still there and both scenes are
  // listed in the order they were loaded.
  EXPECT_NE(GameObject::Find("A"), nullptr);
  EXPECT_EQ(SceneManager::LoadedScenes(), (std::vector<std::string>{"Scenes/Boot_R5V", "Scenes/Extra"}));

  // A missing scene still gives an operation. The failure arrives in its result after a frame,
  // with a scene that is not valid, and not as a null or an exception.
  auto bad = pkg->LoadSceneAsync("Scenes/Nope");
  Application::Get().Step(1 / 60.f);
  auto br = bad->task().Result();
  EXPECT_FALSE(br.success);
  EXPECT_FALSE(br.scene.IsValid());
}

TEST_F(PackageTest, ResetEndsPendingOperations) {
  ASSERT_EQ(dir_.Pack(), 0);
  auto pkg = OpenOffline(dir_.out());
  std::string error;
  // Like any capturing coroutine lambda, body must stay alive until its task ends, since error is
  // reached through it.
  auto body = [&]() -> Task<void> {
    auto r = co_await pkg->LoadAssetAsync("top.txt");
    error = r.error;
  };
  auto t = body();
  // No frame runs after the Reset, so the waiting coroutine must be resumed by the Reset itself.
  // It gets a failed result instead of being left waiting for ever.
  Application::Get().Reset();
  EXPECT_TRUE(t.IsCompleted());
  EXPECT_EQ(error, "package destroyed");
  EXPECT_EQ(Assets::DefaultPackage(), nullptr);
  // The handle outlives the registration: it can still be called after the Reset, but its loads
  // fail.
  EXPECT_FALSE(pkg->LoadAssetSync("top.txt").success);
}

TEST_F(PackageTest, EditorSimulationReadsLooseFiles) {
  // The second argument asks for a pack that writes the manifest without bundles, which the next
  // check confirms. Loads then have to read the source files themselves.
  ASSERT_EQ(dir_.Pack("3", true), 0);
  EXPECT_FALSE(fs::exists(dir_.out() / "main_config.bundle"));
  auto pkg = Assets::CreatePackage("Main");
  InitializeParameters ip;
  ip.playMode = EPlayMode::EditorSimulateMode;
  ip.simulateManifestPath = (dir_.out() / "Main_3.json").string();
  ip.simulateSourceRoot = dir_.src().string();
  auto init = pkg->Initialize(ip);
  ASSERT_TRUE(init.success) << init.error;
  auto r = pkg->LoadAssetSync<Texture2D>("Cell/grass.png");
  ASSERT_TRUE(r.success) << r.error;
  EXPECT_EQ(std::static_pointer_cast<Texture2D>(r.asset)->width(), 7);
  // Locations are judged by their form in this mode too, so a path that goes up is refused even if
  // it would come back into the source folder.
  EXPECT_FALSE(pkg->LoadAssetSync("../src/top.txt").success);
  EXPECT_EQ(pkg->GetAssetInfos("ts").size(), 2u);
}

TEST_F(PackageTest, PlayModesAndOfflineUpdateFlow) {
  ASSERT_EQ(dir_.Pack("5"), 0);
  for (auto mode : {EPlayMode::HostPlayMode, EPlayMode::WebPlayMode, static_cast<EPlayMode>(9)}) {
    // A new package for each mode keeps the refusals apart; one shared object could fail merely
    // because it had been initialised before.
    auto p = std::make_shared<ResourcePackage>("Main");
    InitializeParameters ip;
    ip.playMode = mode;
    EXPECT_FALSE(p->Initialize(ip).success);
  }
  auto pkg = OpenOffline(dir_.out());
  auto v = pkg->RequestPackageVersionAsync();
  // With everything on disk the answer is ready at once, so the results below are read without
  // running a frame.
  ASSERT_TRUE(v.IsCompleted());
  auto vr = v.Result();
  EXPECT_TRUE(vr.success);
  EXPECT_EQ(vr.version, "5");
  EXPECT_TRUE(pkg->UpdatePackageManifestAsync("5").Result().success);
  // Offline, the only version that can be activated is the one that was packed: "5" succeeds and
  // "6" fails.
  EXPECT_FALSE(pkg->UpdatePackageManifestAsync("6").Result().success);
  auto dl = pkg->CreateResourceDownloader(10, 3, 60);
  EXPECT_EQ(dl->TotalDownloadCount(), 0);
  bool over = false;
  // Has to be set before BeginDownload. With nothing to fetch, the callback runs inside that call
  // and reports success.
  dl->OnDownloadOverCallback = [&](bool ok) { over = ok; };
  dl->BeginDownload();
  EXPECT_TRUE(over);
  EXPECT_FALSE(pkg->Initialize({}).success) << "initialised once";
}

TEST_F(PackageTest, PackerIsDeterministic) {
  ASSERT_EQ(dir_.Pack("1", false, dir_.root() / "a"), 0);
  ASSERT_EQ(dir_.Pack("1", false, dir_.root() / "b"), 0);
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir_.root() / "a")) names.push_back(e.path().filename().string());
  // A directory iterator gives names in no fixed order, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  // Each top folder becomes a bundle named after it in lower case, and files directly in the
  // source root, such as top.txt, go into main_root.bundle.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Main.version", "Main_1.json", "main_cell.bundle", "main_config.bundle",
                                      "main_prefabs.bundle", "main_root.bundle", "main_scenes.bundle",
                                      "main_scripts.bundle", "main_sounds.bundle"}));
  for (auto& n : names)
    EXPECT_EQ(content_test::ReadFile(dir_.root() / "a" / n), content_test::ReadFile(dir_.root() / "b" / n))
        << n;
  // The manifest's numbers describe the files.
  auto m = PackageManifest::Parse(content_test::ReadFile(dir_.root() / "a" / "Main_1.json"));
  // Size, SHA-256 and CRC are computed again from the bytes on disk, because loading compares
  // bundles with these numbers and a wrong one would make a good bundle fail.
  for (auto& b : m.bundles) {
    std::string data = content_test::ReadFile(dir_.root() / "a" / b.name);
    EXPECT_EQ(b.size, data.size());
    EXPECT_EQ(b.sha256, Sha256Hex(data));
    EXPECT_EQ(b.crc32, Crc32(data.data(), data.size()));
  }
}

TEST_F(PackageTest, PackerRejectsBadInput) {
  dir_.Rules(R"({"firstScene": "Scenes/Missing"})");
  EXPECT_NE(dir_.Pack(), 0);
  // Takes away the first cause of failure, so that the second Pack can fail only because of the
  // clash. Scenes/Extra.scene loses its extension in its location and so meets the file
  // Scenes/Extra.
  dir_.Rules("{}");
  dir_.Write("Scenes/Extra", "clash with Scenes/Extra.scene");
  EXPECT_NE(dir_.Pack(), 0);
}

// Names the client would refuse are refused when packing, naming the file.
TEST_F(PackageTest, PackerRefusesNamesTheClientRefuses) {
  // Runs the packer as a separate process and returns its exit status with its output. Its error
  // stream is joined to the output, since popen captures only standard output and the messages are
  // checked as well as the status.
  auto pack = [&](const std::string& asset_root) {
    std::string cmd = content_test::Quote(CLIENT_PYTHON) + " " + content_test::Quote(CLIENT_PACKER) +
                      " --source " + content_test::Quote(dir_.src().string()) + " --out " +
                      content_test::Quote(dir_.out().string()) + " --asset-root " +
                      content_test::Quote(asset_root) + " 2>&1";
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    // pclose waits for the process and gives its wait status, so it must come after all output has
    // been read. Zero means a normal exit with code 0.
    return std::make_pair(pclose(f), out);
  };
  // An empty file name means that the asset root alone is at fault. The message then names
  // Cell/grass.png, a file that is fine by itself.
  struct Case {
    std::string file, asset_root, message;
  } cases[] = {
      {"C:x.txt", "Assets/Res", "file C:x.txt: its location C:x.txt starts with a drive letter"},
      {"Config\\a.txt", "Assets/Res", "file Config\\a.txt: its location Config\\a.txt holds a backslash"},
      {"", "Assets/../Res",
       "its asset path Assets/../Res/Cell/grass.png has an empty, \".\" or \"..\" segment"},
      {"", "./Res", "its asset path ./Res/Cell/grass.png has an empty"},
  };
  for (auto& c : cases) {
    if (!c.file.empty()) dir_.Write(c.file, "x");
    auto [rc, out] = pack(c.asset_root);
    EXPECT_NE(rc, 0) << c.file << c.asset_root;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // Removes the bad file again, so that the next case fails for its own reason and the final
    // pack with a good root can succeed.
    if (!c.file.empty()) fs::remove(dir_.src() / c.file);
  }
  EXPECT_EQ(pack("Assets/Res").first, 0);
}

/* CORRUPT INPUT */

TEST_F(PackageTest, CorruptBundlesAndManifestsAreErrors) {
  ASSERT_EQ(dir_.Pack(), 0);
  const fs::path bundle = dir_.out() / "main_config.bundle";
  const std::string good = content_test::ReadFile(bundle);

  // Same size, one byte changed: the CRC check catches it.
  std::string flipped = good;
  // Changes the last byte only, which leaves the size equal to the manifest's and gets past the
  // size check.
  flipped[flipped.size() - 1] ^= 0x55;
  content_test::WriteFile(bundle, flipped);
  {
    auto pkg = OpenOffline(dir_.out());
    auto r = pkg->LoadAssetSync("Config/data.bytes");
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.error, "bundle main_config.bundle fails its CRC check");
    // Other bundles still load.
    EXPECT_TRUE(pkg->LoadAssetSync("top.txt").success);
    // Drops the package with the bundles it has open, so the next OpenOffline reads the changed
    // file and can use the same package name.
    Assets::Reset();
  }
  // Truncated: the size differs from the manifest.
  content_test::WriteFile(bundle, good.substr(0, good.size() / 2));
  {
    auto pkg = OpenOffline(dir_.out());
    auto r = pkg->LoadAssetSync("Config/data.bytes");
    EXPECT_FALSE(r.success);
    EXPECT_NE(r.error.find("the manifest says"), std::string::npos) << r.error;
    Assets::Reset();
  }
  // Puts the good bundle back, so that the cases below can fail on the manifest alone.
  content_test::WriteFile(bundle, good);

  const fs::path manifest = dir_.out() / "Main_1.json";
  const std::string mgood = content_test::ReadFile(manifest);
  // Each text replaces the whole manifest and breaks one rule; the error needs to contain only the
  // given part. The last one is the real manifest cut in half, as after a write that did not
  // finish.
  struct Case {
    std::string text, error_part;
  } cases[] = {
      {"{not json", "not valid JSON"},
      {"[]", "must be a JSON object"},
      {R"({"format": 2})", "unsupported manifest format"},
      {R"({"format": 1, "package": "Main", "version": "1", "bundles": [{"name": "../x.bundle", "size": 1,
           "sha256": "00", "crc32": 0}], "assets": []})",
       "not a plain file name"},
      {R"({"format": 1, "package": "Main", "version": "1", "bundles": [],
           "assets": [{"location": "../x", "path": "Assets/Res/x", "type": "TextAsset", "bundle": ""}]})",
       "unsafe location"},
      {R"({"format": 1, "package": "Main", "version": "1", "bundles": [],
           "assets": [{"location": "x", "path": "Assets/Res/x", "type": "TextAsset", "bundle": "nope.bundle"}]})",
       "unknown bundle"},
      {R"({"format": 1, "package": "Main", "version": "../1", "bundles": [], "assets": []})",
       "not a plain name"},
      {R"({"format": 1, "package": "Other", "version": "1", "bundles": [], "assets": []})",
       "is for package Other"},
      {mgood.substr(0, mgood.size() / 2), "not valid JSON"},
  };
  for (auto& c : cases) {
    content_test::WriteFile(manifest, c.text);
    // Built directly so that the failed Initialize result can be looked at. A new object is used
    // for each case, since a package is initialised once.
    auto p = std::make_shared<ResourcePackage>("Main");
    InitializeParameters ip;
    ip.buildinRoot = dir_.out().string();
    auto r = p->Initialize(ip);
    EXPECT_FALSE(r.success);
    EXPECT_NE(r.error.find(c.error_part), std::string::npos) << r.error;
  }
  // The version becomes part of the manifest's file name, so it is checked first: the manifest on
  // disk is still the broken one from the last case, yet the error is about the version. The error
  // text also shows that the line end is dropped.
  content_test::WriteFile(dir_.out() / "Main.version", "../../etc\n");
  auto p = std::make_shared<ResourcePackage>("Main");
  InitializeParameters ip;
  ip.buildinRoot = dir_.out().string();
  EXPECT_EQ(p->Initialize(ip).error, "bad package version: ../../etc");
}

// Every JSON input refuses deep nesting with an error instead of
// overflowing the stack while it is copied, validated or destroyed.
TEST_F(PackageTest, DeeplyNestedJsonIsRefusedByEveryReader) {
  // Far beyond what a recursive parser or destructor could follow on a normal stack.
  constexpr int kDeep = 300000;
  auto arrays = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  std::string children;  // scene nodes nested through their "children"
  // Each piece opens an object and an array, two levels, so half of kDeep pieces give 150000 x 2 =
  // 300000 levels.
  for (int i = 0; i < kDeep / 2; ++i) children += R"({"children": [)";
  for (int i = 0; i < kDeep / 2; ++i) children += "]}";
  dir_.Write("Scenes/Deep.scene", R"({"objects": [)" + children + "]}");
  dir_.Write("Prefabs/Deep.prefab", R"({"objects": [)" + children + "]}");
  dir_.Write("Atlas/Deep.atlas.json", R"({"frames": )" + arrays(kDeep) + "}");
  // 500 arrays inside one object make 501 levels, just under the bound of 512, so this file must
  // load.
  dir_.Write("Atlas/Fine.atlas.json", R"({"frames": )" + arrays(500) + "}");
  ASSERT_EQ(dir_.Pack(), 0);
  auto pkg = OpenOffline(dir_.out());

  const std::string nested = "JSON nested deeper than 512 levels";
  auto sop = pkg->LoadSceneAsync("Scenes/Deep");
  Application::Get().Step(1 / 60.f);
  ASSERT_TRUE(sop->IsDone());
  // Turns the exception into text so the manifest fits the same table as readers that return their
  // error. If nothing is thrown the text is empty, and the search for the message fails.
  auto manifest_error = [&] {
    try {
      PackageManifest::Parse(R"({"format": 1, "x": )" + arrays(kDeep) + "}");
    } catch (const ManifestError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  struct Case {
    const char* input;
    std::string error;
  } cases[] = {
      {"manifest", manifest_error()},
      {"scene", sop->task().Result().error},
      {"template", pkg->LoadAssetSync<GameObjectTemplate>("Prefabs/Deep.prefab").error},
      {"JSON asset", pkg->LoadAssetSync("Atlas/Deep.atlas.json").error},
      {"device profile", Device::SetProfileJson(R"({"platform": )" + arrays(kDeep) + "}")},
  };
  for (auto& c : cases) EXPECT_NE(c.error.find(nested), std::string::npos) << c.input << ": " << c.error;
  // Nesting under the bound still loads, and brackets in strings do not count.
  EXPECT_TRUE(pkg->LoadAssetSync("Atlas/Fine.atlas.json").success);
  // The string value begins with an escaped quote followed by 2000 opening brackets. A depth count
  // that took the escaped quote for the end of the string would count the brackets and refuse a
  // valid profile.
  EXPECT_EQ(Device::SetProfileJson(R"({"platform": "Android", "deviceModel": "\")" + std::string(2000, '[') +
                                   R"("})"),
            "");

  // Preferences: the deep file is moved aside like any corrupt one.
  Application::Get().SetPersistentDataPath(dir_.root().string());
  // Forgets values already in memory, so that HasKey below has to read the file written on the
  // next line.
  PlayerPrefs::Unload();
  content_test::WriteFile(PlayerPrefs::FilePath(), R"({"a": {"t": "s", "v": )" + arrays(kDeep) + "}}");
  LogCapture log;
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(log.Count("preferences file does not parse"), 1);
  EXPECT_TRUE(fs::exists(PlayerPrefs::FilePath() + ".corrupt"));
  PlayerPrefs::Unload();
}

// A bundle without a CRC (absent or 0) is checked by its SHA-256.
TEST_F(PackageTest, BundlesWithoutCrcAreCheckedBySha256) {
  ASSERT_EQ(dir_.Pack(), 0);
  const fs::path manifest = dir_.out() / "Main_1.json";
  auto m = nlohmann::json::parse(content_test::ReadFile(manifest));
  // Covers both ways of having no CRC, zero in one bundle and no field at all in the other. Their
  // sizes and SHA-256 values stay as they were.
  for (auto& b : m["bundles"]) {
    if (b["name"] == "main_config.bundle") b["crc32"] = 0;
    if (b["name"] == "main_root.bundle") b.erase("crc32");
  }
  content_test::WriteFile(manifest, m.dump());
  for (auto name : {"main_config.bundle", "main_root.bundle"}) {
    std::string data = content_test::ReadFile(dir_.out() / name);
    data[data.size() - 1] ^= 0x55;
    content_test::WriteFile(dir_.out() / name, data);
  }
  auto pkg = OpenOffline(dir_.out());
  EXPECT_EQ(pkg->LoadAssetSync("Config/data.bytes").error,
            "bundle main_config.bundle fails its SHA-256 check");
  EXPECT_EQ(pkg->LoadAssetSync("top.txt").error, "bundle main_root.bundle fails its SHA-256 check");
  Assets::Reset();
  ASSERT_EQ(dir_.Pack(), 0);  // the good bundles again, and the manifest with its CRCs
  // Puts the manifest without the CRCs back over the new one. Its SHA-256 values still fit because
  // packing the same input gives the same bytes. Good bundles must pass, which shows that the
  // check does more than refuse everything.
  content_test::WriteFile(manifest, m.dump());
  auto good = OpenOffline(dir_.out());
  EXPECT_TRUE(good->LoadAssetSync("Config/data.bytes").success);
  EXPECT_TRUE(good->LoadAssetSync("top.txt").success);
}

// Files of a package are opened only inside its folder, whatever links say.
TEST_F(PackageTest, LinksOutOfThePackageFolderAreRefused) {
  ASSERT_EQ(dir_.Pack(), 0);
  const fs::path out = dir_.out();
  fs::create_directories(out / "copies");
  fs::rename(out / "main_config.bundle", out / "copies" / "main_config.bundle");
  // A relative target is resolved from the folder that holds the link, so this one stays inside
  // the package folder.
  fs::create_symlink("copies/main_config.bundle", out / "main_config.bundle");
  // The copy has the same bytes as the bundle, so size and checksums would all match; only its
  // place outside the folder can be the reason for refusal.
  fs::copy_file(out / "main_root.bundle", dir_.root() / "elsewhere.bundle");
  fs::remove(out / "main_root.bundle");
  fs::create_symlink(dir_.root() / "elsewhere.bundle", out / "main_root.bundle");
  {
    auto pkg = OpenOffline(out);
    EXPECT_TRUE(pkg->LoadAssetSync("Config/data.bytes").success) << "a link inside the folder is fine";
    auto r = pkg->LoadAssetSync("top.txt");
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.error, "file leaves the package folder: " + out.string() + "/main_root.bundle");
    Assets::Reset();
  }
  fs::rename(out / "Main.version", dir_.root() / "Main.version");
  // The version file is read during Initialize, so for this link the refusal already comes there
  // and not at the first load.
  fs::create_symlink(dir_.root() / "Main.version", out / "Main.version");
  auto p = std::make_shared<ResourcePackage>("Main");
  InitializeParameters ip;
  ip.buildinRoot = out.string();
  EXPECT_EQ(p->Initialize(ip).error, "file leaves the package folder: " + out.string() + "/Main.version");
}

TEST(BundleReaderTest, RejectsEveryKindOfDamage) {
  BundleWriter w;
  w.Add("Assets/Res/a.txt", "TextAsset", "alpha");
  w.Add("Assets/Res/b.txt", "TextAsset", "beta");
  const std::string good = w.Finish();
  {
    BundleReader r(std::make_unique<MemoryStream>(std::make_shared<std::string>(good)));
    ASSERT_EQ(r.entries().size(), 2u);
    std::string out;
    r.Read(*r.Find("Assets/Res/b.txt"), out);
    EXPECT_EQ(out, "beta");
    // An unknown path gives null, so callers must test the result of Find before passing it to
    // Read.
    EXPECT_EQ(r.Find("Assets/Res/c.txt"), nullptr);
  }
  // Overwrites eight bytes at the given position, lowest byte first, as the format stores numbers.
  // The string is taken by value, so good stays intact for the next case.
  auto put64 = [](std::string s, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
  };
  // Position of the first entry's data offset: 24 header bytes, a 2-byte path length, the 16 bytes
  // of Assets/Res/a.txt, a 2-byte type length and the 9 bytes of TextAsset, 53 in all. The data
  // length follows at 61. Other names in the first Add call would move both.
  const size_t first_offset_at = 24 + 2 + 16 + 2 + 9;
  // Header numbers sit after the 8-byte signature: version at 8, count at 12, index size at 16. In
  // the overflow case, an offset plus the largest 64-bit length wraps to one less than the offset,
  // so comparing a plain sum with the file size would not notice it.
  std::string cases[] = {
      "",
      good.substr(0, 10),
      "XXXXXXXX" + good.substr(8),
      put64(good, 8, 2),                         // version 2 (and count 0)
      put64(good, 16, 1ull << 40),               // index larger than the file
      put64(good, first_offset_at, 1ull << 40),  // entry beyond the end
      put64(good, first_offset_at + 8, ~0ull),   // length overflows
      put64(good, first_offset_at, 3),           // data inside the header
      good.substr(0, good.size() - 1),           // last entry cut short
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The constructor itself must throw, so that no reader ever exists over a damaged index.
    EXPECT_THROW(BundleReader(std::make_unique<MemoryStream>(std::make_shared<std::string>(cases[i]))),
                 BundleFormatError)
        << "case " << i;
  }
}

TEST(MediaHeaderTest, ReadsSizesAndRejectsOthers) {
  PngInfo png;
  EXPECT_FALSE(ReadPngInfo("not a png at all, not a png at all", png));
  EXPECT_FALSE(ReadPngInfo("", png));
  WavInfo wav;
  EXPECT_FALSE(ReadWavInfo("RIFF\0\0\0\0WAVE", wav));
  // The explicit length keeps the zero bytes: five fields of 4 bytes make 20. The sample data
  // cannot be described before a format chunk has been seen, so the reader gives up.
  EXPECT_FALSE(ReadWavInfo(std::string("RIFF\x04\0\0\0WAVEdata\x10\0\0\0", 20), wav)) << "data before fmt";
  // A huge chunk size ends the walk instead of reading past the end.
  EXPECT_FALSE(ReadWavInfo(std::string("RIFF\x04\0\0\0WAVEJUNK\xff\xff\xff\xff", 20), wav));
}

/* DECRYPTION HOOK */

class CountingService : public IDecryptionServices {
 public:
  DecryptResult LoadAssetBundle(const DecryptFileInfo& info) override {
    calls.push_back(info.bundleName);
    EXPECT_FALSE(info.isInDownloadCache);
    EXPECT_TRUE(fs::exists(info.fileLoadPath));
    DecryptResult r;
    r.managedStream = std::make_unique<FileStream>(info.fileLoadPath);
    r.loadCRC = skip_crc ? 0 : info.fileLoadCRC;
    return r;
  }
  // Does the work at once through the synchronous method and returns a task that is already
  // complete, so no frame is needed.
  Task<std::shared_ptr<DecryptResult>> LoadAssetBundleAsync(const DecryptFileInfo& info) override {
    ++async_calls;
    TaskSource<std::shared_ptr<DecryptResult>> src;
    src.SetResult(std::make_shared<DecryptResult>(LoadAssetBundle(info)));
    return src.task();
  }
  int async_calls = 0;
  std::vector<std::string> calls;
  bool skip_crc = false;
};

TEST_F(PackageTest, BundlesOpenThroughTheDecryptionService) {
  ASSERT_EQ(dir_.Pack(), 0);
  auto svc = std::make_shared<CountingService>();
  auto pkg = OpenOffline(dir_.out(), "Main", svc);
  EXPECT_TRUE(pkg->LoadAssetSync("Config/data.bytes").success);
  EXPECT_TRUE(pkg->LoadAssetSync("Config/Config_Unpacked.txt").success);
  EXPECT_TRUE(pkg->LoadAssetSync("top.txt").success);
  // Three assets but two calls: both Config files come from one bundle, which stays open after its
  // first load, so the service is asked once per bundle.
  EXPECT_EQ(svc->calls, (std::vector<std::string>{"main_config.bundle", "main_root.bundle"}));
}

}  // namespace

namespace {

// A stream over a file that records its disposal.
class WatchedStream : public FileStream {
 public:
  WatchedStream(const std::string& path, int* disposals) : FileStream(path), disposals_(disposals) {}
  // CanRead is asked before the base closes the file, so that only disposing of a readable stream
  // counts. A call from the base class destructor would not reach this override, so the count
  // stands for explicit calls.
  void Dispose() override {
    if (CanRead()) ++*disposals_;
    FileStream::Dispose();
  }

 private:
  int* disposals_;
};

// Answers a stream with a CRC to check, or the file itself from an offset.
class ShapedService : public IDecryptionServices {
 public:
  DecryptResult LoadAssetBundle(const DecryptFileInfo& info) override {
    DecryptResult r;
    // With an offset no stream is given, which tells the package to open the file itself and start
    // reading there.
    if (offset == 0) r.managedStream = std::make_unique<WatchedStream>(info.fileLoadPath, &disposals);
    // XOR with 0 keeps the expected CRC; with 1 it flips the lowest bit, so an undamaged bundle
    // fails its check.
    r.loadCRC = info.fileLoadCRC ^ crc_flip;
    // Smaller than any bundle header, so reads have to be put together from many short pieces.
    r.managedReadBufferSize = 7;
    r.fileOffset = offset;
    return r;
  }
  Task<std::shared_ptr<DecryptResult>> LoadAssetBundleAsync(const DecryptFileInfo& info) override {
    ++async_calls;
    // The answer is worked out before the wait, because info is a reference that may not last
    // until the next frame.
    auto r = std::make_shared<DecryptResult>(LoadAssetBundle(info));
    // The closure is a temporary that is gone once this statement ends, while the coroutine is
    // still waiting. It therefore captures nothing and takes the result as a parameter, which is
    // kept in the coroutine's own frame.
    return [](std::shared_ptr<DecryptResult> r) -> Task<std::shared_ptr<DecryptResult>> {
      co_await NextFrame();
      co_return r;
    }(std::move(r));
  }
  uint32_t crc_flip = 0;
  uint64_t offset = 0;
  int disposals = 0;
  int async_calls = 0;
};

}  // namespace

TEST_F(PackageTest, DecryptionAnswersShapeTheLoad) {
  ASSERT_EQ(dir_.Pack(), 0);
  {
    // A CRC that fails: the load fails and the service's stream is closed.
    auto svc = std::make_shared<ShapedService>();
    svc->crc_flip = 1;
    auto pkg = OpenOffline(dir_.out(), "Main", svc);
    EXPECT_EQ(pkg->LoadAssetSync("top.txt").error, "bundle main_root.bundle fails its CRC check");
    EXPECT_EQ(svc->disposals, 1);
  }
  Assets::Reset();
  {
    // The awaitable decryption may take frames; the load waits for it and
    // reads through the small buffer it asked for.
    auto svc = std::make_shared<ShapedService>();
    auto pkg = OpenOffline(dir_.out(), "Main", svc);
    auto t = pkg->LoadAssetAsync("Config/Config_Unpacked.txt");
    // The limit of four frames turns a load that never ends into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 4 && !t.IsCompleted(); ++i) Application::Get().Step(1 / 60.f);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_TRUE(t.Result().success) << t.Result().error;
    EXPECT_EQ(svc->async_calls, 1);
    // A successful load keeps the stream open for later reads from the same bundle; in the failing
    // case above it was closed right away.
    EXPECT_EQ(svc->disposals, 0);
    // Resets while svc is still in scope, so the stream's counter can be read afterwards.
    Assets::Reset();
    EXPECT_EQ(svc->disposals, 1) << "the kept stream is released with its bundle";
  }
  {
    // No stream: the package reads the file past the offset.
    const std::string plain = content_test::ReadFile(dir_.out() / "main_root.bundle");
    // Puts 32 filler bytes in front of the bundle. The manifest's size is raised by the same 32
    // below, since it is compared with the whole file, while its CRC stays that of the plain
    // bundle and would not match if the filler were included.
    content_test::WriteFile(dir_.out() / "main_root.bundle", std::string(32, 'p') + plain);
    const fs::path manifest = dir_.out() / "Main_1.json";
    auto m = nlohmann::json::parse(content_test::ReadFile(manifest));
    for (auto& b : m["bundles"])
      if (b["name"] == "main_root.bundle") b["size"] = plain.size() + 32;
    content_test::WriteFile(manifest, m.dump());
    auto svc = std::make_shared<ShapedService>();
    svc->offset = 32;
    auto pkg = OpenOffline(dir_.out(), "Main", svc);
    auto r = pkg->LoadAssetSync("top.txt");
    ASSERT_TRUE(r.success) << r.error;
  }
}

TEST(BundleReaderTest, ReadsEachSignatureAndTheOldOne) {
  // Writes the lowest n bytes of a number, lowest first, so the files below are built by hand and
  // do not depend on BundleWriter.
  auto le = [](uint64_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return s;
  };
  std::vector<std::pair<std::string, uint32_t>> forms;
  // The conversion keeps the full length of each signature, which matters for one that ends in a
  // zero byte.
  for (auto sig : kPlainBundleSignatures) forms.emplace_back(std::string(sig), kPlainBundleVersion);
  forms.emplace_back("RESBDL01", 1);
  for (auto& [sig, version] : forms) {
    const std::string path = "a.txt", type = "TextAsset", data = "alpha";
    const std::string entry_head = le(path.size(), 2) + path + le(type.size(), 2) + type;
    // The 16 bytes are the entry's offset and length, 8 each. For a.txt the entry head is 2 + 5 +
    // 2 + 9 = 18 bytes, so the index is 34.
    const uint64_t index_size = entry_head.size() + 16;
    // Data starts after signature, 16 bytes of version, count and index size, and the index: 8 +
    // 16 + 34 = 58 for an 8-byte signature, 59 for a 9-byte one.
    const uint64_t offset = sig.size() + 16 + index_size;
    std::string file =
        sig + le(version, 4) + le(1, 4) + le(index_size, 8) + entry_head + le(offset, 8) + le(5, 8) + data;
    BundleReader r(std::make_unique<MemoryStream>(std::make_shared<std::string>(file)));
    std::string out;
    ASSERT_NE(r.Find("a.txt"), nullptr) << sig;
    r.Read(*r.Find("a.txt"), out);
    EXPECT_EQ(out, "alpha") << sig;
    // Each signature carries its own version only.
    file.replace(sig.size(), 4, le(version == 1 ? 2 : 1, 4));
    EXPECT_THROW(BundleReader(std::make_unique<MemoryStream>(std::make_shared<std::string>(file))),
                 BundleFormatError)
        << sig;
  }
  // The result is the length of the signature found, or 0. The ending zero byte is part of this
  // signature, so 8 bytes are one too few, and with 10 bytes given the answer is 9.
  EXPECT_EQ(PlainBundleSignatureAt(reinterpret_cast<const uint8_t*>("RESARCHV"), 8), 0u) << "short";
  EXPECT_EQ(PlainBundleSignatureAt(reinterpret_cast<const uint8_t*>("RESARCHV\0x"), 10), 9u);
  // The old signature can still be read by BundleReader, as the loop above shows, but this check
  // does not count it as a plain bundle.
  EXPECT_FALSE(IsPlainBundle(reinterpret_cast<const uint8_t*>("RESBDL01"), 8)) << "not of the listed form";
}
