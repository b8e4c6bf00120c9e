// EVP algorithms are fetched once (function statics, thread-safe) and never
// freed: they live as long as the process. The one-shot digests and the HMAC
// keep one context per thread in a thread_local holder that frees it when the
// thread ends; each call re-initialises it. OpenSSL failures here mean a
// broken library or a programming error, so they throw.
//
// The Base64 decoder is a table-driven scanner with a fast path over whole
// groups of four alphabet characters; white space, padding and errors take
// the per-character path. It is the configuration text's decoder, so its
// speed matters (bench/config).
#include "engine/core/crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine::crypto {

namespace {

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string("crypto: ") + what); }

// The first call fetches all three algorithms, whichever was asked for. The null test is made on
// each call, so an algorithm that could not be fetched throws every time it is requested and the
// others keep working.
const EVP_MD* Md(DigestType type) {
  static const EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
  static const EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  static const EVP_MD* sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  const EVP_MD* md = type == DigestType::Sha256 ? sha256 : type == DigestType::Md5 ? md5 : sha1;
  if (!md) Fail("digest unavailable");
  return md;
}

const EVP_CIPHER* AesCtrCipher() {
  static const EVP_CIPHER* c = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
  if (!c) Fail("AES-256-CTR unavailable");
  return c;
}

EVP_MAC* HmacAlgorithm() {
  static EVP_MAC* m = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (!m) Fail("HMAC unavailable");
  return m;
}

// A failed allocation leaves ctx null, which DigestInto turns into an exception; EVP_MD_CTX_free
// accepts null.
struct ThreadMdCtx {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~ThreadMdCtx() { EVP_MD_CTX_free(ctx); }
};

// Binds the MAC to SHA-256 once per thread, so a call has only the key to set. If the context
// can't be set up, ctx stays null and HmacSha256 throws. If HmacAlgorithm itself throws, the
// thread_local remains unconstructed and the next call tries again.
struct ThreadHmacCtx {
  EVP_MAC_CTX* ctx = nullptr;
  ThreadHmacCtx() {
    ctx = EVP_MAC_CTX_new(HmacAlgorithm());
    if (!ctx) return;
    // OSSL_PARAM takes a non-const pointer, hence the local array; the size 0 tells OpenSSL to
    // measure the string itself.
    char digest[] = "SHA2-256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    if (EVP_MAC_CTX_set_params(ctx, params) != 1) {
      EVP_MAC_CTX_free(ctx);
      ctx = nullptr;
    }
  }
  ~ThreadHmacCtx() { EVP_MAC_CTX_free(ctx); }
};

// Initialising first discards whatever an earlier, failed call left in ctx, which is what makes
// one context reusable.
void DigestInto(EVP_MD_CTX* ctx, DigestType type, const void* data, size_t size, std::string* out) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!ctx || EVP_DigestInit_ex2(ctx, Md(type), nullptr) != 1 || EVP_DigestUpdate(ctx, data, size) != 1 ||
      EVP_DigestFinal_ex(ctx, md, &len) != 1)
    Fail("digest failed");
  out->assign(reinterpret_cast<const char*>(md), len);
}

std::string OneShot(DigestType type, std::string_view data) {
  thread_local ThreadMdCtx t;
  std::string out;
  DigestInto(t.ctx, type, data.data(), data.size(), &out);
  return out;
}

// The counter block of the block holding `offset`: the start block plus the
// block index, as one 128-bit big-endian sum.
void CounterAt(const unsigned char* start, uint64_t offset, unsigned char* block) {
  std::memcpy(block, start, AesCtr::kBlockSize);
  uint64_t add = offset / AesCtr::kBlockSize;
  unsigned carry = 0;
  // Adds from the last byte upwards. With a start block ending in 00 FF and offset 32, add is 2:
  // FF + 2 = 0x101 stores 01 and carries 1, so the block ends in 01 01. The loop covers all 16
  // bytes because a carry can run past the 64-bit index; a carry out of the top byte is dropped,
  // so the counter wraps.
  for (int i = static_cast<int>(AesCtr::kBlockSize) - 1; i >= 0; --i) {
    unsigned sum = block[i] + static_cast<unsigned>(add & 0xFF) + carry;
    block[i] = static_cast<unsigned char>(sum);
    carry = sum >> 8;
    add >>= 8;
  }
}

