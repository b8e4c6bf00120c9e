// A read-only, seekable view of a protected bundle (stable_bundle_codec.h)
// as the plain bundle. Opening checks the header; each 64 KiB chunk is
// verified and decrypted the first time it is read, and the last one is
// kept. Every member but the can-properties takes the stream's lock, since
// the engine reads bundles from its loading threads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "engine/assets/stream.h"
#include "src/content/bundles/stable_bundle_codec.h"

class StableBundleReadStream : public engine::Stream {
 public:
  static constexpr const char* ObjectName = "StableBundleReadStream";
  static constexpr const char* SeekBeforeBeginError = "不能定位到文件开头之前。";

  /// Checks the source and the header against the key. On failure it
  /// releases what it built, disposes the source unless leaveOpen, and
  /// raises the error.
  StableBundleReadStream(std::shared_ptr<engine::Stream> source, std::span<const uint8_t> key,
                         bool leaveOpen = false);
  ~StableBundleReadStream() override;
  StableBundleReadStream(const StableBundleReadStream&) = delete;
  StableBundleReadStream& operator=(const StableBundleReadStream&) = delete;

  bool CanRead() const override;
  bool CanSeek() const override;
  bool CanWrite() const override { return false; }
  /// L, the plain bundle's length.
  int64_t Length() override;
  int64_t Position() override;
  /// A negative value raises ArgumentOutOfRangeError("value"); any other is
  /// taken, also past the end.
  void SetPosition(int64_t value) override;
  /// Disposes the source unless leaveOpen and wipes the chunk; once only.
  void Dispose() override;
  void Flush() override;
  int64_t Seek(int64_t offset, engine::SeekOrigin origin) override;
  void SetLength(int64_t value) override;
  /// Copies plain bytes from the position on; 0 at or past the end.
  size_t Read(uint8_t* buffer, size_t count) override;
  using engine::Stream::Read;
  int ReadByte() override;
  void Write(std::span<const uint8_t> buffer, int64_t offset, int64_t count) override;

 private:
  void CheckOpen() const;
  void LoadChunk(int64_t index);
  void Release();

  std::shared_ptr<engine::Stream> source;
  bool leaveOpen = false;
  mutable std::mutex gate;
  int64_t length = 0;
  StableBundleCodec::Tag headerTag{};
  StableBundleCodec::Tag tag{};
  std::unique_ptr<StableBundleCodec::ChunkAuthenticator> authenticator;
  std::unique_ptr<StableBundleCodec::CounterCipher> cipher;
  std::unique_ptr<uint8_t[]> chunk;
  int64_t position = 0;
  int64_t cachedChunk = -1;
  int cachedCount = 0;
  std::atomic<bool> disposed{false};
};
