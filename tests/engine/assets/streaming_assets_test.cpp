// The streaming-assets reader: idempotent, and no path leaves its folder.
#include "engine/assets/streaming_assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"

namespace fs = std::filesystem;
using engine::StreamingAssets;

namespace {

TEST(StreamingAssetsTest, ReadsInsideItsFolderOnly) {
  // The process id in the name keeps test runs at the same time out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("streaming_" + std::to_string(::getpid()));
  fs::create_directories(root / "in/sub");
  std::ofstream(root / "in/sub/a.txt") << "inside";
  std::ofstream(root / "secret.txt") << "outside";
  StreamingAssets::Reset();
  EXPECT_EQ(StreamingAssets::ReadAllBytes("sub/a.txt"), std::nullopt);  // before Initialize
  engine::Application::Get().SetStreamingAssetsPath((root / "in").string());
  StreamingAssets::Initialize();
  engine::Application::Get().SetStreamingAssetsPath("/elsewhere");
  StreamingAssets::Initialize();  // a second call keeps the folder
  EXPECT_EQ(StreamingAssets::root(), (root / "in").string());
  EXPECT_EQ(StreamingAssets::ReadAllBytes("sub/a.txt"), "inside");
  // A path may contain ".." as long as it ends up inside the folder; what counts is where it
  // leads, not how it is spelled.
  EXPECT_EQ(StreamingAssets::ReadAllBytes("sub/../sub/a.txt"), "inside");
  EXPECT_TRUE(StreamingAssets::FileExists("sub/a.txt"));
  // secret.txt really exists one level up, so its refusal is not just a missing file. "sub" is a
  // folder, and neither it nor the empty path names a file to read.
  for (const char* bad : {"../secret.txt", "sub/../../secret.txt", "/etc/passwd", "", "sub", "missing.txt"}) {
    EXPECT_EQ(StreamingAssets::ReadAllBytes(bad), std::nullopt) << bad;
    EXPECT_FALSE(StreamingAssets::FileExists(bad)) << bad;
  }
  // The folder and the application path outlive this test, so both are cleared for whichever test
  // runs next.
  StreamingAssets::Reset();
  engine::Application::Get().SetStreamingAssetsPath("");
  fs::remove_all(root);
}

}  // namespace
