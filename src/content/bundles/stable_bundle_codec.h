// The protected bundle file: a plain engine bundle encrypted with AES-256 in
// counter mode and authenticated in 64 KiB chunks with HMAC-SHA256, under
// the project's 32-byte bundle key.
//
// Layout (integers little-endian):
//   0    8  magic "KQZTAB01"
//   8    4  format version 1      } read together as the 64-bit value
//   12   4  chunk size 65536      } 0x0001000000000001
//   16   8  plain length L (signed; negative is invalid)
//   24  16  key id: SHA-256(key)[0, 16)
//   40  16  nonce: HMAC(key, nonce label + name with '\' as '/', SHA-256(plain))[0, 16)
//   56  32  content tag: HMAC(content key, SHA-256(plain))
//   88   8  zero
//   96  32  header tag: HMAC(header key, bytes 0 to 95)
//   128     chunk i at 128 + i * 65568: ciphertext of plain bytes
//           [i * 65536, min(L, (i + 1) * 65536)), then its 32-byte tag
//           HMAC(authentication key, header tag, u64 i, ciphertext)
// The file is exactly 128 + L + 32 * ceil(L / 65536) bytes. The keystream
// block b (16-byte blocks counted from the start of the plain data) is
// AES(encryption key, 8 zero bytes, b as u64 big-endian). The encryption and
// authentication keys are derived per bundle from the nonce.
//
// Every failure raises (engine/core/errors.h); nothing is logged here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/stream.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_mac_ctx_st EVP_MAC_CTX;

class StableBundleCodec {
 public:
  static constexpr int HeaderSize = 128;
  static constexpr int ChunkSize = 65536;
  static constexpr int TagSize = 32;
  static constexpr int KeySize = 32;
  static constexpr int KeyIdSize = 16;
  static constexpr int NonceSize = 16;
  /// The 8 ASCII bytes "KQZTAB01".
  static constexpr std::array<uint8_t, 8> Magic = {'K', 'Q', 'Z', 'T', 'A', 'B', '0', '1'};
  /// Format version 1 and chunk size 65536 as read together at offset 8.
  static constexpr uint64_t VersionAndChunkSize = 0x0001000000000001ull;

  // Header field offsets.
  static constexpr int LengthOffset = 16;
  static constexpr int KeyIdOffset = 24;
  static constexpr int NonceOffset = 40;
  static constexpr int ContentTagOffset = 56;
  static constexpr int ReservedOffset = 88;
  static constexpr int HeaderTagOffset = 96;

  static constexpr const char* KeySizeError =
      "项目 Bundle 密钥必须为 32 字节，请恢复原配置，不能重新生成替代。";
  static constexpr const char* TruncatedError = "Bundle 数据被截断。";
  static constexpr const char* CounterAlignError = "AES 计数器起点必须按块对齐。";
  static constexpr const char* CipherLengthError = "AES 输出长度不正确。";
  static constexpr const char* SourceError = "需要可读且可定位的文件流。";
  static constexpr const char* VersionError = "不支持的 Bundle 保护版本。";
  static constexpr const char* KeyMismatchError = "Bundle 密钥与客户端项目配置不一致。";
  static constexpr const char* HeaderTagError = "Bundle 文件头校验失败。";
  static constexpr const char* LengthInvalidError = "Bundle 长度无效。";
  static constexpr const char* LengthMismatchError = "Bundle 长度与文件头不符。";
  static constexpr const char* ChunkTagError = "Bundle 数据块校验失败，文件可能损坏。";
  static constexpr const char* EncodeInputError =
      "只接受未经处理的引擎 Bundle：文件不会被重复保护，也不会按原始数据处理。";

  // Derivation labels, one per purpose; fixed for all time, since files
  // written under one set cannot be read under another.
  static constexpr std::string_view NonceLabel = "KQZTAB/v1/nonce/";
  static constexpr std::string_view ContentLabel = "KQZTAB/v1/content/";
  static constexpr std::string_view HeaderLabel = "KQZTAB/v1/header/";
  static constexpr std::string_view EncryptionLabel = "KQZTAB/v1/encryption/";
  static constexpr std::string_view AuthenticationLabel = "KQZTAB/v1/authentication/";

  using Tag = std::array<uint8_t, 32>;

