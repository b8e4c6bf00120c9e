/*
 * Builds protected bundles and supplies the primitives for reading them. Encode writes a header,
 * then the plain data in chunks, each encrypted and followed by its own tag. Derive turns the
 * project key into one key per purpose; the encryption and authentication keys also depend on the
 * nonce in the header. CounterCipher and ChunkAuthenticator do the work per chunk, and both keep
 * an OpenSSL context and scratch buffers that change during a call, so one instance must not serve
 * two threads at once.
 */
#include "src/content/bundles/stable_bundle_codec.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cstring>
#include <limits>
#include <string>

#include "engine/assets/bundle.h"
#include "engine/core/crypto.h"
#include "engine/core/errors.h"

namespace {

// Borrows the bytes without copying, so the view must not outlive them.
std::string_view View(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Consumes its argument: the string is wiped once the tag is copied out. It must hold at least a
// full tag, as the 32-byte HMAC-SHA256 results passed here do.
StableBundleCodec::Tag ToTag(std::string& mac) {
  StableBundleCodec::Tag t{};
  std::memcpy(t.data(), mac.data(), t.size());
  engine::crypto::SecureWipe(mac);
  return t;
}

// A range [offset, offset + count) inside a buffer of `size` bytes, checked
// without overflow.
void CheckRange(size_t size, int64_t offset, int64_t count) {
  if (offset < 0 || static_cast<uint64_t>(offset) > size) throw engine::ArgumentOutOfRangeError("offset");
  // The first check has shown offset <= size, so the subtraction cannot wrap. For size 10 and
  // offset 4, count 6 passes and 7 fails; offset 10 with count 0 is a valid empty range.
  if (count < 0 || static_cast<uint64_t>(count) > size - static_cast<uint64_t>(offset))
    throw engine::ArgumentOutOfRangeError("count");
}

const EVP_CIPHER* AesEcb() {
  // Fetched once, on first use, and kept for the life of the process. A failed fetch is kept too,
  // as null, which the CounterCipher constructor checks.
  static const EVP_CIPHER* c = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
  return c;
}

EVP_MAC* Hmac() {
  static EVP_MAC* m = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  return m;
}

// dst ^= src, eight bytes at a time where it can.
void XorInto(uint8_t* dst, const uint8_t* src, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    // memcpy keeps this valid for unaligned pointers. For n = 20 two rounds cover 16 bytes and the
    // loop below does the last 4.
    uint64_t a, b;
    std::memcpy(&a, dst + i, 8);
    std::memcpy(&b, src + i, 8);
    a ^= b;
    std::memcpy(dst + i, &a, 8);
  }
  for (; i < n; ++i) dst[i] ^= src[i];
}

// Wipes a derived key when it goes out of scope.
struct WipedTag {
  StableBundleCodec::Tag bytes;
  ~WipedTag() { engine::crypto::SecureWipe(bytes.data(), bytes.size()); }
};

}  // namespace

// Looks at the magic alone, so a match says nothing about whether the header or the chunks are
// intact. A negative count is taken as 0 and a large one is cut to the data.
bool StableBundleCodec::IsProtected(std::span<const uint8_t> data, int count) {
  const size_t n = count < 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), data.size());
  return n >= Magic.size() && std::memcmp(data.data(), Magic.data(), Magic.size()) == 0;
}

bool StableBundleCodec::IsPlainBundle(std::span<const uint8_t> data, int count, int offset) {
  const size_t n = count < 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), data.size());
  if (offset < 0 || static_cast<size_t>(offset) > n) return false;
  return engine::IsPlainBundle(data.data() + offset, n - static_cast<size_t>(offset));
}

void StableBundleCodec::ValidateKey(std::span<const uint8_t> key) {
  if (key.data() == nullptr || key.size() != static_cast<size_t>(KeySize))
    throw engine::CryptographicError(KeySizeError);
}

// The id is the first KeyIdSize bytes of the key's SHA-256; Encode stores it in the header at
// KeyIdOffset.
std::vector<uint8_t> StableBundleCodec::KeyId(std::span<const uint8_t> key) {
  ValidateKey(key);
  const std::string h = engine::crypto::Sha256(View(key));
  return std::vector<uint8_t>(h.begin(), h.begin() + KeyIdSize);
}

std::string StableBundleCodec::Hex(std::span<const uint8_t> bytes) {
  return engine::crypto::HexEncode(View(bytes));
}