// Encrypts and decrypts alike, since CTR mode XORs the data with the same key stream both ways.
void Xor(EVP_CIPHER_CTX* ctx, const void* in, void* out, size_t size) {
  const auto* src = static_cast<const unsigned char*>(in);
  auto* dst = static_cast<unsigned char*>(out);
  while (size > 0) {
    // EVP lengths are int, so a larger buffer goes through in pieces of 1 GiB. A stream mode
    // returns as many bytes as it was given, so any other count is treated as a failure.
    int n = static_cast<int>(std::min<size_t>(size, 1u << 30));
    int outl = 0;
    if (EVP_EncryptUpdate(ctx, dst, &outl, src, n) != 1 || outl != n) Fail("AES update");
    src += n;
    dst += n;
    size -= static_cast<size_t>(n);
  }
}

// Sets the key stream of ctx to start at `offset`; key null keeps the key.
void StartAt(EVP_CIPHER_CTX* ctx, const unsigned char* key, const unsigned char* start, uint64_t offset) {
  unsigned char block[AesCtr::kBlockSize];
  CounterAt(start, offset, block);
  // A null cipher keeps the one ctx already has, so a null key works only after an earlier call
  // with a real one.
  if (EVP_EncryptInit_ex2(ctx, key ? AesCtrCipher() : nullptr, key, block, nullptr) != 1) Fail("AES init");
  unsigned char skip[AesCtr::kBlockSize] = {};
  // The counter can only address whole blocks, so the key stream in front of the offset is used up
  // on a scratch buffer: offset 35 starts at block 2 and discards 3 bytes. An aligned offset
  // discards none.
  Xor(ctx, skip, skip, static_cast<size_t>(offset % AesCtr::kBlockSize));
}

// Has to run before the raw pointers are handed on: OpenSSL reads 32 key bytes and 16 counter
// bytes without being told the lengths.
void CheckAesArgs(std::string_view key, std::string_view counter) {
  if (key.size() != AesCtr::kKeySize) throw std::invalid_argument("AES-256 key must be 32 bytes");
  if (counter.size() != AesCtr::kBlockSize)
    throw std::invalid_argument("AES-CTR counter block must be 16 bytes");
}

}  // namespace

/* DIGESTS AND MAC */

std::string Sha256(std::string_view data) { return OneShot(DigestType::Sha256, data); }
std::string Md5(std::string_view data) { return OneShot(DigestType::Md5, data); }
std::string Sha1(std::string_view data) { return OneShot(DigestType::Sha1, data); }

std::string HmacSha256(std::string_view key, std::string_view data) {
  thread_local ThreadHmacCtx t;
  if (!t.ctx) Fail("HMAC context");
  // A null key would mean "the previous key": an empty one needs a real pointer.
  static const unsigned char kNoKey = 0;
  const unsigned char* k = key.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(key.data());
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t len = 0;
  if (EVP_MAC_init(t.ctx, k, key.size(), nullptr) != 1 ||
      EVP_MAC_update(t.ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1 ||
      EVP_MAC_final(t.ctx, mac, &len, sizeof mac) != 1)
    Fail("HMAC failed");
  return std::string(reinterpret_cast<const char*>(mac), len);
}

Digest::Digest(DigestType type) : type_(type), ctx_(EVP_MD_CTX_new()) {
  if (!ctx_ || EVP_DigestInit_ex2(ctx_, Md(type_), nullptr) != 1) {
    // The destructor does not run when a constructor throws, so the context is freed by hand.
    EVP_MD_CTX_free(ctx_);
    Fail("digest init");
  }
}

Digest::~Digest() { EVP_MD_CTX_free(ctx_); }

void Digest::Update(const void* data, size_t size) {
  if (EVP_DigestUpdate(ctx_, data, size) != 1) Fail("digest update");
}

std::string Digest::Final() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // Starts the next digest straight away, so the object can be fed again; each result covers only
  // the data since the previous Final.
  if (EVP_DigestFinal_ex(ctx_, md, &len) != 1 || EVP_DigestInit_ex2(ctx_, Md(type_), nullptr) != 1)
    Fail("digest final");
  return std::string(reinterpret_cast<const char*>(md), len);
}

