/*
 * Serves a protected bundle as its plain bytes, holding one decrypted chunk at a time. The
 * constructor verifies the header and derives the bundle's two keys from its nonce; Read and
 * ReadByte then map the position to a chunk index and call LoadChunk when another chunk is cached.
 * Seeking only moves the position, so a damaged chunk shows up when it is read. The gate guards
 * position, cache and source together; it is not recursive, so code holding it must not call the
 * public locking methods.
 */
#include "src/content/bundles/stable_bundle_read_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/core/crypto.h"
#include "engine/core/errors.h"

namespace {

using Codec = StableBundleCodec;

// Wipes a derived key when it goes out of scope.
struct WipedTag {
  Codec::Tag bytes;
  // Also runs while an exception unwinds, so a constructor that fails halfway still wipes its
  // derived keys.
  ~WipedTag() { engine::crypto::SecureWipe(bytes.data(), bytes.size()); }
};

}  // namespace

StableBundleReadStream::StableBundleReadStream(std::shared_ptr<engine::Stream> source,
                                               std::span<const uint8_t> key, bool leaveOpen)
    : source(std::move(source)), leaveOpen(leaveOpen) {
  try {
    // In this body plain "source" means the parameter, which has already been moved from; the
    // member needs this->.
    if (!this->source || !this->source->CanRead() || !this->source->CanSeek())
      throw engine::ArgumentError(Codec::SourceError, "source");
    Codec::ValidateKey(key);

    std::array<uint8_t, Codec::HeaderSize> header{};
    // The header is read from absolute position 0, wherever the caller left the source.
    this->source->SetPosition(0);
    Codec::ReadExactly(*this->source, header, 0, Codec::HeaderSize);

    if (!std::equal(Codec::Magic.begin(), Codec::Magic.end(), header.begin()) ||
        Codec::Read64(header, 8) != Codec::VersionAndChunkSize)
      throw engine::InvalidDataError(Codec::VersionError);

    // Compared before the header tag, which a wrong key would fail too; this way a wrong key gets
    // its own error.
    const std::vector<uint8_t> key_id = Codec::KeyId(key);
    if (!Codec::Equal(key_id, std::span<const uint8_t>(header).subspan(Codec::KeyIdOffset, Codec::KeyIdSize)))
      throw engine::CryptographicError(Codec::KeyMismatchError);

    std::memcpy(headerTag.data(), header.data() + Codec::HeaderTagOffset, Codec::TagSize);
    {
      WipedTag header_key{Codec::Derive(key, Codec::HeaderLabel)};
      // Covers bytes 0 to 95, so the length and nonce are used below only once this tag has
      // matched.
      const Codec::Tag expected = Codec::Mac(header_key.bytes, header, 0, Codec::HeaderTagOffset);
      if (!Codec::Equal(expected, headerTag)) throw engine::CryptographicError(Codec::HeaderTagError);
    }

    const int64_t plain_length = static_cast<int64_t>(Codec::Read64(header, Codec::LengthOffset));
    if (plain_length < 0) throw engine::InvalidDataError(Codec::LengthInvalidError);
    // The size must match exactly, so missing and appended bytes both fail. For L = 70000 there
    // are two chunks: 128 + 70000 + 2 * 32 = 70192.
    if (Codec::FileLength(plain_length) != this->source->Length())
      throw engine::InvalidDataError(Codec::LengthMismatchError);
    length = plain_length;

    const std::span<const uint8_t> nonce =
        std::span<const uint8_t>(header).subspan(Codec::NonceOffset, Codec::NonceSize);
    WipedTag encryption_key{Codec::Derive(key, Codec::EncryptionLabel, nonce)};
    WipedTag authentication_key{Codec::Derive(key, Codec::AuthenticationLabel, nonce)};
    // The header tag goes into every chunk tag, which ties the chunks to this header.
    authenticator = std::make_unique<Codec::ChunkAuthenticator>(authentication_key.bytes, headerTag);
    cipher = std::make_unique<Codec::CounterCipher>(encryption_key.bytes);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the cleanup is done here.
    authenticator.reset();
    cipher.reset();
    disposed = true;
    if (!leaveOpen && this->source) {
      std::shared_ptr<engine::Stream> s = std::move(this->source);
      try {
        s->Dispose();
      } catch (...) {
        // The first error is the one the caller needs.
      }
    }
    throw;
  }
}

StableBundleReadStream::~StableBundleReadStream() {
  try {
    Dispose();
  } catch (...) {
    // A destructor must not throw; the source's own destructor closes it.
  }
}

// Reads the atomic without the gate, so it does not wait for a Read in progress.
bool StableBundleReadStream::CanRead() const { return !disposed.load(); }
bool StableBundleReadStream::CanSeek() const { return !disposed.load(); }

void StableBundleReadStream::CheckOpen() const {
  if (disposed.load()) throw engine::ObjectDisposedError(ObjectName);
}

int64_t StableBundleReadStream::Length() {
  std::lock_guard<std::mutex> lock(gate);
  CheckOpen();
  return length;
}

int64_t StableBundleReadStream::Position() {
  std::lock_guard<std::mutex> lock(gate);
  CheckOpen();
  return position;
}

void StableBundleReadStream::SetPosition(int64_t value) {
  std::lock_guard<std::mutex> lock(gate);
  CheckOpen();
  if (value < 0) throw engine::ArgumentOutOfRangeError("value");
  position = value;
}

// Called with the gate held. The chunk is still null if nothing was read, hence the check before
// the wipe.
void StableBundleReadStream::Release() {
  if (cipher) cipher->Dispose();
  if (authenticator) authenticator->Dispose();
  cipher.reset();
  authenticator.reset();
  if (chunk) engine::crypto::SecureWipe(chunk.get(), Codec::ChunkSize);
  cachedChunk = -1;
  cachedCount = 0;
}

