/*
 * Probes the first bytes of a source stream and hands back a stream that yields plain bundle
 * bytes. Open tries the forms in a fixed order and either returns the source itself or moves it
 * into a wrapper. LegacyBundleReadStream is the wrapper for older files: it shifts positions by a
 * start offset and XORs what it reads. Its public calls take one mutex, apart from the capability
 * queries and the refused writes, and the Locked helpers expect that mutex to be held already.
 */
#include "src/content/bundles/bundle_compatibility.h"

#include <array>
#include <limits>

#include "engine/core/errors.h"
#include "src/content/bundles/stable_bundle_codec.h"
#include "src/content/bundles/stable_bundle_read_stream.h"
#include "src/shell/game_settings.h"

using engine::Stream;

namespace {

// Must exceed PrefixSize, because the prefixed form is recognised from what lies behind it: 64 -
// 32 leaves 32 bytes to inspect.
constexpr int kPrefixRead = 64;

// Disposes the source unless released: Open closes it once on every failure.
struct SourceGuard {
  Stream* s;
  ~SourceGuard() {
    if (s) s->Dispose();
  }
};

}  // namespace

// The range is checked on the wide value before narrowing; a setting of 300 would otherwise be cut
// down to 44, and now counts as no mask.
uint8_t BundleCompatibility::LegacyMask() {
  int64_t v = BuildConfig::GetInt(MaskSetting, 0);
  return v >= 1 && v <= 255 ? static_cast<uint8_t>(v) : 0;
}

std::unique_ptr<Stream> BundleCompatibility::Open(std::unique_ptr<Stream> source,
                                                  std::span<const uint8_t> projectKey) {
  // Holds the raw pointer, so it can still dispose while `source` owns the object. Each successful
  // branch clears it before moving or returning the source.
  SourceGuard guard{source.get()};
  if (!source || !source->CanSeek() || !source->CanRead()) throw engine::ArgumentError(SourceError, "source");
  std::array<uint8_t, kPrefixRead> prefix{};
  int c = 0;
  source->SetPosition(0);
  // A read may return fewer bytes than asked for, so it repeats until 64 bytes are in or the
  // source ends. A shorter file just leaves c below 64.
  while (c < kPrefixRead) {
    size_t n = source->Read(prefix.data() + c, static_cast<size_t>(kPrefixRead - c));
    if (n == 0) break;
    c += static_cast<int>(n);
  }
  // The plain form is returned as it is, so the probe must not leave the position advanced.
  source->SetPosition(0);
  if (StableBundleCodec::IsProtected(prefix, c)) {
    guard.s = nullptr;  // the stream disposes its source when it fails
    return std::make_unique<StableBundleReadStream>(std::shared_ptr<Stream>(std::move(source)), projectKey);
  }
  if (StableBundleCodec::IsPlainBundle(prefix, c, 0)) {
    guard.s = nullptr;
    return source;
  }
  if (StableBundleCodec::IsPlainBundle(prefix, c, PrefixSize)) {
    guard.s = nullptr;  // the view disposes its source when it fails
    return std::make_unique<LegacyBundleReadStream>(std::move(source), PrefixSize, 0);
  }
  // Tried last, on an unmasked copy of the prefix. With mask 0x5A a stored 0x55 is tested as 0x0F;
  // the file's own bytes are unmasked later, as they are read.
  if (uint8_t mask = LegacyMask(); mask != 0) {
    std::array<uint8_t, kPrefixRead> unmasked{};
    for (int i = 0; i < c; ++i) unmasked[static_cast<size_t>(i)] = prefix[static_cast<size_t>(i)] ^ mask;
    if (StableBundleCodec::IsPlainBundle(unmasked, c, 0)) {
      guard.s = nullptr;
      return std::make_unique<LegacyBundleReadStream>(std::move(source), 0, mask);
    }
  }
  throw engine::InvalidDataError(UnknownFormatError);
}

// The condition groups as (protected && !strict): a protected stream gives 0 when not strict,
// while a strict call or another stream type keeps requestedCrc.
uint32_t BundleCompatibility::SelectLoadCrc(const Stream& stream, uint32_t requestedCrc, bool strict) {
  return dynamic_cast<const StableBundleReadStream*>(&stream) && !strict ? 0 : requestedCrc;
}

