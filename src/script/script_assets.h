// Where the script host takes its texts from: the content package's text
// assets by location and the asset paths of a tag. The asset manager's
// adapter implements it; FolderScriptAssets reads a content source folder
// (development and tests).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IScriptAssets {
 public:
  virtual ~IScriptAssets() = default;
  /// The text asset at `location` (synchronous), nullopt when absent.
  virtual std::optional<std::string> LoadText(const std::string& location) = 0;
  /// Asset paths ("Assets/Res/...") of the assets carrying `tag`, in the
  /// package's order.
  virtual std::vector<std::string> AssetPathsOfTag(const std::string& tag) = 0;
};

/// Text assets as files under `root` (the folder the package is built
/// from, e.g. sample/Assets/Res); tags given explicitly.
class FolderScriptAssets : public IScriptAssets {
 public:
  explicit FolderScriptAssets(std::string root, std::map<std::string, std::vector<std::string>> tags = {});
  std::optional<std::string> LoadText(const std::string& location) override;
  std::vector<std::string> AssetPathsOfTag(const std::string& tag) override;

 private:
  std::string root_;
  std::map<std::string, std::vector<std::string>> tags_;
};
