// Feeds arbitrary byte streams to the frame reader in arbitrary splits and
// checks that the split never changes what is read. The first bytes of the
// input choose the split sizes; the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "src/net/game_socket_frame.h"

namespace {

struct Read {
  std::vector<GameSocketFrame> frames;
  GameSocketFrameReader::Result result = GameSocketFrameReader::Result::Ok;
};

Read Run(const uint8_t* data, size_t n, const uint8_t* splits, size_t nsplits) {
  // A small bound so that large lengths are exercised without large allocations.
  GameSocketFrameReader reader(1 << 16);
  Read out;
  size_t p = 0, k = 0;
  while (p < n) {
    size_t chunk = nsplits ? 1 + splits[k++ % nsplits] % 64 : n;
    if (chunk > n - p) chunk = n - p;
    out.result = reader.Feed(data + p, chunk, [&](GameSocketFrame&& f) {
      if (f.type == net_frame::kTypeMessage) net_frame::Scramble(f.content->data(), f.content->size(), 0x5A);
      if (f.type == net_frame::kTypeHandshake)
        (void)net_frame::ParseHandshakeResponse(f.content->data(), f.content->size());
      out.frames.push_back(std::move(f));
    });
    p += chunk;
    if (out.result != GameSocketFrameReader::Result::Ok) break;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t nsplits = data[0] % 16;
  if (nsplits + 1 > size) return 0;
  const uint8_t* splits = data + 1;
  const uint8_t* stream = data + 1 + nsplits;
  size_t n = size - 1 - nsplits;

  Read whole = Run(stream, n, nullptr, 0);
  Read split = Run(stream, n, splits, nsplits);
  if (whole.result != split.result || whole.frames.size() != split.frames.size()) abort();
  for (size_t i = 0; i < whole.frames.size(); ++i) {
    const auto& a = whole.frames[i];
    const auto& b = split.frames[i];
    if (a.type != b.type || a.mainKey != b.mainKey || a.sonKey != b.sonKey || *a.content != *b.content)
      abort();
  }
  // Re-encoding a message gives back its bytes.
  for (const auto& f : whole.frames) {
    if (f.type != net_frame::kTypeMessage) continue;
    engine::Bytes enc = net_frame::EncodeMessage(f.mainKey, f.sonKey, f.content.get(), 0x5A);
    GameSocketFrameReader r(1 << 16);
    int count = 0;
    r.Feed(enc.data(), enc.size(), [&](GameSocketFrame&& g) {
      net_frame::Scramble(g.content->data(), g.content->size(), 0x5A);
      if (g.mainKey != f.mainKey || g.sonKey != f.sonKey || *g.content != *f.content) abort();
      ++count;
    });
    if (count != 1) abort();
  }
  return 0;
}