/* AES-256-CTR */

AesCtr::AesCtr(std::string_view key, std::string_view counter, uint64_t offset) : ctx_(nullptr) {
  // Comes before the copy and the allocation, so a wrong size throws with nothing to free.
  CheckAesArgs(key, counter);
  // Kept unchanged for the life of the object, since Seek works out each position from this start
  // block.
  std::memcpy(counter_, counter.data(), kBlockSize);
  ctx_ = EVP_CIPHER_CTX_new();
  if (!ctx_) Fail("AES context");
  try {
    StartAt(ctx_, reinterpret_cast<const unsigned char*>(key.data()), counter_, offset);
  } catch (...) {
    EVP_CIPHER_CTX_free(ctx_);
    throw;
  }
  offset_ = offset;
}

AesCtr::~AesCtr() { EVP_CIPHER_CTX_free(ctx_); }  // cleanses the key schedule

// The offset is absolute, so moving backwards works and the cost does not grow with the distance.
void AesCtr::Seek(uint64_t offset) {
  StartAt(ctx_, nullptr, counter_, offset);  // the key is kept
  offset_ = offset;
}

// Moves the stream on: consecutive calls give the same bytes as one call over the joined input. in
// and out may be the same buffer but must not partly overlap.
void AesCtr::Apply(const void* in, void* out, size_t size) {
  Xor(ctx_, in, out, size);
  offset_ += size;
}

std::string AesCtr::Apply(std::string_view in) {
  std::string out(in.size(), '\0');
  Apply(in.data(), out.data(), in.size());
  return out;
}

std::string Aes256Ctr(std::string_view key, std::string_view counter, std::string_view data,
                      uint64_t offset) {
  // One context per thread saves an allocation per call. StartAt sets key and counter afresh each
  // time, so no position carries over from the previous call.
  thread_local struct Holder {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~Holder() { EVP_CIPHER_CTX_free(ctx); }
  } t;
  CheckAesArgs(key, counter);
  if (!t.ctx) Fail("AES context");
  StartAt(t.ctx, reinterpret_cast<const unsigned char*>(key.data()),
          reinterpret_cast<const unsigned char*>(counter.data()), offset);
  std::string out(data.size(), '\0');
  Xor(t.ctx, data.data(), out.data(), data.size());
  return out;
}

/* SECRETS */

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  // A difference in length returns at once; only the comparison of the bytes takes a time that
  // does not depend on where they differ.
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void SecureWipe(void* data, size_t size) {
  // A plain memset on memory that is not read again may be optimised away; OPENSSL_cleanse is not.
  if (data && size) OPENSSL_cleanse(data, size);
}

void SecureWipe(std::string& s) {
  // Growing to the capacity brings bytes left over from earlier, longer contents into range
  // without reallocating, so they are wiped as well.
  s.resize(s.capacity());
  SecureWipe(s.data(), s.size());
  s.clear();
}

/* TEXT */

std::string HexEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(bytes.size() * 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Without the cast, bytes from 0x80 up could be negative and index outside kHex.
    auto b = static_cast<unsigned char>(bytes[i]);
    out[2 * i] = kHex[b >> 4];
    out[2 * i + 1] = kHex[b & 15];
  }
  return out;
}

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kBad = 0xFF, kWhite = 0xFE, kPad = 0xFD;

// Filled at compile time. Every entry starts as kBad, and the later loops overwrite the characters
// that mean something.
struct DecodeTable {
  uint8_t v[256];
  constexpr DecodeTable() : v() {
    for (int i = 0; i < 256; ++i) v[i] = kBad;
    for (int i = 0; i < 64; ++i) v[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    for (unsigned char c : {' ', '\t', '\r', '\n'}) v[c] = kWhite;
    v[static_cast<unsigned char>('=')] = kPad;
  }
};
constexpr DecodeTable kDecode;

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.resize((bytes.size() + 2) / 3 * 4);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size(), i = 0, o = 0;
  for (; i + 3 <= n; i += 3) {
    // Three bytes make 24 bits, cut into four 6-bit indexes from the top: "Man" is 0x4D616E, which
    // gives 19, 22, 5, 46, or "TWFu".
    uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = kAlphabet[v & 63];
  }
  // One byte over fills two characters, the second ending in four zero bits: "M" becomes "TQ==".
  if (n - i == 1) {
    uint32_t v = p[i] << 16;
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = '=';
    out[o++] = '=';
  } else if (n - i == 2) {
    // Two bytes over fill three characters, the last ending in two zero bits: "Ma" becomes "TWE=".
    uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = '=';
  }
  return out;
}

