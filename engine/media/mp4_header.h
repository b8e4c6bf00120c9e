// The length of an MP4 (ISO base media) file, read from its movie header
// ("moov"/"mvhd"): time scale and duration. Nothing else is decoded. The
// file reader seeks from box to box, so a large file's media data is never
// read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct Mp4Header {
  uint32_t timescale = 0;
  uint64_t duration = 0;  // in timescale units
  /// Seconds: duration / timescale.
  double length() const { return timescale ? static_cast<double>(duration) / timescale : 0.0; }
};

/// Reads `n` bytes at `offset` into `out`; false when they are not there.
using Mp4ReadAt = std::function<bool(uint64_t offset, size_t n, char* out)>;

/// Walks the top-level boxes of a source of `size` bytes for the movie
/// header. Answers "" or the reason the source is not a readable MP4.
std::string ReadMp4Header(const Mp4ReadAt& read, uint64_t size, Mp4Header& out);
/// The same over bytes in memory.
std::string ReadMp4Header(std::string_view bytes, Mp4Header& out);
/// The same over a file.
std::string ReadMp4HeaderFile(const std::string& path, Mp4Header& out);

}  // namespace engine
