// The older bundle forms, the key profile and the decryption services,
// through real packages made by the packer and standard tools.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/builtin.h"
#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/crypto.h"
#include "engine/core/errors.h"
#include "src/content/bundles/bundle_compatibility.h"
#include "src/content/bundles/stable_bundle_codec.h"
#include "src/content/bundles/stable_bundle_protection.h"
#include "src/content/bundles/stable_bundle_read_stream.h"
#include "src/shell/game_settings.h"
#include "tests/engine/assets/content_fixture.h"

namespace {

namespace fs = std::filesystem;
using content_test::Quote;
using content_test::ReadFile;
using content_test::WriteFile;

constexpr int kMask = 0xA7;

std::string KeyBytes() {
  std::string k;
  for (int i = 0; i < 32; ++i) k.push_back(static_cast<char>(i * 7 + 3));
  return k;
}

std::string KeyIdHex(const std::string& key) {
  return StableBundleCodec::Hex(
      StableBundleCodec::KeyId({reinterpret_cast<const uint8_t*>(key.data()), key.size()}));
}

nlohmann::json Profile() {
  const std::string key = KeyBytes();
  return {{"format", 1},
          {"enabled", true},
          {"keyId", KeyIdHex(key)},
          {"keyBase64", engine::crypto::Base64Encode(key)},
          {"resourceChannel", "bundle-v1-" + KeyIdHex(key)}};
}

// Whether this process holds a descriptor open on `path`.
bool HoldsOpen(const fs::path& path) {
  std::error_code ec;
  const fs::path want = fs::canonical(path, ec);
  for (auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code ec2;
    if (fs::read_symlink(e.path(), ec2) == want) return true;
  }
  return false;
}

class BundleCompatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::Get().Reset();
    StableBundleProtection::Reset();
    BuildConfig::SetSection({{"LegacyBundleMask", kMask}});
    dir_.Write("top.txt", "top");
    dir_.Write("Config/a.txt", std::string(70000, 'a') + "end");
    builtin_ = dir_.root() / "builtin";
    fs::create_directories(builtin_);
    engine::BuiltinResources::SetRoot(builtin_.string());
  }
  void TearDown() override {
    engine::Application::Get().Reset();
    StableBundleProtection::Reset();
    engine::BuiltinResources::SetRoot("");
    BuildConfig::SetSection(nlohmann::json::object());
  }
  void WriteProfile(const nlohmann::json& p) {
    WriteFile(builtin_ / "KqztBundleProtectionProfile.json", p.dump());
  }

  int Pack(bool protect) {
    std::string cmd = Quote(CLIENT_PYTHON) + " " + Quote(CLIENT_PACKER) + " --source " +
                      Quote(dir_.src().string()) + " --out " + Quote(dir_.out().string()) + " --version 1";
    if (protect) {
      WriteFile(dir_.root() / "profile.json", Profile().dump());
      cmd += " --protect " + Quote((dir_.root() / "profile.json").string()) + " --protector " +
             Quote(CLIENT_BUNDLE_PROTECT);
    }
    return std::system((cmd + " > /dev/null").c_str());
  }
  // Runs a shell command on each bundle file (as $f), then sets the manifest's
  // sizes and digests to the stored files'.
  void Rewrite(const std::string& shell) {
    auto m = nlohmann::json::parse(ReadFile(dir_.out() / "Main_1.json"));
    for (auto& b : m["bundles"]) {
      fs::path f = dir_.out() / b["name"].get<std::string>();
      ASSERT_EQ(std::system(("f=" + Quote(f.string()) + "; " + shell).c_str()), 0) << shell;
      std::string stored = ReadFile(f);
      b["size"] = stored.size();
      b["sha256"] = engine::crypto::HexEncode(engine::crypto::Sha256(stored));
    }
    WriteFile(dir_.out() / "Main_1.json", m.dump());
  }
  std::shared_ptr<engine::ResourcePackage> Open(std::shared_ptr<engine::IDecryptionServices> svc) {
    return content_test::OpenOffline(dir_.out(), "Main", std::move(svc));
  }

  content_test::ContentDir dir_;
  fs::path builtin_;
};

