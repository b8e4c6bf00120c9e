// Crypto against vectors made by openssl dgst / openssl enc and Python's
// hashlib, hmac and base64 (data/crypto_vectors.json, from make_crypto_vectors.py).
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/vectors.h"

#include "engine/core/crypto.h"

namespace {

namespace c = engine::crypto;
using json = nlohmann::json;

const json& Vectors() { return test_support::Vectors("tests/engine/core/data/crypto_vectors.json"); }
using test_support::FromHex;

TEST(Crypto, DigestsMatchOpenssl) {
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(Vectors()["digests"].empty());
  for (const auto& v : Vectors()["digests"]) {
    std::string data = FromHex(v["data_hex"]);
    SCOPED_TRACE(v["data_hex"].get<std::string>().substr(0, 16));
    EXPECT_EQ(c::HexEncode(c::Sha256(data)), v["sha256"]);
    EXPECT_EQ(c::HexEncode(c::Md5(data)), v["md5"]);
    EXPECT_EQ(c::HexEncode(c::Sha1(data)), v["sha1"]);
    // Fed in uneven pieces, twice over the same object.
    c::Digest d(c::DigestType::Sha256);
    // The second round shows that Final leaves the object ready for a new message. Pieces of 7
    // bytes do not line up with the 64-byte blocks of SHA-256, so longer data has to be buffered
    // across Update calls.
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < data.size(); i += 7) d.Update(std::string_view(data).substr(i, 7));
      EXPECT_EQ(c::HexEncode(d.Final()), v["sha256"]);
    }
  }
}

TEST(Crypto, HmacMatchesPython) {
  for (const auto& v : Vectors()["hmac"]) {
    std::string key = FromHex(v["key_hex"]);
    EXPECT_EQ(c::HexEncode(c::HmacSha256(key, FromHex(v["data_hex"]))), v["mac"]) << v["key_hex"];
  }
  // The empty key after a non-empty one is really empty, not the previous key.
  const auto& first = Vectors()["hmac"][0];
  ASSERT_EQ(first["key_hex"], "");
  // The result is dropped on purpose; the call is here only so that a non-empty key was the last
  // one used.
  c::HmacSha256("key", "x");
  EXPECT_EQ(c::HexEncode(c::HmacSha256("", "")), first["mac"]);
}

TEST(Crypto, AesCtrMatchesOpensslAtEveryOffset) {
  for (const auto& v : Vectors()["aes_ctr"]) {
    std::string key = FromHex(v["key_hex"]), iv = FromHex(v["iv_hex"]);
    std::string data = FromHex(v["data_hex"]), expected = FromHex(v["cipher_hex"]);
    SCOPED_TRACE(v["iv_hex"].get<std::string>());
    EXPECT_EQ(c::Aes256Ctr(key, iv, data), expected);
    // Decryption is the same operation.
    EXPECT_EQ(c::Aes256Ctr(key, iv, expected), data);
    // The offsets sit on and around the edges of the 16-byte AES blocks: 15 is the last byte of
    // the first block, 16 the first byte of the next, and 199 is byte 7 of block 12. Each data
    // vector needs at least 199 bytes, or substr throws.
    for (size_t off : {1, 15, 16, 17, 47, 48, 199}) {
      SCOPED_TRACE(off);
      EXPECT_EQ(c::Aes256Ctr(key, iv, data.substr(off), off), expected.substr(off));
      c::AesCtr s(key, iv, off);
      EXPECT_EQ(s.Apply(data.substr(off)), expected.substr(off));
    }
    // Streaming in uneven pieces, then seeking back into the middle, in place.
    c::AesCtr s(key, iv);
    std::string out;
    // 13 does not divide 16, so pieces end inside a block and the unused key stream has to carry
    // over to the next call.
    for (size_t i = 0; i < data.size(); i += 13) out += s.Apply(data.substr(i, 13));
    EXPECT_EQ(out, expected);
    EXPECT_EQ(s.Offset(), data.size());
    // 33 = 2 * 16 + 1, so the seek lands inside a block and must skip one byte of its key stream.
    // Input and output are then the same buffer.
    s.Seek(33);
    std::string buf = data.substr(33, 40);
    s.Apply(buf.data(), buf.data(), buf.size());
    EXPECT_EQ(buf, expected.substr(33, 40));
  }
  // Key and IV are each one byte short of the required 32 and 16, and both the class and the
  // one-shot function must refuse them.
  EXPECT_THROW(c::AesCtr(std::string(31, 'k'), std::string(16, 'i')), std::invalid_argument);
  EXPECT_THROW(c::Aes256Ctr(std::string(32, 'k'), std::string(15, 'i'), "x"), std::invalid_argument);
}

