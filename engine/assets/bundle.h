// The plain bundle container: several assets in one file.
//
// Layout (all integers little-endian); G is the signature's length:
//   offset 0   G bytes   signature: one of kPlainBundleSignatures (an ASCII
//                        word and one zero byte), or the older "RESBDL01"
//          G   u32       format version: 2 (1 behind "RESBDL01")
//        G+4   u32       entry count N (at most 1,000,000)
//        G+8   u64       index size S in bytes (the entries below)
//       G+16   S bytes   index: N entries, each
//                          u16 path length, path bytes (UTF-8, the asset path
//                              as the build saw it, "Assets/Res/Config/x.txt"),
//                          u16 type length, type bytes (the asset type name),
//                          u64 data offset (from the start of the file),
//                          u64 data length
//   G+16+S     data      the entries' bytes, in index order, back to back
// The writer uses the first signature. The three share the layout; the
// signature names the kind of build that produced the file.
// The reader checks every offset and length against the stream length before
// it reads anything, so a truncated or corrupt file is an error, never a read
// out of bounds. Paths are unique within a bundle.
#pragma once

#include <array>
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

/// The plain bundle signatures; protected and older forms are told apart
/// from plain bundles by this list alone.
inline constexpr std::array<std::string_view, 3> kPlainBundleSignatures = {
    std::string_view("RESPACK\0", 8),
    std::string_view("RESARCHV\0", 9),
    std::string_view("RESSTORE\0", 9),
};
/// The signature of the first container format, still read.
inline constexpr std::string_view kOldPlainBundleSignature = "RESBDL01";
inline constexpr uint32_t kPlainBundleVersion = 2;
inline constexpr uint32_t kOldPlainBundleVersion = 1;

/// A bundle file that cannot be read (bad signature, bad index, truncated).
class BundleFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The length of the plain bundle signature that `data` begins with, or 0
/// (also when fewer bytes than the signature's are given).
size_t PlainBundleSignatureAt(const uint8_t* data, size_t size);
/// True when `data` begins with one of kPlainBundleSignatures.
inline bool IsPlainBundle(const uint8_t* data, size_t size) {
  return PlainBundleSignatureAt(data, size) != 0;
}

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
  /// Entries are read in pieces of at most `n` bytes (0: whole).
  void set_read_size(size_t n) { read_size_ = n; }
  Stream& stream() { return *stream_; }

 private:
  std::unique_ptr<Stream> stream_;
  std::vector<BundleEntry> entries_;
  std::unordered_map<std::string_view, size_t> by_path_;
  size_t read_size_ = 0;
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
