/*
 * Checks that preferences survive a trip through their file, and what happens when that file is
 * damaged or written by several threads. Values live in memory after the first access; Save writes
 * them and Unload forgets them, so a read after Unload shows what is really on disk. The file's
 * place follows the application's persistent data path, which is set before any preference is
 * touched.
 */
#include "engine/core/prefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("prefs-test-" + std::to_string(::getpid()));
    // Clears what a broken-off run with the same process id may have left.
    fs::remove_all(dir_);
    Application::Get().Reset();
    // This has to come after Reset, so that the path set here is the one in force.
    Application::Get().SetPersistentDataPath(dir_.string());
  }
  void TearDown() override {
    Application::Get().Reset();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(PrefsTest, ValuesRoundTripThroughTheFile) {
  PlayerPrefs::SetInt("GameSoundEnabled_1", 1);
  PlayerPrefs::SetFloat("GameSoundVolume_1", 0.5f);
  PlayerPrefs::SetString("PPK_LocalResVer", "3");
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_FALSE(fs::exists(PlayerPrefs::FilePath() + ".tmp"));
  PlayerPrefs::Unload();
  EXPECT_EQ(PlayerPrefs::GetInt("GameSoundEnabled_1"), 1);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("GameSoundVolume_1"), 0.5f);
  EXPECT_EQ(PlayerPrefs::GetString("PPK_LocalResVer"), "3");
  // A value of another kind answers the default.
  EXPECT_EQ(PlayerPrefs::GetInt("PPK_LocalResVer", -7), -7);
  EXPECT_TRUE(PlayerPrefs::HasKey("GameSoundEnabled_1"));
  PlayerPrefs::DeleteKey("GameSoundEnabled_1");
  EXPECT_FALSE(PlayerPrefs::HasKey("GameSoundEnabled_1"));
  PlayerPrefs::DeleteAll();
  // DeleteAll by itself changes only the values in memory; without this Save, the old file could
  // bring them back after Unload.
  PlayerPrefs::Save();
  PlayerPrefs::Unload();
  EXPECT_FALSE(PlayerPrefs::HasKey("PPK_LocalResVer"));
}

TEST_F(PrefsTest, QuitSavesPendingValues) {
  PlayerPrefs::SetString("k", "v");
  // Nothing calls Save here: running the application for one frame to its end has to write the
  // value, since Unload then drops it from memory.
  Application::Get().RunManual(1);
  PlayerPrefs::Unload();
  EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
}

TEST_F(PrefsTest, CorruptFileIsSetAsideNotLost) {
  fs::create_directories(dir_);
  std::ofstream(PlayerPrefs::FilePath()) << "{ not json";
  // The capture must be in place before HasKey, because that first access loads the file and logs
  // the failure.
  LogCapture log;
  EXPECT_FALSE(PlayerPrefs::HasKey("x"));
  EXPECT_EQ(log.Count("preferences file does not parse"), 1);
  std::ifstream aside(PlayerPrefs::FilePath() + ".corrupt");
  std::string text((std::istreambuf_iterator<char>(aside)), {});
  EXPECT_EQ(text, "{ not json");
}

TEST_F(PrefsTest, MalformedEntriesAreSkipped) {
  fs::create_directories(dir_);
  std::ofstream(PlayerPrefs::FilePath())
      << R"({"a": 5, "b": {"t": "i", "v": "x"}, "c": {"t": "s", "v": "ok"}})";
  // "a" is a bare number without its kind, and "b" claims to be an integer but holds text. Neither
  // may take the sound entry "c" down with it.
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetInt("b", 9), 9);
  EXPECT_EQ(PlayerPrefs::GetString("c"), "ok");
}

}  // namespace

// Writers sharing the file (two clients on one data folder, or two threads)
// each replace it whole: none fails, and what is left is one writer's data.
TEST_F(PrefsTest, ConcurrentWritersEachReplaceTheFileWhole) {
  const std::string path = (dir_ / "shared.json").string();
  std::vector<std::string> contents;
  // Each writer has 64 KiB of a single letter, so a file that is cut short or mixed from two
  // writers equals none of the four.
  for (char c : {'a', 'b', 'c', 'd'}) contents.push_back(std::string(64 * 1024, c));
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (const auto& data : contents)
    writers.emplace_back([&, data] {
      for (int i = 0; i < 40; ++i)
        if (!WriteFileAtomic(path, data)) ++failures;
    });
  for (auto& t : writers) t.join();
  EXPECT_EQ(failures.load(), 0);
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this a variable; without them it would declare a function.
  std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::find(contents.begin(), contents.end(), left), contents.end()) << left.size() << " bytes";
  // No temporary is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}
