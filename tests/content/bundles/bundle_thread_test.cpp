// Four threads read one bundle stream at once. The plain bytes hold their own
// offsets (word i is 8 * i), so each read checks itself; together the reads
// must cover every byte once. The last thread to finish disposes the stream.
// Built alone under ThreadSanitizer by CI.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/bundle.h"
#include "engine/assets/stream.h"
#include "engine/core/errors.h"
#include "src/content/bundles/bundle_compatibility.h"
#include "src/content/bundles/stable_bundle_codec.h"
#include "src/content/bundles/stable_bundle_read_stream.h"
#include "src/shell/game_settings.h"

namespace {

constexpr size_t kLength = 4 * 65536 + 4000;
constexpr size_t kRead = 5000;  // a multiple of 8 that crosses chunk ends

std::vector<uint8_t> OffsetBytes() {
  std::vector<uint8_t> plain(kLength);
  for (size_t i = 0; i < kLength; i += 8) {
    uint64_t v = i;
    std::memcpy(plain.data() + i, &v, 8);
  }
  // A plain bundle signature in word 0, so the codec accepts the bytes.
  std::memcpy(plain.data(), engine::kPlainBundleSignatures[0].data(), 8);
  return plain;
}

std::unique_ptr<engine::Stream> Memory(const std::vector<uint8_t>& bytes) {
  return std::make_unique<engine::MemoryStream>(std::make_shared<std::string>(bytes.begin(), bytes.end()));
}

TEST(BundleThreadTest, FourReadersShareOneStream) {
  const std::vector<uint8_t> plain = OffsetBytes();
  const std::vector<uint8_t> key(32, 0x42);
  const uint8_t mask = 0x5C;
  std::vector<uint8_t> masked(plain);
  for (auto& b : masked) b ^= mask;
  BuildConfig::SetSection({{"LegacyBundleMask", mask}});

  struct Form {
    const char* name;
    std::vector<uint8_t> file;
  } forms[] = {
      {"protected", StableBundleCodec::Encode(plain, key, "t.bundle")},
      {"masked", masked},
  };
  for (auto& form : forms) {
    SCOPED_TRACE(form.name);
    std::shared_ptr<engine::Stream> stream = BundleCompatibility::Open(Memory(form.file), key);
    std::vector<int> seen(kLength / kRead + 1, 0);
    std::mutex seen_lock;
    std::atomic<int> finished{0};
    std::atomic<int> bad{0};
    auto reader = [&] {
      std::vector<uint8_t> buf(kRead);
      for (;;) {
        size_t n = stream->Read(buf.data(), buf.size());
        if (n == 0) break;
        // Word 0 is the signature; every other word's low byte is a multiple of 8.
        const bool at_start = std::memcmp(buf.data(), engine::kPlainBundleSignatures[0].data(), 8) == 0;
        uint64_t start = 0;
        if (!at_start) std::memcpy(&start, buf.data(), 8);
        bool ok = start % kRead == 0 && n == std::min<size_t>(kRead, kLength - start);
        for (size_t i = 8; ok && i < n; i += 8) {
          uint64_t v;
          std::memcpy(&v, buf.data() + i, 8);
          ok = v == start + i;
        }
        if (!ok) {
          ++bad;
          break;
        }
        std::lock_guard lock(seen_lock);
        ++seen[start / kRead];
      }
      if (++finished == 4) stream->Dispose();
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(reader);
    for (auto& t : threads) t.join();
    EXPECT_EQ(bad.load(), 0);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "piece " << i;
    if (dynamic_cast<StableBundleReadStream*>(stream.get())) {
      EXPECT_FALSE(stream->CanRead());
      EXPECT_THROW((void)stream->Length(), engine::ObjectDisposedError);
    }
  }
  BuildConfig::SetSection(nlohmann::json::object());
}

}  // namespace
