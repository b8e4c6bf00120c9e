// Fuzz target: the clip header readers (WAV, Ogg Vorbis through
// libvorbisfile) on any bytes. Each input must end in an answer or a
// refusal with a reason; a crash or a sanitizer report is a finding, and so
// is an accepted clip whose numbers make no sense.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  engine::WavInfo info;
  std::string reason;
  if (engine::ReadAudioClipInfo(bytes, info, &reason)) {
    if (info.channels <= 0 || info.frequency <= 0 || info.samples < 0) __builtin_trap();
  } else if (reason.empty()) {
    __builtin_trap();
  }
  return 0;
}
