// Digests, HMAC, AES-256-CTR and Base64 for the engine and the client.
//
// Everything but Base64 runs on OpenSSL 3's EVP interfaces. Algorithms are
// fetched once per process; the one-shot functions reuse one context per
// thread, and the streaming classes own theirs, so no call creates a context.
// Digests and MACs answer raw bytes; HexEncode makes the lower-case text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace engine::crypto {

/* DIGESTS AND MAC */

enum class DigestType { Sha256, Md5, Sha1 };

/// 32 raw bytes.
std::string Sha256(std::string_view data);
/// 16 raw bytes.
std::string Md5(std::string_view data);
/// 20 raw bytes (the WebSocket accept key; nothing secret).
std::string Sha1(std::string_view data);
/// HMAC-SHA256 of data under key: 32 raw bytes.
std::string HmacSha256(std::string_view key, std::string_view data);

/// A digest fed in pieces (a download checked while it streams).
class Digest {
 public:
  explicit Digest(DigestType type);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void Update(const void* data, size_t size);
  void Update(std::string_view data) { Update(data.data(), data.size()); }
  /// The raw digest of everything fed since construction or the last Final;
  /// the object is ready for a new message afterwards.
  std::string Final();

 private:
  DigestType type_;
  EVP_MD_CTX* ctx_;
};

/* AES-256-CTR */

/// AES-256 in counter mode: the 16-byte counter block is incremented as one
/// 128-bit big-endian number per block, as OpenSSL and `openssl enc` do.
/// Encryption and decryption are the same operation.
class AesCtr {
 public:
  static constexpr size_t kKeySize = 32;
  static constexpr size_t kBlockSize = 16;

  /// Throws std::invalid_argument unless key is 32 bytes and counter 16.
  AesCtr(std::string_view key, std::string_view counter, uint64_t offset = 0);
  ~AesCtr();
  AesCtr(const AesCtr&) = delete;
  AesCtr& operator=(const AesCtr&) = delete;

  /// Moves to byte `offset` of the stream (for reading a chunk in the middle).
  void Seek(uint64_t offset);
  uint64_t Offset() const { return offset_; }
  /// XORs size bytes of key stream into out (in may equal out) and moves on.
  void Apply(const void* in, void* out, size_t size);
  std::string Apply(std::string_view in);

 private:
  EVP_CIPHER_CTX* ctx_;
  unsigned char counter_[kBlockSize];
  uint64_t offset_ = 0;
};

/// One-shot AES-256-CTR of data starting at byte `offset` of the stream.
std::string Aes256Ctr(std::string_view key, std::string_view counter, std::string_view data,
                      uint64_t offset = 0);

/* SECRETS */

/// Equality of two byte strings in time independent of their contents (the
/// lengths are not secret).
bool ConstantTimeEquals(std::string_view a, std::string_view b);
/// Overwrites memory in a way the compiler cannot drop.
void SecureWipe(void* data, size_t size);
/// Wipes the whole capacity of the string, then empties it.
void SecureWipe(std::string& s);

/* TEXT */

/// Lower-case hex of the bytes.
std::string HexEncode(std::string_view bytes);

/// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string Base64Encode(std::string_view bytes);

enum class Base64Result {
  kOk = 0,
  kOutsideAlphabet = -1,
  kDataAfterPadding = -2,
  kMisplacedPadding = -3,
  kIncompletePadding = -4,
  kBadLength = -5,
};

/// Strict standard Base64: space, tab, CR and LF are skipped anywhere; every
/// other character outside the alphabet, padding anywhere but in the last
/// group, and a length of data characters not a multiple of four fail.
/// On kOk, *out holds the bytes; otherwise its content is unspecified.
Base64Result Base64Decode(std::string_view text, std::string* out);
/// What a failure means, in a few words ("misplaced padding").
const char* Base64ResultText(Base64Result r);

}  // namespace engine::crypto