// acc gathers 6-bit values, q counts those in the open group and pad counts the '=' seen. The
// output is made too large first, written through o and cut to length at the end. An error returns
// before that cut, so out_bytes then holds scratch data and the result has to be checked first.
// text must not point into out_bytes, which is resized before text is read.
Base64Result Base64Decode(std::string_view text, std::string* out_bytes) {
  std::string& out = *out_bytes;
  out.resize(text.size() / 4 * 3 + 3);
  char* o = out.data();
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size(), i = 0;
  uint32_t acc = 0;
  int q = 0, pad = 0;
  while (i < n) {
    // Only a group boundary may enter here. After white space inside a group, the slow path
    // completes that group and the next turn comes back to the fast path.
    if (q == 0 && pad == 0) {
      // Fast path: whole groups of alphabet characters.
      while (i + 4 <= n) {
        uint32_t a = kDecode.v[p[i]], b = kDecode.v[p[i + 1]], c = kDecode.v[p[i + 2]],
                 d = kDecode.v[p[i + 3]];
        // The three markers have both top bits set and alphabet values have neither, so one test
        // covers four characters. The group is left unread for the slow path to sort out.
        if ((a | b | c | d) & 0xC0) break;
        uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        o[0] = static_cast<char>(v >> 16);
        o[1] = static_cast<char>(v >> 8);
        o[2] = static_cast<char>(v);
        o += 3;
        i += 4;
      }
      // Without this the read below would go past the end of text.
      if (i == n) break;
    }
    // One character at a time: white space, padding, and the errors.
    uint8_t v = kDecode.v[p[i++]];
    if (v < 64) {
      if (pad) return Base64Result::kDataAfterPadding;
      acc = (acc << 6) | v;
      if (++q == 4) {
        *o++ = static_cast<char>(acc >> 16);
        *o++ = static_cast<char>(acc >> 8);
        *o++ = static_cast<char>(acc);
        q = 0;
        acc = 0;
      }
    } else if (v == kPad) {
      // Padding needs two or three characters before it and may only fill the group to four:
      // "TQ==" passes with q 2 and pad 0, then 1, and a third '=' fails on 2 + 2.
      if (q < 2 || q + pad >= 4) return Base64Result::kMisplacedPadding;
      ++pad;
    } else if (v != kWhite) {
      return Base64Result::kOutsideAlphabet;
    }
  }
  if (pad) {
    if (q + pad != 4) return Base64Result::kIncompletePadding;
    // Lifts the bits to where a full group has them: for "TWE=" acc holds 18 bits and moves up by
    // 6, so the two bytes are again found at bits 16 and 8.
    acc <<= 6 * pad;
    *o++ = static_cast<char>(acc >> 16);
    if (q == 3) *o++ = static_cast<char>(acc >> 8);
  } else if (q != 0) {
    // Unpadded text must end on a group boundary, so "TQ" alone is refused.
    return Base64Result::kBadLength;
  }
  // Empty or all-white text gets here with o still at the start and gives an empty result.
  out.resize(static_cast<size_t>(o - out.data()));
  return Base64Result::kOk;
}

const char* Base64ResultText(Base64Result r) {
  switch (r) {
    case Base64Result::kOk:
      return "ok";
    case Base64Result::kOutsideAlphabet:
      return "character outside the alphabet";
    case Base64Result::kDataAfterPadding:
      return "data after padding";
    case Base64Result::kMisplacedPadding:
      return "misplaced padding";
    case Base64Result::kIncompletePadding:
      return "incomplete padding";
    case Base64Result::kBadLength:
      return "length is not a multiple of four";
  }
  // Reached only by a value outside the enum, as each case above returns.
  return "invalid";
}

}  // namespace engine::crypto
