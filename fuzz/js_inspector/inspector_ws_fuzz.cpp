// Debugger wire input from a hostile peer: request heads, frames split at
// any point, and the text decoding of what they carry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/js/inspector/inspector_ws.h"

namespace ws = engine::js::ws;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);

  ws::HttpRequest req;
  size_t used = 0;
  if (ws::ParseHttpRequest(in, &req, &used) == ws::HttpParse::Done) {
    if (used > size) __builtin_trap();
    if (const std::string* host = req.Header("Host")) ws::IsLocalHostHeader(*host);
    req.HeaderHasToken("Connection", "upgrade");
  }

  // The first byte picks where the stream is cut; a small limit reaches the
  // size checks.
  size_t cut = size ? data[0] % (size + 1) : 0;
  ws::WsReader reader(4096);
  size_t total = 0;
  for (std::string_view part : {in.substr(0, cut), in.substr(cut)}) {
    reader.Append(part);
    for (ws::WsEvent ev = reader.Next(); ev.kind != ws::WsEvent::Kind::None; ev = reader.Next()) {
      total += ev.payload.size();
      if (ev.kind == ws::WsEvent::Kind::Message) {
        if (ev.payload.size() > 4096) __builtin_trap();
        std::u16string text;
        if (ws::Utf8ToUtf16(ev.payload, &text) && ws::Utf16ToUtf8(text) != ev.payload) __builtin_trap();
      }
    }
  }
  if (total > size) __builtin_trap();
  return 0;
}