void StableBundleReadStream::Dispose() {
  std::lock_guard<std::mutex> lock(gate);
  if (disposed.load()) return;
  // Set before the cleanup, so a second call does nothing even if disposing the source raised.
  disposed = true;
  Release();
  if (!leaveOpen && source) {
    std::shared_ptr<engine::Stream> s = std::move(source);
    s->Dispose();
  }
  // With leaveOpen this only drops the reference; the source stays open for its other owners.
  source.reset();
}

void StableBundleReadStream::Flush() {
  std::lock_guard<std::mutex> lock(gate);
  CheckOpen();
}

int64_t StableBundleReadStream::Seek(int64_t offset, engine::SeekOrigin origin) {
  std::lock_guard<std::mutex> lock(gate);
  CheckOpen();
  // Worked out aside, so a failed seek leaves the position alone. With length 100, End and -10
  // give 90; End and 10 give 110, which is accepted and reads as the end.
  int64_t target = 0;
  switch (origin) {
    case engine::SeekOrigin::Begin:
      target = offset;
      break;
    case engine::SeekOrigin::Current:
      if (__builtin_add_overflow(position, offset, &target))
        throw engine::OverflowError("seek position overflows");
      break;
    case engine::SeekOrigin::End:
      if (__builtin_add_overflow(length, offset, &target))
        throw engine::OverflowError("seek position overflows");
      break;
    default:
      throw engine::ArgumentOutOfRangeError("origin");
  }
  if (target < 0) throw engine::IoError(SeekBeforeBeginError);
  position = target;
  return position;
}

void StableBundleReadStream::SetLength(int64_t) {
  std::lock_guard<std::mutex> lock(gate);
  CheckOpen();
  throw engine::NotSupportedError("a protected bundle stream is read-only");
}

void StableBundleReadStream::Write(std::span<const uint8_t>, int64_t, int64_t) {
  std::lock_guard<std::mutex> lock(gate);
  CheckOpen();
  throw engine::NotSupportedError("a protected bundle stream is read-only");
}

// The caller holds the gate and passes an index whose chunk starts before length, which keeps m
// above zero.
void StableBundleReadStream::LoadChunk(int64_t index) {
  // The buffer is about to be overwritten; if a step below raises, the old index must not vouch
  // for its contents.
  cachedChunk = -1;
  if (!chunk) chunk = std::make_unique_for_overwrite<uint8_t[]>(Codec::ChunkSize);
  int64_t plain_start = 0;
  int64_t file_offset = 0;
  // Index 2 gives plain_start 131072 and file_offset 2 * 65568 + 128 = 131264, as each earlier
  // chunk also carries its tag.
  if (__builtin_mul_overflow(index, int64_t{Codec::ChunkSize}, &plain_start) ||
      __builtin_mul_overflow(index, int64_t{Codec::ChunkSize + Codec::TagSize}, &file_offset) ||
      __builtin_add_overflow(file_offset, int64_t{Codec::HeaderSize}, &file_offset))
    throw engine::OverflowError("chunk offset overflows");
  // The last chunk may be short: for L = 70000, chunk 1 holds 70000 - 65536 = 4464 bytes.
  const int m = static_cast<int>(std::min<int64_t>(Codec::ChunkSize, length - plain_start));
  const std::span<uint8_t> buffer(chunk.get(), Codec::ChunkSize);
  source->SetPosition(file_offset);
  Codec::ReadExactly(*source, buffer, 0, m);
  // The tag directly follows the ciphertext, so no second seek is needed.
  Codec::ReadExactly(*source, tag, 0, Codec::TagSize);
  const Codec::Tag expected = authenticator->Compute(index, buffer, 0, m);
  // The tag is over ciphertext, so it must be checked before Xor decrypts in place. It includes
  // the index, so a chunk moved elsewhere in the file fails.
  if (!Codec::Equal(expected, tag)) throw engine::CryptographicError(Codec::ChunkTagError);
  // plain_start is a multiple of 65536 and so meets Xor's 16-byte alignment rule.
  cipher->Xor(buffer, 0, m, plain_start);
  cachedChunk = index;
  cachedCount = m;
}

size_t StableBundleReadStream::Read(uint8_t* buffer, size_t count) {
  if (buffer == nullptr && count > 0) throw engine::ArgumentNullError("buffer");
  std::lock_guard<std::mutex> lock(gate);
  CheckOpen();
  size_t copied = 0;
  // Crosses chunk borders: with L = 70000, position 65530 and count 10, it copies 6 bytes from
  // chunk 0 and 4 from chunk 1. The position advances with each piece, so if a later chunk raises,
  // it stands at that chunk's start.
  while (count > 0 && position < length) {
    const int64_t i = position / Codec::ChunkSize;
    if (i != cachedChunk) LoadChunk(i);
    const int64_t w = position % Codec::ChunkSize;
    const size_t n = std::min<size_t>(count, static_cast<size_t>(cachedCount - w));
    std::memcpy(buffer + copied, chunk.get() + w, n);
    position += static_cast<int64_t>(n);
    copied += n;
    count -= n;
  }
  return copied;
}

int StableBundleReadStream::ReadByte() {
  std::lock_guard<std::mutex> lock(gate);
  CheckOpen();
  if (position >= length) return -1;
  const int64_t i = position / Codec::ChunkSize;
  if (i != cachedChunk) LoadChunk(i);
  const uint8_t b = chunk[static_cast<size_t>(position % Codec::ChunkSize)];
  ++position;
  // Widened from unsigned, so a byte of 0xFF returns 255 and is not confused with the -1 at the
  // end.
  return b;
}
