#include "src/script/script_assets.h"

#include <fstream>
#include <sstream>

FolderScriptAssets::FolderScriptAssets(std::string root, std::map<std::string, std::vector<std::string>> tags)
    : root_(std::move(root)), tags_(std::move(tags)) {}

std::optional<std::string> FolderScriptAssets::LoadText(const std::string& location) {
  // Locations stay inside the folder.
  if (location.empty() || location[0] == '/' || location.find("..") != std::string::npos ||
      location.find('\\') != std::string::npos)
    return std::nullopt;
  std::ifstream in(root_ + "/" + location, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> FolderScriptAssets::AssetPathsOfTag(const std::string& tag) {
  auto it = tags_.find(tag);
  return it == tags_.end() ? std::vector<std::string>{} : it->second;
}
