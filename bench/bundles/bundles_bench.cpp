// Reading a 64 MiB protected bundle in 32 KiB reads.
//   BM_StableBundleRead   the read stream: each chunk verified and decrypted
//   BM_EvpCtrHmac         the same bytes through EVP's own AES-256-CTR and
//                         HMAC-SHA256, chunk by chunk, copied out the same way
// Printed as the ratio BM_EvpCtrHmac/BM_StableBundleRead (the stream's share
// of the library's speed; the target is 0.85 or more).
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "engine/assets/bundle.h"
#include "src/content/bundles/stable_bundle_codec.h"
#include "src/content/bundles/stable_bundle_read_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Codec = StableBundleCodec;
// 64 << 20 is 67,108,864 bytes, or 2048 full reads of kReadSize.
constexpr size_t kPlainSize = 64u << 20;
constexpr size_t kReadSize = 32768;

const Bytes& Key() {
  static const Bytes k(32, 0x5a);
  return k;
}

// Encoded once and shared. Both benchmarks fetch it before their loops, so encoding is never
// timed.
const std::shared_ptr<const std::string>& File() {
  static const std::shared_ptr<const std::string> f = [] {
    Bytes plain(kPlainSize);
    std::memcpy(plain.data(), engine::kPlainBundleSignatures[0].data(), 8);
    // Continues after the 8 signature bytes with a repeatable pattern taken from bits 13 to 20 of
    // the product: i = 8 gives 0xDE.
    for (size_t i = 8; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    const Bytes file = Codec::Encode(plain, Key(), "bench/big.bundle");
    return std::make_shared<const std::string>(file.begin(), file.end());
  }();
  return f;
}

void BM_StableBundleRead(benchmark::State& state) {
  const auto& file = File();
  std::vector<uint8_t> buf(kReadSize);
  for (auto _ : state) {
    // Each iteration reads to the end and so needs a new stream, whose set-up is part of the
    // measured time.
    StableBundleReadStream s(std::make_shared<engine::MemoryStream>(file), Key());
    size_t total = 0;
    while (size_t n = s.Read(buf.data(), buf.size())) total += n;
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}

void BM_EvpCtrHmac(benchmark::State& state) {
  const auto& file = File();
  const auto* bytes = reinterpret_cast<const uint8_t*>(file->data());
  // The nonce comes from the encoded file itself, since both derived keys depend on it. They are
  // derived once, outside the timed loop.
  const std::span<const uint8_t> nonce(bytes + Codec::NonceOffset, Codec::NonceSize);
  const Codec::Tag enc = Codec::Derive(Key(), Codec::EncryptionLabel, nonce);
  const Codec::Tag auth = Codec::Derive(Key(), Codec::AuthenticationLabel, nonce);
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  EVP_MAC_CTX* hctx = EVP_MAC_CTX_new(mac);
  char digest[] = "SHA2-256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_end()};
  EVP_MAC_init(hctx, auth.data(), auth.size(), params);
  EVP_CIPHER* ctr = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
  EVP_CIPHER_CTX* cctx = EVP_CIPHER_CTX_new();
  std::vector<uint8_t> chunk(Codec::ChunkSize), buf(kReadSize);
  uint8_t prefix[40];
  // The MAC input starts with the 32-byte header tag, the same for each chunk, then 8 bytes of
  // chunk index filled in below.
  std::memcpy(prefix, bytes + Codec::HeaderTagOffset, 32);
  const uint8_t zero_iv[16] = {};
  for (auto _ : state) {
    // One CTR stream from counter 0 covers the whole body.
    EVP_EncryptInit_ex2(cctx, ctr, enc.data(), zero_iv, nullptr);
    size_t total = 0;
    // The body is a run of chunks, each followed by its 32-byte tag. total counts plain bytes
    // only, while at also steps over the tags.
    for (size_t i = 0, at = Codec::HeaderSize; total < kPlainSize; ++i) {
      const size_t m = std::min<size_t>(Codec::ChunkSize, kPlainSize - total);
      // The file is shared and const, so the chunk is decrypted in a copy.
      std::memcpy(chunk.data(), bytes + at, m);
      // Little-endian index: chunk 258 gives 02 01 and six zero bytes.
      for (int k = 0; k < 8; ++k) prefix[32 + k] = static_cast<uint8_t>(i >> (8 * k));
      uint8_t tag[32];
      size_t len = 0;
      // A null key restarts the MAC with the key set before the loop, so keying is not repeated
      // for each chunk.
      EVP_MAC_init(hctx, nullptr, 0, nullptr);
      EVP_MAC_update(hctx, prefix, sizeof prefix);
      EVP_MAC_update(hctx, chunk.data(), m);
      EVP_MAC_final(hctx, tag, &len, sizeof tag);
      // The tag covers the encrypted bytes, so this has to come before the in-place decryption
      // below.
      if (std::memcmp(tag, bytes + at + m, 32) != 0) state.SkipWithError("tag mismatch");
      int out = 0;
      // CTR XORs with a key stream, so encrypting again decrypts. The context carries the counter
      // from chunk to chunk, which is why they must be processed in order.
      EVP_EncryptUpdate(cctx, chunk.data(), &out, chunk.data(), static_cast<int>(m));
      for (size_t w = 0; w < m; w += kReadSize)
        std::memcpy(buf.data(), chunk.data() + w, std::min(kReadSize, m - w));
      total += m;
      at += m + 32;
    }
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(buf.data());
  }
  // Plain bytes, as in BM_StableBundleRead, so the two rates compare directly; header and tags are
  // not counted.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
  EVP_CIPHER_CTX_free(cctx);
  EVP_CIPHER_free(ctr);
  EVP_MAC_CTX_free(hctx);
  EVP_MAC_free(mac);
}

BENCHMARK(BM_StableBundleRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvpCtrHmac)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The library's time is on top, so higher is better for the stream: 85 ms against 100 ms gives
  // 0.85. The names must match the registered functions.
  return bench::RunWithRatios(argc, argv, {{"BM_EvpCtrHmac", "BM_StableBundleRead"}});
}