/* LegacyBundleReadStream */

using Legacy = BundleCompatibility::LegacyBundleReadStream;

Legacy::LegacyBundleReadStream(std::unique_ptr<Stream> source, int64_t start, uint8_t xor_)
    : source(std::move(source)), start(start), xor_(xor_) {
  // The destructor doesn't run when a constructor throws, so this guard disposes the source if a
  // check or the positioning fails. The parameter has been moved from, hence `this->source`.
  SourceGuard guard{this->source.get()};
  if (!this->source) throw engine::ArgumentNullError("source");
  if (start < 0) throw engine::ArgumentOutOfRangeError("start");
  this->source->SetPosition(start);
  guard.s = nullptr;
}

Legacy::~LegacyBundleReadStream() { Dispose(); }

bool Legacy::CanRead() const { return source->CanRead(); }
bool Legacy::CanSeek() const { return source->CanSeek(); }

// A source shorter than `start` counts as empty: with start 32, 100 stored bytes give 68 and 20
// give 0.
int64_t Legacy::LengthLocked() {
  const int64_t n = source->Length();
  return n < start ? 0 : n - start;
}

int64_t Legacy::Length() {
  std::lock_guard lock(gate);
  return LengthLocked();
}

int64_t Legacy::PositionLocked() { return source->Position() - start; }

int64_t Legacy::Position() {
  std::lock_guard lock(gate);
  return PositionLocked();
}

void Legacy::SetPositionLocked(int64_t value) {
  if (value < 0) throw engine::ArgumentOutOfRangeError("value");
  // Compares before adding, so value + start cannot overflow. A position past the end is not
  // refused here.
  if (value > std::numeric_limits<int64_t>::max() - start)
    throw engine::OverflowError("stream position overflows");
  source->SetPosition(value + start);
}

void Legacy::SetPosition(int64_t value) {
  std::lock_guard lock(gate);
  SetPositionLocked(value);
}

// Holds the mutex for the whole computation and uses the Locked helpers, since std::mutex cannot
// be locked twice by one thread. With start 32 and length 68, Seek(-8, End) sets the source to 92
// and returns 60.
int64_t Legacy::Seek(int64_t offset, engine::SeekOrigin origin) {
  std::lock_guard lock(gate);
  int64_t base = 0;
  switch (origin) {
    case engine::SeekOrigin::Begin:
      base = 0;
      break;
    case engine::SeekOrigin::Current:
      base = PositionLocked();
      break;
    case engine::SeekOrigin::End:
      base = LengthLocked();
      break;
    default:
      throw engine::ArgumentOutOfRangeError("origin");
  }
  int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target)) throw engine::OverflowError("stream position overflows");
  SetPositionLocked(target);
  return PositionLocked();
}

void Legacy::SetLength(int64_t) { throw engine::NotSupportedError("the bundle stream is read-only"); }

void Legacy::Write(std::span<const uint8_t>, int64_t, int64_t) {
  throw engine::NotSupportedError("the bundle stream is read-only");
}

size_t Legacy::Read(uint8_t* buffer, size_t count) {
  if (count == 0) return 0;
  if (!buffer) throw engine::ArgumentNullError("buffer");
  std::lock_guard lock(gate);
  size_t n = source->Read(buffer, count);
  // Must come before the XOR loop, which would otherwise run past the caller's buffer.
  if (n > count) throw engine::IoError("the source read past the buffer");
  if (xor_ != 0)
    for (size_t i = 0; i < n; ++i) buffer[i] ^= xor_;
  return n;
}

int Legacy::ReadByte() {
  std::lock_guard lock(gate);
  int b = source->ReadByte();
  // The end marker is kept out of the XOR, which would turn -1 into another negative number.
  return b < 0 ? -1 : (b ^ xor_);
}

// The pointer is kept, so later calls reach the disposed source and not a null one.
void Legacy::Dispose() {
  std::lock_guard lock(gate);
  if (source) source->Dispose();
}