  /// Whether the first min(count, data.size()) bytes start with the magic.
  static bool IsProtected(std::span<const uint8_t> data, int count);
  /// Whether a plain engine bundle signature starts at `offset` within the
  /// first min(count, data.size()) bytes; false for a negative offset.
  static bool IsPlainBundle(std::span<const uint8_t> data, int count, int offset);
  /// Validates the key; answers SHA-256(key)[0, 16).
  static std::vector<uint8_t> KeyId(std::span<const uint8_t> key);
  /// Raises CryptographicError(KeySizeError) unless the key has 32 bytes.
  static void ValidateKey(std::span<const uint8_t> key);
  /// Lower-case hexadecimal without separators.
  static std::string Hex(std::span<const uint8_t> bytes);
  /// The complete protected file of a plain bundle. Raises on a bad key
  /// (CryptographicError), input that is not a plain engine bundle
  /// (InvalidDataError(EncodeInputError)) and an output past 2^31 - 1 bytes
  /// (OverflowError).
  static std::vector<uint8_t> Encode(std::span<const uint8_t> plain, std::span<const uint8_t> projectKey,
                                     std::string_view bundleName);
  /// HMAC-SHA256(key, data[offset, offset + count)); a negative count means
  /// to the end of data. Raises ArgumentOutOfRangeError for a range outside data.
  static Tag Mac(std::span<const uint8_t> key, std::span<const uint8_t> data, int offset, int count);
  /// HMAC-SHA256(key, purpose label + salt); an empty salt is none.
  static Tag Derive(std::span<const uint8_t> key, std::string_view purpose,
                    std::span<const uint8_t> salt = {});
  /// A copy of bytes[start, start + count); raises ArgumentOutOfRangeError
  /// for a range outside bytes.
  static std::vector<uint8_t> Slice(std::span<const uint8_t> bytes, int start, int count);
  /// Length and contents equal; every byte is looked at (no early exit).
  static bool Equal(std::span<const uint8_t> a, std::span<const uint8_t> b);
  /// Unsigned 64-bit little-endian; ArgumentOutOfRangeError past the end.
  static uint64_t Read64(std::span<const uint8_t> bytes, int offset);
  static void Write64(std::span<uint8_t> bytes, int offset, uint64_t value);
  /// Reads exactly count bytes into bytes[offset, offset + count); a read
  /// that answers 0 first raises EndOfStreamError(TruncatedError).
  static void ReadExactly(engine::Stream& stream, std::span<uint8_t> bytes, int offset, int count);
  /// 128 + length + 32 * ceil(length / 65536); OverflowError past int64.
  static int64_t FileLength(int64_t length);

  /// AES-256-CTR keystream built from ECB, for this format's counter layout.
  class CounterCipher {
   public:
    static constexpr int PieceSize = 16384;
    /// Raises CryptographicError(KeySizeError) unless the key has 32 bytes.
    explicit CounterCipher(std::span<const uint8_t> key);
    ~CounterCipher();
    CounterCipher(const CounterCipher&) = delete;
    CounterCipher& operator=(const CounterCipher&) = delete;

    /// XORs the keystream into bytes[offset, offset + count), which hold the
    /// plain-data bytes from plainOffset on. plainOffset must be a multiple
    /// of 16 (ArgumentError(CounterAlignError)).
    void Xor(std::span<uint8_t> bytes, int offset, int count, int64_t plainOffset);
    /// Releases the cipher context and wipes the buffers; Xor raises after it.
    void Dispose();

   private:
    EVP_CIPHER_CTX* ctx_ = nullptr;
    alignas(16) std::array<uint8_t, PieceSize> counters_{};
    alignas(16) std::array<uint8_t, PieceSize> keystream_{};
  };

  /// Chunk tags under one authentication key and header tag.
  class ChunkAuthenticator {
   public:
    static constexpr int PrefixSize = 40;
    ChunkAuthenticator(std::span<const uint8_t> authenticationKey, std::span<const uint8_t> headerTag);
    ~ChunkAuthenticator();
    ChunkAuthenticator(const ChunkAuthenticator&) = delete;
    ChunkAuthenticator& operator=(const ChunkAuthenticator&) = delete;

    /// HMAC(header tag, u64 index little-endian, bytes[offset, offset + count)).
    Tag Compute(int64_t index, std::span<const uint8_t> bytes, int offset, int count);
    /// Releases the HMAC context and zeroes the prefix; Compute raises after it.
    void Dispose();

   private:
    EVP_MAC_CTX* ctx_ = nullptr;
    std::array<uint8_t, PrefixSize> prefix_{};
  };
};
