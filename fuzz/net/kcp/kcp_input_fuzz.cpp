// Drives one KCP core with a script of operations read from the input:
// datagrams to feed, clock steps, sends, receives into short buffers and
// setting changes. Checks that every datagram the core sends is one its
// own kind accepts, and that a reported message size is what Recv gives.
//
// Input: conv (4 bytes), then operations, each an opcode byte and its
// arguments; a datagram is a 2-byte little-endian length and its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/net/kcp/kcp.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  bool Byte(uint8_t& out) {
    if (n == 0) return false;
    out = *p++;
    --n;
    return true;
  }
  uint32_t Take(size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes && n; ++i, --n) v |= uint32_t{*p++} << (8 * i);
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint32_t conv = in.Take(4);
  std::vector<uint8_t> sent;
  engine::kcp::Kcp check(conv, [](std::span<const uint8_t>) {});
  engine::kcp::Kcp k(conv, [&](std::span<const uint8_t> d) {
    if (d.size() < static_cast<size_t>(engine::kcp::Kcp::kOverhead)) abort();
    // Well formed: our own kind may refuse nothing but by content.
    if (check.Input(d) < 0) abort();
    sent.assign(d.begin(), d.end());
  });
  k.NoDelay(1, 30, 2, true);
  k.WndSize(256, 256);
  uint32_t now = in.Take(4);
  std::vector<uint8_t> buf;
  for (uint8_t op; in.Byte(op);) {
    switch (op % 8) {
      case 0:
      case 1: {
        size_t len = in.Take(2);
        if (len > in.n) len = in.n;
        (void)k.Input(std::span<const uint8_t>(in.p, len));
        in.p += len;
        in.n -= len;
        break;
      }
      case 2:
        now += in.Take(2);
        k.Update(now);
        break;
      case 3: {
        // Up to past the largest message; the queue kept short for memory.
        buf.assign(in.Take(3) % (400 * 1024), 0x61);
        if (k.WaitSnd() < 1024) (void)k.Send(buf);
        break;
      }
      case 4: {
        int want = k.PeekSize();
        buf.resize(in.Take(3) % (400 * 1024));
        int got = k.Recv(buf);
        if (want < 0 && got >= 0) abort();
        if (want >= 0 && static_cast<size_t>(want) <= buf.size() && got != want) abort();
        if (want >= 0 && static_cast<size_t>(want) > buf.size() && (got >= 0 || k.PeekSize() != want))
          abort();
        break;
      }
      case 5:
        k.Flush();
        break;
      case 6: {
        uint8_t a = static_cast<uint8_t>(in.Take(1));
        uint8_t b = static_cast<uint8_t>(in.Take(1));
        k.WndSize(a, b);
        break;
      }
      default: {
        int mtu = static_cast<int>(in.Take(2));
        (void)k.SetMtu(mtu);
        (void)k.Check(now);
        break;
      }
    }
    if (k.WaitSnd() < 0) abort();
  }
  // Whatever was taken in, what is whole can be taken out.
  for (int want; (want = k.PeekSize()) >= 0;) {
    buf.resize(static_cast<size_t>(want));
    if (k.Recv(buf) != want) abort();
  }
  return 0;
}
