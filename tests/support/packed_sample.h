// The sample's resource folders packed for the running test and opened as
// the default package, with the sample's tables parsed. Needs the packer
// definitions of content_fixture.h.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/config/config_mgr.h"
#include "src/config/config_utility.h"
#include "tests/engine/assets/content_fixture.h"

namespace test_support {

inline std::filesystem::path SampleRes() {
  return std::filesystem::path(CLIENT_SOURCE_DIR) / "sample/Assets/Res";
}

/// Every resource folder of the sample but `left`.
inline std::vector<std::string> SampleFoldersBut(const std::set<std::string>& left) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(SampleRes()))
    if (entry.is_directory() && !left.count(entry.path().filename().string()))
      out.push_back(entry.path().filename().string());
  return out;
}

/// Copies `folders` of the sample (every one when empty) into `dir`'s sources, with the sample's packing
/// rules.
inline void CopySample(content_test::ContentDir& dir, const std::vector<std::string>& folders = {}) {
  namespace fs = std::filesystem;
  const fs::path res = SampleRes();
  if (folders.empty()) fs::copy(res, dir.src(), fs::copy_options::recursive);
  for (const auto& folder : folders) fs::copy(res / folder, dir.src() / folder, fs::copy_options::recursive);
  dir.Rules(content_test::ReadFile(fs::path(CLIENT_SOURCE_DIR) / "sample/content_rules.json"));
}

/// Packs `folders` of the sample with its rules into a folder kept until exit, opens it, parses the tables.
inline bool OpenPackedSample(const std::vector<std::string>& folders) {
  static std::unique_ptr<content_test::ContentDir> dir;
  dir = std::make_unique<content_test::ContentDir>();
  CopySample(*dir, folders);
  if (dir->Pack() != 0) return false;
  content_test::OpenOffline(dir->out());
  ConfigMgr::Parse_Unpacked(
      ConfigUtility::DecodeBase64(content_test::ReadFile(SampleRes() / "Config/Config_Unpacked.txt")));
  return true;
}

}  // namespace test_support
