// The package manifest: our own JSON, written by tools/packer.
//
//   {"format": 1, "package": "Main", "version": "2024.1", "assetRoot": "Assets/Res",
//    "firstScene": "Scenes/Boot",            // optional: the scene a client opens first
//    "bundles": [{"name": "main_config.bundle", "size": 123, "sha256": "<64 hex>",
//                 "crc32": 305419896, "tags": ["..."]}],
//    "assets": [{"location": "Config/Config_Unpacked.txt",
//                "path": "Assets/Res/Config/Config_Unpacked.txt",
//                "type": "TextAsset", "bundle": "main_config.bundle", "tags": []}]}
//
// size and sha256 describe the bundle file as stored (the sizes add up to
// at most 2^40 bytes); crc32 is the CRC-32
// (zlib) of the plain bundle, which the loader checks after decryption when
// asked to. Without a CRC (absent or 0) the loader checks the sha256. A simulated manifest (editor
// simulation) has no bundles and every asset's "bundle" is "": its bytes are the loose file at
// path-without-assetRoot under the source folder.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/status.h"

namespace engine {

/// A manifest that cannot be used (bad JSON, missing fields, unsafe names).
class ManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BundleInfo {
  std::string name;
  uint64_t size = 0;
  std::string sha256;
  uint32_t crc32 = 0;
  std::vector<std::string> tags;
};

struct AssetInfo {
  std::string location;
  std::string path;  // asset path as the build saw it
  std::string type;
  std::string bundle;
  std::vector<std::string> tags;
  bool HasTag(std::string_view tag) const;
};

class PackageManifest {
 public:
  /// Parses and checks a manifest; raises ManifestError.
  static PackageManifest Parse(std::string_view json_text);
  /// The same, answering the ManifestError's text as a kDataLoss Status.
  static StatusOr<PackageManifest> TryParse(std::string_view json_text);

  int format = 1;
  std::string package;
  std::string version;
  std::string assetRoot;
  std::string firstScene;
  std::vector<BundleInfo> bundles;
  std::vector<AssetInfo> assets;

  const AssetInfo* FindAsset(std::string_view location) const;
  const BundleInfo* FindBundle(std::string_view name) const;
  /// Asset infos carrying `tag`, in manifest order.
  std::vector<const AssetInfo*> AssetsByTag(std::string_view tag) const;

 private:
  void Index();
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> asset_index_;
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> bundle_index_;
};

/// The version in the text of a version file ("<package>.version", on disk or
/// from a server): one plain file name, blanks and line ends around it
/// ignored; an empty or unsafe one is a kDataLoss error.
StatusOr<std::string> ParsePackageVersion(std::string_view text);

/* SAFE NAMES */

/// True for a relative location inside the package: not empty, not
/// absolute, no drive letter, no backslash, no "." or ".." segment, no NUL.
bool IsSafeLocation(std::string_view location);
/// True for a plain file name: [A-Za-z0-9._-]+, not "." or "..".
bool IsSafeFileName(std::string_view name);

/* CHECKSUMS */

/// CRC-32 as zlib computes it, continued from `crc` (0 to start).
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);
/// SHA-256 of bytes as lower-case hex.
std::string Sha256Hex(std::string_view data);

}  // namespace engine
