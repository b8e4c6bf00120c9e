// Recognises a bundle file's form and answers the stream of its plain
// bundle: protected (a StableBundleReadStream), plain, plain behind a 32-byte
// prefix, or the old masked form. The old form's one-byte mask is the build
// setting "LegacyBundleMask"; absent or 0, masked files are not recognised.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "engine/assets/stream.h"

class BundleCompatibility {
 public:
  static constexpr const char* SourceError = "需要可定位的资源流。";
  static constexpr const char* UnknownFormatError = "无法识别 Bundle 格式，拒绝猜测解密方式。";
  /// Build setting holding the old format's mask (1 to 255).
  static constexpr const char* MaskSetting = "LegacyBundleMask";
  /// Bytes hidden before a plain bundle in the prefixed form.
  static constexpr int PrefixSize = 32;

  /// The stream to read `source` through; it takes the source over. On any
  /// failure the source is disposed and the error raised.
  static std::unique_ptr<engine::Stream> Open(std::unique_ptr<engine::Stream> source,
                                              std::span<const uint8_t> projectKey);
  /// 0 for a protected stream unless strict; else requestedCrc.
  static uint32_t SelectLoadCrc(const engine::Stream& stream, uint32_t requestedCrc, bool strict);
  /// The configured mask, 0 for none.
  static uint8_t LegacyMask();

  /// A read-only view of an older file: the bytes from `start` on, each
  /// combined with `xor_` (0: as stored). Owns the source.
  class LegacyBundleReadStream : public engine::Stream {
   public:
    LegacyBundleReadStream(std::unique_ptr<engine::Stream> source, int64_t start, uint8_t xor_);
    ~LegacyBundleReadStream() override;
    LegacyBundleReadStream(const LegacyBundleReadStream&) = delete;
    LegacyBundleReadStream& operator=(const LegacyBundleReadStream&) = delete;

    bool CanRead() const override;
    bool CanSeek() const override;
    bool CanWrite() const override { return false; }
    int64_t Length() override;
    int64_t Position() override;
    /// A negative value raises ArgumentOutOfRangeError("value").
    void SetPosition(int64_t value) override;
    void Dispose() override;
    void Flush() override {}
    int64_t Seek(int64_t offset, engine::SeekOrigin origin) override;
    void SetLength(int64_t value) override;
    size_t Read(uint8_t* buffer, size_t count) override;
    using engine::Stream::Read;
    int ReadByte() override;
    void Write(std::span<const uint8_t> buffer, int64_t offset, int64_t count) override;

   private:
    int64_t LengthLocked();
    int64_t PositionLocked();
    void SetPositionLocked(int64_t value);

    std::unique_ptr<engine::Stream> source;
    int64_t start = 0;
    uint8_t xor_ = 0;
    mutable std::mutex gate;
  };
};
