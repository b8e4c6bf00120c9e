// The MP4 movie header reader over any bytes: an answer, never a crash or a
// read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/media/mp4_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Mp4Header h;
  std::string error = engine::ReadMp4Header(std::string_view(reinterpret_cast<const char*>(data), size), h);
  if (error.empty() && h.timescale == 0) __builtin_trap();
  return 0;
}