StableBundleCodec::Tag StableBundleCodec::Mac(std::span<const uint8_t> key, std::span<const uint8_t> data,
                                              int offset, int count) {
  // A negative count runs to the end of the data.
  CheckRange(data.size(), offset, 0);
  // The offset was checked just before, so this subtraction cannot wrap; the second check then
  // covers an explicit count.
  const size_t n = count < 0 ? data.size() - static_cast<size_t>(offset) : static_cast<size_t>(count);
  CheckRange(data.size(), offset, static_cast<int64_t>(n));
  std::string mac = engine::crypto::HmacSha256(View(key), View(data.subspan(static_cast<size_t>(offset), n)));
  return ToTag(mac);
}

// The result is HMAC-SHA256 under `key` of the purpose label followed by the salt. Changing a
// label or the order of the two gives other keys, and existing bundles no longer decode.
StableBundleCodec::Tag StableBundleCodec::Derive(std::span<const uint8_t> key, std::string_view purpose,
                                                 std::span<const uint8_t> salt) {
  std::string message(purpose);
  message.append(View(salt));
  std::string mac = engine::crypto::HmacSha256(View(key), message);
  engine::crypto::SecureWipe(message);
  return ToTag(mac);
}

std::vector<uint8_t> StableBundleCodec::Slice(std::span<const uint8_t> bytes, int start, int count) {
  CheckRange(bytes.size(), start, count);
  return std::vector<uint8_t>(bytes.begin() + start, bytes.begin() + start + count);
}

bool StableBundleCodec::Equal(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  unsigned diff = 0;
  // Visits every byte without stopping at a difference, so the time taken doesn't show where two
  // tags diverge.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned>(a[i] ^ b[i]);
  return diff == 0;
}

uint64_t StableBundleCodec::Read64(std::span<const uint8_t> bytes, int offset) {
  CheckRange(bytes.size(), offset, 8);
  uint64_t v = 0;
  // Little-endian, built from the highest byte down: 01 02 followed by six zeros gives 0x0201, or
  // 513. Write64 is the inverse.
  for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[static_cast<size_t>(offset + i)];
  return v;
}

