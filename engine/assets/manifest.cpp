/*
 * Turns manifest text into a PackageManifest and holds the name checks and checksums used around
 * it. Parse reads the fields in order, refusing wrong types, unsafe names and sizes past the
 * limit, then calls Index to build the lookup maps; only after that can it match the assets'
 * bundle names against the bundle list. FindAsset and FindBundle answer from those maps, so a
 * change to assets or bundles after Parse would need Index again. Parse raises ManifestError,
 * while TryParse and ParsePackageVersion answer a Status.
 */
#include "engine/assets/manifest.h"
#include "engine/core/json_nesting.h"

#include "engine/core/crypto.h"

#include <zlib.h>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace engine {

bool AssetInfo::HasTag(std::string_view tag) const {
  for (auto& t : tags)
    if (t == tag) return true;
  return false;
}

namespace {

// An optional field that is absent reads as "", but one that is present with another type is still
// an error.
std::string Str(const nlohmann::json& j, const char* key, const std::string& where, bool required = true) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) throw ManifestError(where + ": missing \"" + key + "\"");
    return "";
  }
  if (!it->is_string()) throw ManifestError(where + ": \"" + key + "\" must be a string");
  return it->get<std::string>();
}

std::vector<std::string> Tags(const nlohmann::json& j, const std::string& where) {
  std::vector<std::string> out;
  auto it = j.find("tags");
  if (it == j.end()) return out;
  if (!it->is_array()) throw ManifestError(where + ": \"tags\" must be an array");
  for (auto& t : *it) {
    if (!t.is_string()) throw ManifestError(where + ": a tag must be a string");
    out.push_back(t.get<std::string>());
  }
  return out;
}

// nlohmann marks a parsed integer without a minus sign as unsigned, so -1 and 1.5 are refused
// here, as is a missing key.
uint64_t UInt(const nlohmann::json& j, const char* key, const std::string& where, uint64_t max) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_unsigned())
    throw ManifestError(where + ": \"" + key + "\" must be a non-negative integer");
  uint64_t v = it->get<uint64_t>();
  if (v > max) throw ManifestError(where + ": \"" + key + "\" is out of range");
  return v;
}

