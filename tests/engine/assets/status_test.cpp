// Package answers carry a Status: the code says which kind of failure it
// was, the text is the one callers log.
#include <gtest/gtest.h>

#include "engine/assets/package.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/support/world_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PackageStatusTest : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    dir_.Write("Config/data.bytes", "data");
    dir_.Write("top.txt", "top");
  }
  content_test::ContentDir dir_;
};

TEST_F(PackageStatusTest, EachFailureHasItsCode) {
  // SetUp only writes the source files, so they must be packed, here as version 2, before a
  // package can be opened from out().
  ASSERT_EQ(dir_.Pack("2"), 0);
  auto pkg = content_test::OpenOffline(dir_.out());
  AssetResult ok = pkg->LoadAssetSync("top.txt");
  EXPECT_EQ(ok.status(), OkStatus());
  EXPECT_EQ(ok.code, StatusCode::kOk);

  struct Case {
    std::string location, type;
    StatusCode code;
  } cases[] = {
      {"missing.txt", "Object", StatusCode::kNotFound},
      {"../top.txt", "Object", StatusCode::kInvalidArgument},
      {"top.txt", "Texture2D", StatusCode::kInvalidArgument},
  };
  // The last case asks for a file that exists, but under a type it does not have. That counts as a
  // bad argument, not as a missing asset.
  for (auto& c : cases) {
    AssetResult r = pkg->LoadAssetSync(c.location, c.type);
    EXPECT_FALSE(r.success) << c.location;
    // Comparing whole Status values checks that status() carries both the expected code and the
    // same text as error.
    EXPECT_EQ(r.status(), Status(c.code, r.error)) << c.location;
    EXPECT_FALSE(r.error.empty());
  }

  EXPECT_EQ(pkg->Initialize({}).code, StatusCode::kFailedPrecondition);
  // Only version 2 was packed, so a manifest for 3 cannot be found.
  EXPECT_EQ(pkg->UpdatePackageManifestAsync("3").Result().code, StatusCode::kNotFound);
  auto fresh = std::make_shared<ResourcePackage>("Other");
  InitializeParameters host;
  host.playMode = EPlayMode::HostPlayMode;
  EXPECT_EQ(fresh->Initialize(host).code, StatusCode::kInvalidArgument)
      << "host mode needs its remote services";
  // The refused Initialize leaves this package unready, so asking it for a version comes too
  // early.
  EXPECT_EQ(fresh->RequestPackageVersionAsync().Result().code, StatusCode::kFailedPrecondition);

  // A corrupt bundle is data loss; a destroyed package cancels what waits.
  const fs::path bundle = dir_.out() / "main_config.bundle";
  std::string bytes = content_test::ReadFile(bundle);
  // XOR with a non-zero value always changes the byte and keeps the length, so the damage has to
  // be noticed from the content, not from the file size.
  bytes.back() ^= 0x55;
  content_test::WriteFile(bundle, bytes);
  EXPECT_EQ(pkg->LoadAssetSync("Config/data.bytes").code, StatusCode::kDataLoss);
  // The load has to be started before the package is destroyed. No frame is stepped in between, so
  // DestroyPackage itself must complete the waiting task.
  Task<AssetResult> pending = pkg->LoadAssetAsync("Config/data.bytes");
  Assets::DestroyPackage("Main");
  ASSERT_TRUE(pending.IsCompleted());
  EXPECT_EQ(pending.Result().status(), Cancelled("package destroyed"));
}

TEST(ManifestStatusTest, ParseAndOpenAnswerDataLossWithTheErrorText) {
  auto m = PackageManifest::TryParse("[1]");
  EXPECT_EQ(m.status(), DataLoss("manifest must be a JSON object"));
  // Eight bytes are too few for a header, so Open has to answer with an error instead of a reader.
  auto b = BundleReader::Open(std::make_unique<MemoryStream>(std::make_shared<std::string>("RESBDL01")));
  EXPECT_EQ(b.status(), DataLoss("bundle is truncated (no header)"));
  BundleWriter w;
  w.Add("a.txt", "TextAsset", "x");
  auto good = BundleReader::Open(std::make_unique<MemoryStream>(std::make_shared<std::string>(w.Finish())));
  ASSERT_TRUE(good.ok());
  EXPECT_NE((*good)->Find("a.txt"), nullptr);
}

}  // namespace