TEST_F(BundleCompatTest, EveryFormLoadsThroughThePackageAndAnUnknownOneIsRefusedAndClosed) {
  const std::string prefix = "{ head -c 32 /dev/urandom; cat \"$f\"; } > \"$f.t\" && mv \"$f.t\" \"$f\"";
  const std::string mask = Quote(CLIENT_PYTHON) +
                           " -c 'import sys; p=sys.argv[1]; d=open(p,\"rb\").read(); "
                           "open(p,\"wb\").write(bytes(b ^ " +
                           std::to_string(kMask) + " for b in d))' \"$f\"";
  const std::string junk = "head -c 5000 /dev/urandom | tr -d 'K' > \"$f\"";
  struct Case {
    const char* name;
    bool protect;
    std::string shell;  // "" leaves the packer's files
    int mask;
    std::string error;  // "" loads
  } cases[] = {
      {"protected", true, "", kMask, ""},
      {"plain", false, "", kMask, ""},
      {"plain behind 32 bytes", false, prefix, kMask, ""},
      {"masked", false, mask, kMask, ""},
      {"masked without a mask set", false, mask, 0, BundleCompatibility::UnknownFormatError},
      {"unknown", false, junk, kMask, BundleCompatibility::UnknownFormatError},
  };
  WriteProfile(Profile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Assets::Reset();
    StableBundleProtection::Reset();
    fs::remove_all(dir_.out());
    ASSERT_EQ(Pack(c.protect), 0);
    if (!c.shell.empty()) Rewrite(c.shell);
    BuildConfig::SetSection({{"LegacyBundleMask", c.mask}});
    StableBundleProtection::Initialize();
    auto pkg = Open(std::make_shared<MyFileStreamDecryption>());
    auto r = pkg->LoadAssetSync("Config/a.txt");
    if (c.error.empty()) {
      ASSERT_TRUE(r.success) << r.error;
      auto t = std::static_pointer_cast<engine::TextAsset>(r.asset);
      EXPECT_EQ(t->text().size(), 70003u);
      EXPECT_EQ(t->text().substr(69998), "aaend");
      EXPECT_TRUE(pkg->LoadAssetSync("top.txt").success);
    } else {
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
      EXPECT_FALSE(HoldsOpen(dir_.out() / "main_config.bundle")) << "the refused file is closed";
    }
  }
}

TEST_F(BundleCompatTest, ProfilesAreCheckedAndTheirErrorsCarryNoProfileBytes) {
  auto with = [](std::function<void(nlohmann::json&)> f) {
    nlohmann::json p = Profile();
    f(p);
    return p.dump();
  };
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  struct Case {
    const char* name;
    std::optional<std::string> text;  // none: no profile file
    std::string error;                // "" initialises
    std::string channel;              // the channel, or "!" for the channel error
  } cases[] = {
      {"none", std::nullopt, "", ""},
      {"good", Profile().dump(), "", "bundle-v1-" + KeyIdHex(KeyBytes())},
      {"disabled with a wrong channel", with([](auto& p) {
         p["enabled"] = false;
         p["resourceChannel"] = "bundle-v1-wrong";
       }),
       "", ""},
      {"channel mismatch", with([](auto& p) { p["resourceChannel"] = "bundle-v1-wrong"; }), "", "!"},
      {"upper-case keyId", with([](auto& p) {
         std::string id = p["keyId"];
         for (auto& ch : id) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
         p["keyId"] = id;
       }),
       BundleProtectionProfile::CorruptError, ""},
      {"format 2", with([](auto& p) { p["format"] = 2; }), BundleProtectionProfile::FormatError, ""},
      {"keyBase64 not Base64", with([](auto& p) { p["keyBase64"] = "@@@@"; }),
       BundleProtectionProfile::CorruptError, ""},
      {"31-byte key", with([](auto& p) {
         std::string k = KeyBytes().substr(0, 31);
         p["keyBase64"] = engine::crypto::Base64Encode(k);
         p["keyId"] = KeyIdHex(KeyBytes());
       }),
       StableBundleCodec::KeySizeError, ""},
      {"bad JSON", "{\"format\": 1,", BundleProtectionProfile::InvalidError, ""},
      {"an array", "[" + Profile().dump() + "]", BundleProtectionProfile::InvalidError, ""},
      {"enabled as text", with([](auto& p) { p["enabled"] = "yes"; }), BundleProtectionProfile::InvalidError,
       ""},
      {"keyId as a number", with([](auto& p) { p["keyId"] = 7; }), BundleProtectionProfile::InvalidError, ""},
      {"too deep", "{\"x\": " + deep + "}", BundleProtectionProfile::InvalidError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StableBundleProtection::Reset();
    fs::remove(builtin_ / "KqztBundleProtectionProfile.json");
    if (c.text) WriteFile(builtin_ / "KqztBundleProtectionProfile.json", *c.text);
    if (!c.error.empty()) {
      try {
        StableBundleProtection::Initialize();
        ADD_FAILURE() << "no error";
      } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
      }
      EXPECT_FALSE(StableBundleProtection::initialized());
      EXPECT_TRUE(StableBundleProtection::key().empty());
      continue;
    }
    StableBundleProtection::Initialize();
    EXPECT_TRUE(StableBundleProtection::initialized());
    EXPECT_EQ(StableBundleProtection::key().size(), c.text ? 32u : 0u);
    if (c.channel == "!") {
      try {
        (void)StableBundleProtection::GetResourceChannel();
        ADD_FAILURE() << "no error";
      } catch (const engine::InvalidDataError& e) {
        EXPECT_EQ(std::string(e.what()), StableBundleProtection::ChannelError);
      }
    } else {
      EXPECT_EQ(StableBundleProtection::GetResourceChannel(), c.channel);
    }
  }
  // Without a profile a protected bundle fails with the key-length text.
  StableBundleProtection::Reset();
  fs::remove(builtin_ / "KqztBundleProtectionProfile.json");
  ASSERT_EQ(Pack(true), 0);
  StableBundleProtection::Initialize();
  auto pkg = Open(std::make_shared<MyFileStreamDecryption>());
  EXPECT_NE(pkg->LoadAssetSync("top.txt").error.find(StableBundleCodec::KeySizeError), std::string::npos);
}