// Digests are compared as plain strings against lower-case hex, so upper-case digits could never
// match and are refused.
bool IsHex64(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

PackageManifest PackageManifest::Parse(std::string_view text) {
  // Nesting is checked on the raw text, before the parser builds any value from it.
  if (std::string error = engine::JsonNestingError(text); !error.empty())
    throw ManifestError("manifest: " + error);
  // With exceptions switched off, nlohmann returns a discarded value for bad JSON, which the next
  // test turns into a ManifestError.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) throw ManifestError("manifest is not valid JSON");
  if (!j.is_object()) throw ManifestError("manifest must be a JSON object");
  PackageManifest m;
  auto f = j.find("format");
  if (f == j.end() || !f->is_number_integer() || f->get<int64_t>() != 1)
    throw ManifestError("unsupported manifest format");
  m.package = Str(j, "package", "manifest");
  m.version = Str(j, "version", "manifest");
  // The version becomes part of file names such as "Main_2024.1.json", so it may hold no path
  // separator.
  if (!IsSafeFileName(m.version)) throw ManifestError("manifest version is not a plain name: " + m.version);
  m.assetRoot = Str(j, "assetRoot", "manifest", false);
  m.firstScene = Str(j, "firstScene", "manifest", false);
  auto bs = j.find("bundles");
  auto as = j.find("assets");
  if (bs == j.end() || !bs->is_array()) throw ManifestError("manifest: \"bundles\" must be an array");
  if (as == j.end() || !as->is_array()) throw ManifestError("manifest: \"assets\" must be an array");
  // Sizes are summed as they come: a total past 2^40 bytes is no content of ours.
  constexpr uint64_t kMaxTotal = uint64_t{1} << 40;
  uint64_t total = 0;
  for (size_t i = 0; i < bs->size(); ++i) {
    const auto& b = (*bs)[i];
    std::string where = "bundles[" + std::to_string(i) + "]";
    if (!b.is_object()) throw ManifestError(where + ": object expected");
    BundleInfo bi;
    bi.name = Str(b, "name", where);
    if (!IsSafeFileName(bi.name))
      throw ManifestError(where + ": bundle name is not a plain file name: " + bi.name);
    bi.size = UInt(b, "size", where, kMaxTotal);
    // total never exceeds kMaxTotal, so the subtraction cannot wrap. The bound also keeps each
    // size and the sum within int64_t, which the download counters use.
    if (bi.size > kMaxTotal - total)
      throw ManifestError("manifest: the bundles add up to more than 2^40 bytes");
    total += bi.size;
    bi.sha256 = Str(b, "sha256", where);
    if (!IsHex64(bi.sha256)) throw ManifestError(where + ": sha256 must be 64 lower-case hex digits");
    // Without a CRC (absent or 0) the loader checks the SHA-256 instead.
    bi.crc32 = b.contains("crc32") ? static_cast<uint32_t>(UInt(b, "crc32", where, 0xffffffffu)) : 0;
    bi.tags = Tags(b, where);
    m.bundles.push_back(std::move(bi));
  }
  for (size_t i = 0; i < as->size(); ++i) {
    const auto& a = (*as)[i];
    std::string where = "assets[" + std::to_string(i) + "]";
    if (!a.is_object()) throw ManifestError(where + ": object expected");
    AssetInfo ai;
    ai.location = Str(a, "location", where);
    if (!IsSafeLocation(ai.location)) throw ManifestError(where + ": unsafe location: " + ai.location);
    ai.path = Str(a, "path", where);
    if (!IsSafeLocation(ai.path)) throw ManifestError(where + ": unsafe asset path: " + ai.path);
    ai.type = Str(a, "type", where);
    ai.bundle = Str(a, "bundle", where);
    ai.tags = Tags(a, where);
    m.assets.push_back(std::move(ai));
  }
  m.Index();
  // An empty bundle name is let through here; LoadUncached accepts it only in editor simulation.
  for (auto& a : m.assets)
    if (!a.bundle.empty() && !m.FindBundle(a.bundle))
      throw ManifestError("asset " + a.location + " names an unknown bundle " + a.bundle);
  return m;
}

StatusOr<PackageManifest> PackageManifest::TryParse(std::string_view text) {
  try {
    return Parse(text);
  } catch (const ManifestError& e) {
    return DataLoss(e.what());
  }
}

// The maps own their key strings and store positions rather than pointers, so a copied or moved
// manifest keeps a working index. emplace refuses a second equal key, which is how duplicates are
// found.
void PackageManifest::Index() {
  asset_index_.clear();
  bundle_index_.clear();
  for (size_t i = 0; i < bundles.size(); ++i)
    if (!bundle_index_.emplace(bundles[i].name, i).second)
      throw ManifestError("duplicate bundle " + bundles[i].name);
  for (size_t i = 0; i < assets.size(); ++i)
    if (!asset_index_.emplace(assets[i].location, i).second)
      throw ManifestError("duplicate location " + assets[i].location);
}

// The pointer leads into the assets vector and lasts only as long as this manifest: replacing the
// package's manifest ends it.
const AssetInfo* PackageManifest::FindAsset(std::string_view location) const {
  auto it = asset_index_.find(location);
  return it == asset_index_.end() ? nullptr : &assets[it->second];
}

const BundleInfo* PackageManifest::FindBundle(std::string_view name) const {
  auto it = bundle_index_.find(name);
  return it == bundle_index_.end() ? nullptr : &bundles[it->second];
}

std::vector<const AssetInfo*> PackageManifest::AssetsByTag(std::string_view tag) const {
  std::vector<const AssetInfo*> out;
  for (auto& a : assets)
    if (a.HasTag(tag)) out.push_back(&a);
  return out;
}

StatusOr<std::string> ParsePackageVersion(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  if (text.empty()) return DataLoss("the package version is empty");
  // A bounded, printable excerpt of what was refused.
  if (!IsSafeFileName(text)) {
    std::string shown;
    for (char c : text.substr(0, 64)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    return DataLoss("bad package version: " + shown);
  }
  return std::string(text);
}

bool IsSafeLocation(std::string_view loc) {
  if (loc.empty() || loc.front() == '/' || loc.find('\\') != std::string_view::npos ||
      loc.find('\0') != std::string_view::npos)
    return false;
  if (loc.size() >= 2 && loc[1] == ':') return false;  // drive letter
  size_t start = 0;
  // The test is <=, so a trailing slash gives one more, empty segment: for "a/" the second round
  // has start 2, the size, and seg is "", which is refused. For "a/b" the loop ends with start 4.
  while (start <= loc.size()) {
    size_t end = loc.find('/', start);
    if (end == std::string_view::npos) end = loc.size();
    std::string_view seg = loc.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-'))
      return false;
  return true;
}

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  const auto* p = static_cast<const Bytef*>(data);
  uLong c = crc;
  while (size > 0) {
    // zlib takes the length as an unsigned int, so larger buffers go in steps of 2^30 bytes: 2.5
    // GiB takes three calls, each continuing from the last value. A size of 0 returns crc
    // unchanged.
    uInt n = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    c = crc32(c, p, n);
    p += n;
    size -= n;
  }
  return static_cast<uint32_t>(c);
}

std::string Sha256Hex(std::string_view data) { return crypto::HexEncode(crypto::Sha256(data)); }

}  // namespace engine
