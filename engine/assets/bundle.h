// The plain bundle container: several assets in one file.
//
// Layout (all integers little-endian):
//   offset 0   8 bytes   signature "RESBDL01"
//          8   u32       format version, 1
//         12   u32       entry count N (at most 1,000,000)
//         16   u64       index size S in bytes (the entries below)
//         24   S bytes   index: N entries, each
//                          u16 path length, path bytes (UTF-8, the asset path
//                              as the build saw it, "Assets/Res/Config/x.txt"),
//                          u16 type length, type bytes (the asset type name),
//                          u64 data offset (from the start of the file),
//                          u64 data length
//   24 + S     data      the entries' bytes, in index order, back to back
// The reader checks every offset and length against the stream length before
// it reads anything, so a truncated or corrupt file is an error, never a read
// out of bounds. Paths are unique within a bundle.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/stream.h"
#include "engine/core/status.h"

namespace engine {

inline constexpr char kPlainBundleSignature[] = "RESBDL01";
inline constexpr size_t kPlainBundleSignatureSize = 8;
inline constexpr uint32_t kPlainBundleVersion = 1;

/// A bundle file that cannot be read (bad signature, bad index, truncated).
class BundleFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// True when `prefix` starts with the plain bundle signature.
bool IsPlainBundle(const uint8_t* prefix, size_t size);

struct BundleEntry {
  std::string path;
  std::string type;
  uint64_t offset = 0;
  uint64_t length = 0;
};

/// Reads entries of a plain bundle from a seekable stream it owns.
class BundleReader {
 public:
  /// Reads and checks the header and index; raises BundleFormatError.
  explicit BundleReader(std::unique_ptr<Stream> stream);
  /// The same, answering a format or stream error's text as a kDataLoss Status.
  static StatusOr<std::unique_ptr<BundleReader>> Open(std::unique_ptr<Stream> stream);

  const std::vector<BundleEntry>& entries() const { return entries_; }
  /// The entry of an asset path, or null.
  const BundleEntry* Find(std::string_view path) const;
  /// Reads one entry's bytes into `out` (resized); raises on I/O errors.
  void Read(const BundleEntry& e, std::string& out);
  Stream& stream() { return *stream_; }

 private:
  std::unique_ptr<Stream> stream_;
  std::vector<BundleEntry> entries_;
  std::unordered_map<std::string_view, size_t> by_path_;
};

/// Builds a plain bundle in memory (tests and tools; the packer writes the
/// same bytes).
class BundleWriter {
 public:
  void Add(std::string path, std::string type, std::string data);
  /// The complete file.
  std::string Finish() const;

 private:
  struct Item {
    std::string path, type, data;
  };
  std::vector<Item> items_;
};

}  // namespace engine