TEST(Crypto, Base64MatchesPythonAndIsStrict) {
  for (const auto& v : Vectors()["base64"]) {
    std::string bytes = FromHex(v["bytes_hex"]), text = v["base64"], out;
    EXPECT_EQ(c::Base64Encode(bytes), text);
    ASSERT_EQ(c::Base64Decode(text, &out), c::Base64Result::kOk) << text;
    EXPECT_EQ(out, bytes);
  }
  using R = c::Base64Result;
  // White space is skipped wherever it stands. "Zm9=" is accepted although the two spare bits of
  // its 9 (value 61, binary 111101) are not zero, so being strict covers the alphabet, padding and
  // length but not those bits. Text without its padding, such as the seven characters of
  // "Zm9vYmE", is a bad length.
  const std::pair<std::string, R> cases[] = {
      {"Zm9v\r\nYmFy", R::kOk},
      {" Zm 9v\t", R::kOk},
      {"Zm9=", R::kOk},
      {"Zg==", R::kOk},
      {"Zm9v!", R::kOutsideAlphabet},
      {"Zm-v", R::kOutsideAlphabet},
      {"Zg==Zm9v", R::kDataAfterPadding},
      {"Z===", R::kMisplacedPadding},
      {"=Zm9", R::kMisplacedPadding},
      {"Zg=", R::kIncompletePadding},
      {"Zm9vY", R::kBadLength},
      {"Zm9vYmE", R::kBadLength},
  };
  for (const auto& [text, result] : cases) {
    std::string out;
    EXPECT_EQ(c::Base64Decode(text, &out), result) << text;
  }
  EXPECT_STREQ(c::Base64ResultText(R::kMisplacedPadding), "misplaced padding");
}

TEST(Crypto, SecretsHelpers) {
  EXPECT_TRUE(c::ConstantTimeEquals("", ""));
  EXPECT_TRUE(c::ConstantTimeEquals("abc", "abc"));
  EXPECT_FALSE(c::ConstantTimeEquals("abc", "abd"));
  EXPECT_FALSE(c::ConstantTimeEquals("abc", "ab"));
  std::string secret(100, 's');
  // Shrinking keeps the storage, and most of the old characters stay in it behind the new end. The
  // wipe therefore has to cover the whole capacity, not just the ten characters still in use.
  secret.resize(10);
  const char* p = secret.data();
  c::SecureWipe(secret);
  EXPECT_TRUE(secret.empty());
  for (size_t i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0) << i;  // the storage is kept, zeroed
}

TEST(Crypto, ThreadsHaveTheirOwnContexts) {
  const auto& v = Vectors()["digests"][5];
  std::string data = FromHex(v["data_hex"]);
  std::vector<std::thread> threads;
  // The threads only read the shared vector and data. Mismatches are counted in an atomic and
  // judged after the joins, so one total covers all 4 * 200 rounds.
  std::atomic<int> bad{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        if (c::HexEncode(c::Sha256(data)) != v["sha256"]) ++bad;
        if (c::HmacSha256("k", data).size() != 32) ++bad;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