TEST_F(BundleCompatTest, CrcChoiceAndAFailingLoadReleasesItsStream) {
  ASSERT_EQ(Pack(true), 0);
  const fs::path file = dir_.out() / "main_root.bundle";
  WriteProfile(Profile());
  StableBundleProtection::Initialize();
  {
    auto prot = StableBundleProtection::Open(file.string());
    auto plain = std::make_unique<engine::MemoryStream>(std::make_shared<std::string>("RESPACK\0", 8));
    struct Row {
      engine::Stream& s;
      bool strict;
      uint32_t want;
    } rows[] = {{*prot, false, 0}, {*prot, true, 77}, {*plain, false, 77}, {*plain, true, 77}};
    for (auto& r : rows) EXPECT_EQ(BundleCompatibility::SelectLoadCrc(r.s, 77, r.strict), r.want);
    EXPECT_EQ(StableBundleProtection::GetLoadCrc(*prot, 77), 0u) << "verifyEngineCrc off";
    EXPECT_EQ(StableBundleProtection::GetLoadCrc(*plain, 77), 77u);
  }
  EXPECT_FALSE(HoldsOpen(file));
  // With the engine's check asked for, a wrong CRC fails the load and the
  // stream the service opened is closed.
  auto p = Profile();
  p["verifyEngineCrc"] = true;
  WriteProfile(p);
  StableBundleProtection::Reset();
  StableBundleProtection::Initialize();
  auto m = nlohmann::json::parse(ReadFile(dir_.out() / "Main_1.json"));
  for (auto& b : m["bundles"]) b["crc32"] = b["crc32"].get<uint32_t>() ^ 1;
  WriteFile(dir_.out() / "Main_1.json", m.dump());
  auto pkg = Open(std::make_shared<MyFileStreamDecryption>());
  EXPECT_EQ(pkg->LoadAssetSync("top.txt").error, "bundle main_root.bundle fails its CRC check");
  EXPECT_FALSE(HoldsOpen(file));
}

TEST_F(BundleCompatTest, FileOffsetServiceReadsAPrefixedFile) {
  ASSERT_EQ(Pack(false), 0);
  Rewrite("{ printf '%032d' 0; cat \"$f\"; } > \"$f.t\" && mv \"$f.t\" \"$f\"");
  auto svc = std::make_shared<MyFileOffsetDecryption>();
  EXPECT_EQ(svc->GetFileOffset(), 32u);
  auto pkg = Open(svc);
  auto r = pkg->LoadAssetSync("Config/a.txt");
  ASSERT_TRUE(r.success) << r.error;
  auto a = pkg->LoadAssetAsync("top.txt");
  engine::Application::Get().Step(1 / 60.f);
  ASSERT_TRUE(a.IsCompleted());
  EXPECT_TRUE(a.Result().success) << a.Result().error;
}

TEST_F(BundleCompatTest, DownloadCacheMayRequireProtection) {
  const std::string plain = (dir_.out() / "main_root.bundle").string();
  ASSERT_EQ(Pack(true), 0);
  fs::copy_file(dir_.out() / "main_root.bundle", dir_.root() / "protected.bundle");
  WriteProfile(Profile());
  StableBundleProtection::Initialize();
  ASSERT_EQ(Pack(false), 0);
  const std::string prot = (dir_.root() / "protected.bundle").string();
  struct Row {
    bool require, cache;
    std::string path;
    bool loads;
  } rows[] = {
      {true, true, plain, false},
      {true, false, plain, true},
      {false, true, plain, true},
      {true, true, prot, true},
  };
  MyFileStreamDecryption svc;
  for (auto& r : rows) {
    BuildConfig::SetSection({{"RequireProtectedCacheBundles", r.require}});
    engine::DecryptFileInfo info{"main_root.bundle", r.path, 0, r.cache};
    if (r.loads) {
      EXPECT_NO_THROW(svc.LoadAssetBundle(info)) << r.path;
    } else {
      try {
        svc.LoadAssetBundle(info);
        ADD_FAILURE() << "loaded";
      } catch (const engine::InvalidDataError& e) {
        EXPECT_EQ(std::string(e.what()), StableBundleDecryptionServices::UnprotectedCacheError);
      }
      EXPECT_FALSE(HoldsOpen(r.path));
    }
  }
}

}  // namespace
