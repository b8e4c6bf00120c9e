/*
 * Checks the protected bundle format from both ends: plain bundles are encoded, read back through
 * StableBundleReadStream, and compared with the output of an independent writer and a pinned file.
 * Deterministic keys and plain bytes make the encoded files repeatable, so tests can edit them at
 * fixed offsets. The error text that follows an edit tells which check refused the file. Ownership
 * is tested by counting disposals of the source, and heap use by two globals switched on around
 * the measured loop. Helpers that touch the disk need a running test, because the temp directory
 * is named after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "engine/assets/bundle.h"
#include "engine/assets/stream.h"
#include "engine/core/crypto.h"
#include "engine/core/errors.h"
#include "src/content/bundles/stable_bundle_codec.h"
#include "src/content/bundles/stable_bundle_read_stream.h"

// Heap allocations of this binary while g_counting is set (counting_new.cpp).
extern std::atomic<bool> g_counting;
extern std::atomic<long> g_allocations;

namespace {

using Bytes = std::vector<uint8_t>;
using Codec = StableBundleCodec;

// Bytes count up from first, so Key(1) differs from Key() at every index. Sizes other than 32
// exist to provoke the key size error.
Bytes Key(uint8_t first = 0, size_t size = 32) {
  Bytes k(size);
  for (size_t i = 0; i < size; ++i) k[i] = static_cast<uint8_t>(first + i);
  return k;
}

// A plain bundle as far as the writer cares: the engine's first signature
// ("RESPACK" and a zero byte), then a pattern that differs from chunk to chunk.
Bytes Plain(size_t size, uint8_t seed = 3) {
  Bytes p(size);
  const std::string_view sig = engine::kPlainBundleSignatures[0];
  // The pattern repeats every 251 bytes, which does not divide 65536, so equal offsets in
  // neighbouring chunks hold different values: with seed 3, index 8 gives 59 and index 65544 gives
  // 234. Swapped or misplaced chunks therefore cannot compare equal. Another seed changes the
  // bytes after the signature.
  for (size_t i = 0; i < size; ++i)
    p[i] = i < sig.size() ? static_cast<uint8_t>(sig[i]) : static_cast<uint8_t>((i * 7 + seed) % 251);
  return p;
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The stream shares ownership of a fresh copy of the bytes, so the argument may be a temporary.
std::shared_ptr<engine::Stream> Mem(const Bytes& b) {
  return std::make_shared<engine::MemoryStream>(std::make_shared<const std::string>(Str(b)));
}

// A memory stream that counts how often it is disposed.
class CountingStream : public engine::MemoryStream {
 public:
  CountingStream(const Bytes& b, int* disposals)
      : engine::MemoryStream(std::make_shared<const std::string>(Str(b))), disposals_(disposals) {}
  // Counts without calling the base, so the bytes stay readable and a repeated disposal shows up
  // as 2.
  void Dispose() override { ++*disposals_; }

 private:
  // Not owned: the counter has to outlive the stream.
  int* disposals_;
};

// Stops at a read of 0 bytes, not at a short one, so partial reads do not cut the result.
Bytes ReadAll(engine::Stream& s) {
  Bytes out;
  uint8_t buf[32768];
  while (size_t n = s.Read(buf, sizeof buf)) out.insert(out.end(), buf, buf + n);
  return out;
}

// A file that cannot be opened yields an empty vector, so the failure appears in the caller's
// comparison.
Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The temporary ofstream closes at the end of the statement, so the data is on disk before another
// process or stream opens the path.
void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The process id and test name keep concurrent runs and different tests apart. Calls within one
// test return the same directory, so a later PeerEncode overwrites the files of an earlier one.
std::string TempDir() {
  auto dir = std::filesystem::temp_directory_path() /
             ("bundles_test_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  return dir.string();
}

// The independent writer in tests/peers (the openssl command line).
Bytes PeerEncode(const Bytes& plain, const Bytes& key, const std::string& name) {
  const std::string dir = TempDir();
  WriteFile(dir + "/plain", plain);
  // The quotes around name keep an empty name as an argument of its own and stop the shell from
  // interpreting backslashes.
  const std::string cmd = std::string(CLIENT_PYTHON) + " " + CLIENT_SOURCE_DIR +
                          "/tests/peers/protected_bundle_writer.py " + dir + "/plain " + Codec::Hex(key) +
                          " '" + name + "' " + dir + "/out";
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failure the
  // result is whatever the out file holds, if it exists.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return FileBytes(dir + "/out");
}

// The text of the error f raises, which must be of type E.
template <class E>
std::string ErrorOf(const std::function<void()>& f) {
  // The handler for E comes first. Another exception type gets a prefix, so a comparison with the
  // expected text fails and still shows what was raised.
  try {
    f();
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("wrong type: ") + e.what();
  }
  return "no error";
}

// The text of whatever error f raises.
std::string What(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(StableBundleCodec, AgreesWithTheOpensslWriterAndTheGoldenFile) {
  // Two chunks, the second of 100 bytes, so the golden file covers both a full and a short chunk.
  const Bytes plain = Plain(65536 + 100);
  const Bytes key = Key();
  const Bytes golden =
      FileBytes(std::string(CLIENT_SOURCE_DIR) + "/tests/content/bundles/golden/golden.kqztab");
  // Pinned once: the labels and layout may never change.
  EXPECT_EQ(engine::crypto::HexEncode(engine::crypto::Sha256(Str(golden))),
            "0545463258ea1e0d6c87af5df3ae266ab3fd71dc058c8b31a17d69508d813d1e");
  // The encoder gets a backslash and the peer a forward slash, yet both must give the golden
  // bytes: the separator is normalised before the name affects the output.
  const Bytes encoded = Codec::Encode(plain, key, "Bundles\\golden.bundle");
  EXPECT_TRUE(encoded == golden);
  EXPECT_TRUE(PeerEncode(plain, key, "Bundles/golden.bundle") == golden);

  StableBundleReadStream s(Mem(golden), key);
  EXPECT_EQ(s.Length(), static_cast<int64_t>(plain.size()));
  EXPECT_TRUE(ReadAll(s) == plain);

  // The header alone is a valid empty bundle; only the peer can write one.
  const Bytes empty = PeerEncode({}, key, "");
  ASSERT_EQ(empty.size(), 128u);
  StableBundleReadStream e(Mem(empty), key);
  EXPECT_EQ(e.Length(), 0);
  EXPECT_EQ(e.ReadByte(), -1);
}

TEST(StableBundleCodec, LayoutNamesAndRefusals) {
  const Bytes key = Key();
  struct Row {
    size_t plain;
    size_t file;
  };
  // File size is 128 header bytes, the plain bytes, and a 32-byte tag per chunk of up to 65536.
  // Exactly 65536 bytes need one tag and no empty second chunk; one byte more starts chunk 1, so
  // the tags take 64 bytes.
  for (Row r : {Row{8, 128 + 8 + 32}, Row{65536, 128 + 65536 + 32}, Row{65537, 128 + 65537 + 64}}) {
    const Bytes plain = Plain(r.plain);
    const Bytes f = Codec::Encode(plain, key, "a");
    EXPECT_EQ(f.size(), r.file) << r.plain;
    EXPECT_TRUE(PeerEncode(plain, key, "a") == f) << r.plain;
    StableBundleReadStream s(Mem(f), key);
    EXPECT_TRUE(ReadAll(s) == plain) << r.plain;
  }

  const Bytes plain = Plain(1000);
  const Bytes a = Codec::Encode(plain, key, "x/y.bundle");
  EXPECT_TRUE(Codec::Encode(plain, key, "x/y.bundle") == a);
  EXPECT_TRUE(Codec::Encode(plain, key, "x\\y.bundle") == a);
  const Bytes b = Codec::Encode(plain, key, "x/z.bundle");
  // Bytes 40 to 55 are the nonce. Changing the name alone must change it, and with it the
  // encrypted bytes from 128 on, although key and plain data are the same.
  EXPECT_FALSE(std::equal(a.begin() + 40, a.begin() + 56, b.begin() + 40));
  EXPECT_FALSE(std::equal(a.begin() + 128, a.begin() + 228, b.begin() + 128));

  // Encoding twice is refused: a protected file does not start with a plain bundle signature.
  EXPECT_EQ(ErrorOf<engine::InvalidDataError>([&] { Codec::Encode(a, key, "x"); }), Codec::EncodeInputError);
  EXPECT_EQ(ErrorOf<engine::InvalidDataError>([&] {
              Codec::Encode(Bytes{1, 2, 3}, key, "x");
            }),
            Codec::EncodeInputError);
  EXPECT_EQ(ErrorOf<engine::CryptographicError>([&] { Codec::Encode(plain, Key(0, 31), "x"); }),
            Codec::KeySizeError);
  EXPECT_EQ(ErrorOf<engine::CryptographicError>([&] { Codec::Encode(plain, Key(0, 33), "x"); }),
            Codec::KeySizeError);

  Bytes buf(64);
  Codec::CounterCipher c(key);
  EXPECT_EQ(ErrorOf<engine::ArgumentError>([&] { c.Xor(buf, 0, 16, 8); }), Codec::CounterAlignError);
  // Offset 60 plus 8 bytes ends at 68, past the 64-byte buffer. Only the first word of the message
  // is compared.
  EXPECT_EQ(ErrorOf<engine::ArgumentOutOfRangeError>([&] { c.Xor(buf, 60, 8, 0); }).substr(0, 8), "argument");
  // Each engine signature, whole, at its offset; one byte short is not one.
  for (std::string_view sig : engine::kPlainBundleSignatures) {
    // The filler puts the signature at offset 32 and the array ends with it, so a count of n - 1
    // cuts off its last byte.
    const std::string text = std::string(32, 'x') + std::string(sig);
    const Bytes d(text.begin(), text.end());
    const int n = static_cast<int>(d.size());
    EXPECT_TRUE(Codec::IsPlainBundle(d, n, 32)) << sig;
    EXPECT_FALSE(Codec::IsPlainBundle(d, n - 1, 32)) << sig;
    EXPECT_FALSE(Codec::IsPlainBundle(d, n, 0)) << sig;
    EXPECT_FALSE(Codec::IsPlainBundle(d, n, -1)) << sig;
    // The stated count may exceed the array. This must answer false rather than read beyond the
    // real end.
    EXPECT_FALSE(Codec::IsPlainBundle(d, n + 100, 33)) << sig;
  }
  EXPECT_TRUE(Codec::IsProtected(a, 8));
  EXPECT_FALSE(Codec::IsProtected(a, 7));
  EXPECT_EQ(Codec::Hex(Bytes{0x00, 0xab, 0x7f}), "00ab7f");
  // RFC 4231, case 2, as a whole array and as a range of a larger one.
  const std::string jefe = "Jefe", msg = "xwhat do ya want for nothing?";
  const Bytes k(jefe.begin(), jefe.end()), m(msg.begin(), msg.end());
  const std::string rfc = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
  // A count of -1 means from the offset to the end. The leading x in msg is skipped by offset 1,
  // which proves that the offset is honoured.
  EXPECT_EQ(Codec::Hex(Codec::Mac(k, m, 1, -1)), rfc);
  EXPECT_EQ(Codec::Hex(Codec::Mac(k, m, 1, static_cast<int>(m.size()) - 1)), rfc);
  // m has 29 bytes, and the three ranges end at 1 + 29 = 30, 25 + 6 = 31 and 23 + 8 = 31, so all
  // are out of bounds.
  EXPECT_THROW(Codec::Mac(k, m, 1, static_cast<int>(m.size())), engine::ArgumentOutOfRangeError);
  EXPECT_THROW(Codec::Slice(m, 25, 6), engine::ArgumentOutOfRangeError);
  EXPECT_THROW(Codec::Read64(m, 23), engine::ArgumentOutOfRangeError);
  Bytes w(9);
  Codec::Write64(w, 1, 0x0102030405060708ull);
  // The lowest byte is stored first: integers in the format are little-endian.
  EXPECT_EQ(w[1], 0x08);
  EXPECT_EQ(Codec::Read64(w, 1), 0x0102030405060708ull);

  // No label is a prefix of another, so no derivation can collide with one.
  const std::string_view labels[] = {Codec::NonceLabel, Codec::ContentLabel, Codec::HeaderLabel,
                                     Codec::EncryptionLabel, Codec::AuthenticationLabel};
  for (auto x : labels)
    for (auto y : labels)
      if (x != y) {
        EXPECT_FALSE(y.starts_with(x)) << x << " " << y;
      }
}

TEST(StableBundleReadStream, PositionsSeeksAndArguments) {
  const Bytes key = Key();
  const Bytes plain = Plain(3 * 65536 + 5);
  StableBundleReadStream s(Mem(Codec::Encode(plain, key, "p")), key);

  // A read across the chunk boundary: 36 bytes of chunk 0, 64 of chunk 1.
  Bytes buf(100);
  s.SetPosition(65500);
  EXPECT_EQ(s.Read(buf, 0, 100), 100u);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), plain.begin() + 65500));
  EXPECT_EQ(s.Position(), 65600);
  // Back into chunk 0 loads it again.
  EXPECT_EQ(s.Seek(-65600 + 7, engine::SeekOrigin::Current), 7);
  EXPECT_EQ(s.ReadByte(), plain[7]);

  EXPECT_EQ(ErrorOf<engine::IoError>([&] { s.Seek(-1, engine::SeekOrigin::Begin); }),
            StableBundleReadStream::SeekBeforeBeginError);
  // Seeking past the end is allowed. Reads there report the end, with 0 or -1, instead of raising
  // an error.
  EXPECT_EQ(s.Seek(10, engine::SeekOrigin::End), static_cast<int64_t>(plain.size()) + 10);
  EXPECT_EQ(s.Read(buf, 0, 100), 0u);
  EXPECT_EQ(s.ReadByte(), -1);
  EXPECT_EQ(s.Seek(-1, engine::SeekOrigin::End), static_cast<int64_t>(plain.size()) - 1);
  EXPECT_EQ(s.ReadByte(), plain.back());
  EXPECT_THROW(s.Seek(std::numeric_limits<int64_t>::max(), engine::SeekOrigin::End), engine::OverflowError);
  // The largest position is legal, but one step further overflows. The read that follows must
  // return 0 without overflowing while it works out how much is left.
  s.SetPosition(std::numeric_limits<int64_t>::max());
  EXPECT_THROW(s.Seek(1, engine::SeekOrigin::Current), engine::OverflowError);
  EXPECT_EQ(s.Read(buf, 0, 100), 0u);

  // Returns the name of the argument that was blamed, which pins down which check fires when
  // several could.
  auto param = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const engine::ArgumentError& e) {
      return e.param_name();
    }
    return std::string("no error");
  };
  EXPECT_EQ(param([&] { s.SetPosition(-1); }), "value");
  EXPECT_EQ(param([&] { s.Seek(0, static_cast<engine::SeekOrigin>(7)); }), "origin");
  EXPECT_EQ(param([&] { s.Read(std::span<uint8_t>(), 0, 1); }), "buffer");
  EXPECT_EQ(param([&] { s.Read(buf, -1, 1); }), "offset");
  EXPECT_EQ(param([&] { s.Read(buf, 0, -1); }), "count");
  // The buffer has 100 bytes. 50 + 51 exceeds it through the count, while 101 is a bad offset even
  // with nothing to read.
  EXPECT_EQ(param([&] { s.Read(buf, 50, 51); }), "count");
  EXPECT_EQ(param([&] { s.Read(buf, 101, 0); }), "offset");
  EXPECT_THROW(s.SetLength(1), engine::NotSupportedError);
  EXPECT_THROW(s.Write(buf, 0, 1), engine::NotSupportedError);
  EXPECT_FALSE(s.CanWrite());
  // Must not throw, although the stream cannot write.
  s.Flush();
}

TEST(StableBundleReadStream, DisposeAndSourceOwnership) {
  const Bytes key = Key();
  const Bytes file = Codec::Encode(Plain(70000), key, "d");
  int disposals = 0;
  {
    StableBundleReadStream s(std::make_shared<CountingStream>(file, &disposals), key);
    EXPECT_EQ(s.ReadByte(), 'R');
    s.Dispose();
    // Repeating Dispose must do nothing; the count below stays at 1.
    s.Dispose();
    EXPECT_EQ(disposals, 1);
    EXPECT_FALSE(s.CanRead());
    EXPECT_FALSE(s.CanSeek());
    EXPECT_FALSE(s.CanWrite());
    Bytes buf(4);
    const std::function<void()> members[] = {
        [&] { s.Length(); },        [&] { s.Position(); },
        [&] { s.SetPosition(0); },  [&] { s.Seek(0, engine::SeekOrigin::Begin); },
        [&] { s.Read(buf, 0, 4); }, [&] { s.ReadByte(); },
        [&] { s.Flush(); },         [&] { s.SetLength(0); },
        [&] { s.Write(buf, 0, 1); }};
    for (const auto& m : members) {
      try {
        m();
        // Reached when a member returned normally, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no error after Dispose";
      } catch (const engine::ObjectDisposedError& e) {
        EXPECT_EQ(e.object_name(), "StableBundleReadStream");
      }
    }
  }
  // The destructor has run by now and must not dispose the source a second time.
  EXPECT_EQ(disposals, 1);

  // Destroyed without Dispose: the source is still disposed once.
  disposals = 0;
  { StableBundleReadStream s(std::make_shared<CountingStream>(file, &disposals), key); }
  EXPECT_EQ(disposals, 1);

  // leaveOpen: the caller keeps the source usable.
  disposals = 0;
  auto kept = std::make_shared<CountingStream>(file, &disposals);
  { StableBundleReadStream s(kept, key, true); }
  EXPECT_EQ(disposals, 0);
  EXPECT_EQ(kept->Length(), static_cast<int64_t>(file.size()));

  // A failed open disposes the source once, unless told to leave it open.
  disposals = 0;
  // Key(1) does not match the file, so the constructor throws and the caller never gets an object
  // to dispose. The failed open itself has to release the source.
  EXPECT_THROW(StableBundleReadStream(std::make_shared<CountingStream>(file, &disposals), Key(1)),
               engine::CryptographicError);
  EXPECT_EQ(disposals, 1);
  disposals = 0;
  EXPECT_THROW(StableBundleReadStream(std::make_shared<CountingStream>(file, &disposals), Key(1), true),
               engine::CryptographicError);
  EXPECT_EQ(disposals, 0);
  EXPECT_EQ(ErrorOf<engine::ArgumentError>([&] { StableBundleReadStream(nullptr, key); }),
            Codec::SourceError);
}

namespace {

// Rewrites the header's length and signs the header again, as a writer
// holding the key could.
Bytes WithSignedLength(Bytes f, const Bytes& key, int64_t length) {
  // The length goes in before signing, because the tag covers it. A valid tag lets a bad length
  // reach the checks behind it: at int64 max - 64 the 128 header bytes alone overflow the sum, and
  // 3 * 65536 + 1 calls for a fourth chunk, 33 bytes more than the file has.
  Codec::Write64(f, Codec::LengthOffset, static_cast<uint64_t>(length));
  const Codec::Tag hk = Codec::Derive(key, Codec::HeaderLabel);
  // Covers everything in front of the tag, under a key derived for headers.
  const Codec::Tag t = Codec::Mac(hk, f, 0, Codec::HeaderTagOffset);
  std::copy(t.begin(), t.end(), f.begin() + Codec::HeaderTagOffset);
  return f;
}

// Takes a copy, so the shared file stays intact, and inverts a single bit.
Bytes Flip(Bytes f, size_t at) {
  f[at] ^= 0x10;
  return f;
}

}  // namespace

TEST(StableBundleReadStream, TamperMatrix) {
  const Bytes key = Key();
  const Bytes plain = Plain(3 * 65536);
  const Bytes file = Codec::Encode(plain, key, "t");
  // Same key, but other content and another name, so its chunks are valid in their own bundle.
  const Bytes other = Codec::Encode(Plain(3 * 65536, 9), key, "other");
  // Chunk starts: a full chunk takes 65536 data bytes plus a 32-byte tag, 65568 in all, so c1 is
  // 65696 and c2 is 131264.
  const size_t c0 = 128, c1 = 128 + 65568, c2 = 128 + 2 * 65568;
  auto swapped = [&] {
    Bytes f = file;
    // Moves data and tag together. Each pair still belongs together and just the position is
    // wrong, so the tag must depend on the chunk's place.
    std::swap_ranges(f.begin() + c0, f.begin() + c1, f.begin() + c1);
    return f;
  }();
  auto foreign = [&] {
    Bytes f = file;
    // The chunk keeps its index and its key, so a tag bound to those alone would accept it.
    std::copy(other.begin() + c1, other.begin() + c2, f.begin() + c1);
    return f;
  }();
  auto appended = file;
  appended.push_back(0);

  struct Row {
    const char* what;
    Bytes file;
    Bytes key;
    std::string text;
    std::vector<int> bad_chunks;  // none: the open fails
  };
  // The texts also fix the order of the checks. Magic, version, chunk size and key id all lie
  // under the header tag, yet report their own errors, so they are compared first. A flipped
  // length reports the tag, so the length is judged after it.
  const Row rows[] = {
      {"magic", Flip(file, 3), key, Codec::VersionError, {}},
      {"version", Flip(file, 8), key, Codec::VersionError, {}},
      {"chunk size", Flip(file, 14), key, Codec::VersionError, {}},
      {"length", Flip(file, 17), key, Codec::HeaderTagError, {}},
      {"key id", Flip(file, 30), key, Codec::KeyMismatchError, {}},
      {"nonce", Flip(file, 41), key, Codec::HeaderTagError, {}},
      {"content tag", Flip(file, 60), key, Codec::HeaderTagError, {}},
      {"reserved", Flip(file, 90), key, Codec::HeaderTagError, {}},
      {"header tag", Flip(file, 127), key, Codec::HeaderTagError, {}},
      {"under 128 bytes", Bytes(file.begin(), file.begin() + 100), key, Codec::TruncatedError, {}},
      {"cut at a chunk boundary",
       Bytes(file.begin(), file.begin() + c2),
       key,
       Codec::LengthMismatchError,
       {}},
      {"cut mid-chunk", Bytes(file.begin(), file.begin() + c2 + 100), key, Codec::LengthMismatchError, {}},
      {"appended byte", appended, key, Codec::LengthMismatchError, {}},
      {"wrong key", file, Key(1), Codec::KeyMismatchError, {}},
      {"31-byte key", file, Key(0, 31), Codec::KeySizeError, {}},
      {"33-byte key", file, Key(0, 33), Codec::KeySizeError, {}},
      {"signed negative length", WithSignedLength(file, key, -1), key, Codec::LengthInvalidError, {}},
      {"signed overflowing length",
       WithSignedLength(file, key, std::numeric_limits<int64_t>::max() - 64),
       key,
       "protected bundle length overflows",
       {}},
      {"signed larger length",
       WithSignedLength(file, key, 3 * 65536 + 1),
       key,
       Codec::LengthMismatchError,
       {}},
      {"chunk 1 byte", Flip(file, c1 + 500), key, Codec::ChunkTagError, {1}},
      {"chunk 0 tag", Flip(file, c1 - 1), key, Codec::ChunkTagError, {0}},
      {"last chunk byte", Flip(file, c2), key, Codec::ChunkTagError, {2}},
      {"chunks 0 and 1 swapped", swapped, key, Codec::ChunkTagError, {0, 1}},
      {"chunk 1 from another bundle", foreign, key, Codec::ChunkTagError, {1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.bad_chunks.empty()) {
      EXPECT_EQ(What([&] { StableBundleReadStream(Mem(r.file), r.key); }), r.text);
      continue;
    }
    // The open must succeed here: header and file size are intact, and chunk damage is found when
    // that chunk is read.
    StableBundleReadStream s(Mem(r.file), r.key);
    for (int i = 0; i < 3; ++i) {
      Bytes buf(65536);
      auto read = [&] {
        // Seeks every time, so calling read again asks for the same chunk.
        s.SetPosition(int64_t{i} * 65536);
        s.Read(buf, 0, 65536);
      };
      if (std::find(r.bad_chunks.begin(), r.bad_chunks.end(), i) != r.bad_chunks.end()) {
        // Not cached on failure: every read checks it again.
        EXPECT_EQ(ErrorOf<engine::CryptographicError>(read), r.text);
        EXPECT_EQ(ErrorOf<engine::CryptographicError>(read), r.text);
        // There is no seek before this call. It relies on the failed Read leaving the position in
        // the bad chunk; otherwise it would reach the next chunk or the end.
        EXPECT_EQ(ErrorOf<engine::CryptographicError>([&] { s.ReadByte(); }), r.text);
      } else {
        // The same stream still serves intact chunks after a damaged one has failed.
        read();
        EXPECT_TRUE(std::equal(buf.begin(), buf.end(), plain.begin() + int64_t{i} * 65536)) << i;
      }
    }
  }
  // Truncation that the length check cannot see: the source shrinks later.
  EXPECT_EQ(ErrorOf<engine::EndOfStreamError>([&] {
              Bytes buf(128);
              Codec::ReadExactly(*Mem(Bytes(100)), buf, 0, 128);
            }),
            Codec::TruncatedError);
}

TEST(StableBundleReadStream, SequentialReadAllocatesNothingAfterTheFirstChunk) {
  const Bytes key = Key();
  const std::string dir = TempDir();
  WriteFile(dir + "/b", Codec::Encode(Plain(5 * 65536 + 17), key, "alloc"));
  StableBundleReadStream s(std::make_shared<engine::FileStream>(dir + "/b"), key);
  uint8_t buf[32768];
  // Loads chunk 0 before counting starts, so buffers set up on first use are not counted. The loop
  // then takes the other half of chunk 0 and crosses into five more chunks.
  ASSERT_EQ(s.Read(buf, sizeof buf), sizeof buf);
  g_allocations = 0;
  g_counting = true;
  size_t total = sizeof buf;
  while (size_t n = s.Read(buf, sizeof buf)) total += n;
  // Switched off before the checks, because the counter covers the whole binary and the test
  // framework may allocate.
  g_counting = false;
  EXPECT_EQ(total, 5u * 65536 + 17);
  EXPECT_EQ(g_allocations.load(), 0);
}