void StableBundleCodec::Write64(std::span<uint8_t> bytes, int offset, uint64_t value) {
  CheckRange(bytes.size(), offset, 8);
  for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Fills the whole range or throws, in which case part of it may already be overwritten. A count of
// 0 returns without touching the stream.
void StableBundleCodec::ReadExactly(engine::Stream& stream, std::span<uint8_t> bytes, int offset, int count) {
  CheckRange(bytes.size(), offset, count);
  uint8_t* p = bytes.data() + offset;
  size_t left = static_cast<size_t>(count);
  while (left > 0) {
    const size_t n = stream.Read(p, left);
    if (n == 0) throw engine::EndOfStreamError(TruncatedError);
    // Checked before `left` is reduced, because the unsigned subtraction would wrap and the loop
    // would write on past the range.
    if (n > left) throw engine::IoError("stream answered more bytes than asked for");
    p += n;
    left -= n;
  }
}

// Gives header, data and one tag per started chunk. 65536 bytes need one tag, 65537 need two (64
// bytes), and length 0 leaves the header alone.
int64_t StableBundleCodec::FileLength(int64_t length) {
  if (length < 0) throw engine::InvalidDataError(LengthInvalidError);
  // ceil(L / 65536) chunks of 32 tag bytes: at most L / 2048 + 32, so only
  // the final sums can overflow.
  const int64_t chunks = length / ChunkSize + (length % ChunkSize != 0 ? 1 : 0);
  int64_t total = 0;
  if (__builtin_add_overflow(length, int64_t{HeaderSize}, &total) ||
      __builtin_add_overflow(total, chunks * TagSize, &total))
    throw engine::OverflowError("protected bundle length overflows");
  return total;
}

// The output depends only on the plain bytes, the key and the name; nothing random goes in, so
// equal inputs give identical files. The steps follow the dependencies: the nonce comes first, the
// header tag needs the finished header fields, and the chunk tags need the header tag.
std::vector<uint8_t> StableBundleCodec::Encode(std::span<const uint8_t> plain,
                                               std::span<const uint8_t> projectKey,
                                               std::string_view bundleName) {
  ValidateKey(projectKey);
  if (plain.data() == nullptr ||
      !IsPlainBundle(plain, static_cast<int>(std::min<size_t>(plain.size(), 64)), 0))
    throw engine::InvalidDataError(EncodeInputError);
  if (plain.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw engine::OverflowError("protected bundle would exceed 2 GiB");
  const int64_t length = static_cast<int64_t>(plain.size());
  const int64_t total = FileLength(length);
  // Checked again because header and tags add to the size: a plain input of exactly the int32
  // maximum passes the first test and fails here. Later casts of `at` to int rely on this limit.
  if (total > std::numeric_limits<int32_t>::max())
    throw engine::OverflowError("protected bundle would exceed 2 GiB");

  const std::string h = engine::crypto::Sha256(View(plain));
  const std::span<const uint8_t> hs(reinterpret_cast<const uint8_t*>(h.data()), h.size());

  std::string name(bundleName);
  // Both separator styles must lead to the same nonce, so "a\b" is hashed as "a/b".
  for (char& c : name)
    if (c == '\\') c = '/';
  std::string nonce_input(NonceLabel);
  nonce_input += name;
  // Including the content hash means that changed content under the same name gets a different
  // nonce, and so different chunk keys.
  nonce_input += h;
  std::string nonce_mac = engine::crypto::HmacSha256(View(projectKey), nonce_input);

  std::vector<uint8_t> out(static_cast<size_t>(total));
  const std::span<uint8_t> o(out);
  std::memcpy(out.data(), Magic.data(), Magic.size());
  Write64(o, 8, VersionAndChunkSize);
  Write64(o, LengthOffset, static_cast<uint64_t>(length));
  const std::vector<uint8_t> key_id = KeyId(projectKey);
  std::memcpy(out.data() + KeyIdOffset, key_id.data(), KeyIdSize);
  std::memcpy(out.data() + NonceOffset, nonce_mac.data(), NonceSize);
  engine::crypto::SecureWipe(nonce_mac);
  {
    // The content tag is a MAC over the SHA-256 of the plain data, not over the data itself. The
    // inner scope wipes the derived key as soon as the tag is stored.
    WipedTag content_key{Derive(projectKey, ContentLabel)};
    const Tag content_tag = Mac(content_key.bytes, hs, 0, -1);
    std::memcpy(out.data() + ContentTagOffset, content_tag.data(), TagSize);
  }
  // Bytes 88 to 95 stay zero.
  Tag header_tag{};
  {
    WipedTag header_key{Derive(projectKey, HeaderLabel)};
    // Covers everything before HeaderTagOffset, so a header field written after this line would
    // make the tag wrong.
    header_tag = Mac(header_key.bytes, o, 0, HeaderTagOffset);
    std::memcpy(out.data() + HeaderTagOffset, header_tag.data(), TagSize);
  }
  const std::span<const uint8_t> nonce(out.data() + NonceOffset, NonceSize);
  // Salting with the nonce matters because the counter starts at 0 in each bundle; under one
  // shared key, two bundles would be encrypted with the same keystream.
  WipedTag encryption_key{Derive(projectKey, EncryptionLabel, nonce)};
  WipedTag authentication_key{Derive(projectKey, AuthenticationLabel, nonce)};
  CounterCipher cipher(encryption_key.bytes);
  ChunkAuthenticator authenticator(authentication_key.bytes, header_tag);

  size_t at = HeaderSize;
  // `s` counts plain bytes and `at` output bytes, which run ahead by one tag per chunk. For 70000
  // bytes the chunks are 65536 and 4464 long, and the second starts at HeaderSize + 65568.
  for (int64_t s = 0, i = 0; s < length; s += ChunkSize, ++i) {
    const int m = static_cast<int>(std::min<int64_t>(ChunkSize, length - s));
    std::memcpy(out.data() + at, plain.data() + s, static_cast<size_t>(m));
    // Encryption comes before Compute, so the tag covers the encrypted bytes and can be checked
    // before decrypting. `s` is a multiple of 65536 and so meets Xor's 16-byte alignment rule.
    cipher.Xor(o, static_cast<int>(at), m, s);
    const Tag t = authenticator.Compute(i, o, static_cast<int>(at), m);
    std::memcpy(out.data() + at + static_cast<size_t>(m), t.data(), TagSize);
    at += static_cast<size_t>(m) + TagSize;
  }
  return out;
}

/* CounterCipher */

StableBundleCodec::CounterCipher::CounterCipher(std::span<const uint8_t> key) {
  ValidateKey(key);
  ctx_ = EVP_CIPHER_CTX_new();
  if (!ctx_ || AesEcb() == nullptr ||
      EVP_EncryptInit_ex2(ctx_, AesEcb(), key.data(), nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx_, 0) != 1) {
    // The destructor won't run after a throw from here, so the context is released by hand;
    // OpenSSL accepts null.
    EVP_CIPHER_CTX_free(ctx_);
    ctx_ = nullptr;
    throw engine::CryptographicError("AES-256-ECB is not available");
  }
}

StableBundleCodec::CounterCipher::~CounterCipher() { Dispose(); }

// May be called repeatedly, and the destructor calls it as well. Afterwards Xor throws
// ObjectDisposedError.
void StableBundleCodec::CounterCipher::Dispose() {
  if (ctx_) EVP_CIPHER_CTX_free(ctx_);
  ctx_ = nullptr;
  engine::crypto::SecureWipe(keystream_.data(), keystream_.size());
}

void StableBundleCodec::CounterCipher::Xor(std::span<uint8_t> bytes, int offset, int count,
                                           int64_t plainOffset) {
  // Encrypts and decrypts alike, in place, since XOR with the same keystream undoes itself. The
  // counter comes from the plain offset alone, so work can start at any 16-byte boundary: offset
  // 65536 begins at block 4096.
  if (plainOffset < 0 || plainOffset % 16 != 0) throw engine::ArgumentError(CounterAlignError, "plainOffset");
  CheckRange(bytes.size(), offset, count);
  if (!ctx_) throw engine::ObjectDisposedError("CounterCipher");
  uint8_t* p = bytes.data() + offset;
  uint64_t block = static_cast<uint64_t>(plainOffset) / 16;
  int left = count;
  while (left > 0) {
    const int piece = std::min(left, PieceSize);
    // Rounds up to whole blocks: a piece of 20 bytes produces 32 keystream bytes and uses 20. Only
    // the last piece may be partial, so PieceSize must be a multiple of 16, or the next piece
    // would skip keystream.
    const int blocks = (piece + 15) / 16;
    // The first 8 bytes of every counter block stay zero from construction.
    for (int b = 0; b < blocks; ++b) {
      // The counter is stored big-endian in bytes 8 to 15 of its block, so block 1 has its 1 in
      // byte 15. The swap presumes a little-endian host.
      const uint64_t be = __builtin_bswap64(block + static_cast<uint64_t>(b));
      std::memcpy(counters_.data() + 16 * b + 8, &be, 8);
    }
    int produced = 0;
    if (EVP_EncryptUpdate(ctx_, keystream_.data(), &produced, counters_.data(), blocks * 16) != 1 ||
        produced != blocks * 16)
      throw engine::CryptographicError(CipherLengthError);
    XorInto(p, keystream_.data(), static_cast<size_t>(piece));
    p += piece;
    left -= piece;
    block += static_cast<uint64_t>(blocks);
  }
}

/* ChunkAuthenticator */

StableBundleCodec::ChunkAuthenticator::ChunkAuthenticator(std::span<const uint8_t> authenticationKey,
                                                          std::span<const uint8_t> headerTag) {
  if (headerTag.size() != static_cast<size_t>(TagSize))
    throw engine::ArgumentError("header tag must be 32 bytes", "headerTag");
  ValidateKey(authenticationKey);
  ctx_ = Hmac() ? EVP_MAC_CTX_new(Hmac()) : nullptr;
  char digest[] = "SHA2-256";
  // A length of 0 makes OpenSSL measure the string itself. The array must live until EVP_MAC_init
  // has read the parameters.
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_end()};
  if (!ctx_ || EVP_MAC_init(ctx_, authenticationKey.data(), authenticationKey.size(), params) != 1) {
    EVP_MAC_CTX_free(ctx_);
    ctx_ = nullptr;
    throw engine::CryptographicError("HMAC-SHA256 is not available");
  }
  // The header tag stays at the front of the prefix for the object's life; Compute rewrites just
  // the index behind it.
  std::memcpy(prefix_.data(), headerTag.data(), TagSize);
}

StableBundleCodec::ChunkAuthenticator::~ChunkAuthenticator() { Dispose(); }

// The prefix is wiped too, so a disposed object cannot be revived; Compute then throws
// ObjectDisposedError.
void StableBundleCodec::ChunkAuthenticator::Dispose() {
  if (ctx_) EVP_MAC_CTX_free(ctx_);
  ctx_ = nullptr;
  engine::crypto::SecureWipe(prefix_.data(), prefix_.size());
}

StableBundleCodec::Tag StableBundleCodec::ChunkAuthenticator::Compute(int64_t index,
                                                                      std::span<const uint8_t> bytes,
                                                                      int offset, int count) {
  CheckRange(bytes.size(), offset, count);
  if (!ctx_) throw engine::ObjectDisposedError("ChunkAuthenticator");
  // The tag covers header tag, chunk index and chunk bytes, in that order. The same bytes at
  // another index or under another header therefore get a different tag, which exposes swapped or
  // transplanted chunks.
  Write64(prefix_, TagSize, static_cast<uint64_t>(index));
  Tag t{};
  size_t len = 0;
  // A null key restarts the MAC under the key it already has.
  if (EVP_MAC_init(ctx_, nullptr, 0, nullptr) != 1 ||
      EVP_MAC_update(ctx_, prefix_.data(), prefix_.size()) != 1 ||
      EVP_MAC_update(ctx_, bytes.data() + offset, static_cast<size_t>(count)) != 1 ||
      EVP_MAC_final(ctx_, t.data(), &len, t.size()) != 1 || len != t.size())
    throw engine::CryptographicError("HMAC-SHA256 failed");
  return t;
}
