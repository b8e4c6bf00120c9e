// Base64 and UTF-8 against vectors made by Python's base64/binascii modules
// and its UTF-8 decoder (data/base64_vectors.json, from make_base64_vectors.py).
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/vectors.h"

#include "src/config/config_utility.h"

namespace {

using json = nlohmann::json;

// The first three tests take their rows from this file. It stores byte strings as hex, so FromHex
// restores them before they are compared.
const json& Vectors() { return test_support::Vectors("tests/config/data/base64_vectors.json"); }
using test_support::FromHex;

TEST(Base64, EncodeMatchesPython) {
  // With a missing or empty section the loop would run zero times and the test would pass
  // unchecked.
  ASSERT_FALSE(Vectors()["encode"].empty());
  for (const auto& c : Vectors()["encode"]) {
    std::string text = FromHex(c["text_hex"]);
    EXPECT_EQ(ConfigUtility::EncodeBase64(text), c["base64"].get<std::string>());
    // Decoding the encoding of well-formed text gives the text back.
    EXPECT_EQ(ConfigUtility::DecodeBase64(ConfigUtility::EncodeBase64(text)), text);
  }
}

TEST(Base64, DecodeMatchesPython) {
  for (const auto& c : Vectors()["decode_ok"]) {
    std::string b64 = c["base64"];
    EXPECT_EQ(ConfigUtility::DecodeBase64Bytes(b64), FromHex(c["bytes_hex"])) << b64;
  }
  int invalid = 0;
  for (const auto& c : Vectors()["decode"]) {
    std::string b64 = c["base64"];
    // A null marks text that Python rejected. The byte decoder and the text decoder must both
    // throw for it.
    if (c["bytes_hex"].is_null()) {
      ++invalid;
      EXPECT_THROW(ConfigUtility::DecodeBase64Bytes(b64), ConfigFormatError) << b64;
      EXPECT_THROW(ConfigUtility::DecodeBase64(b64), ConfigFormatError) << b64;
    } else {
      EXPECT_EQ(ConfigUtility::DecodeBase64Bytes(b64), FromHex(c["bytes_hex"])) << b64;
    }
  }
  EXPECT_GT(invalid, 20);
}

TEST(Base64, Utf8ReplacementMatchesPython) {
  for (const auto& c : Vectors()["utf8"]) {
    std::string bytes = FromHex(c["bytes_hex"]);
    std::string expected = FromHex(c["text_hex"]);
    EXPECT_EQ(ConfigUtility::DecodeUtf8(bytes), expected) << c["bytes_hex"];
    // Replacement yields well-formed text and leaves well-formed text alone, so the bytes are
    // valid exactly when decoding didn't change them.
    EXPECT_EQ(ConfigUtility::IsValidUtf8(bytes), bytes == expected) << c["bytes_hex"];
    // EncodeBase64Bytes takes raw bytes, so ill-formed ones reach DecodeBase64, which has to apply
    // the same replacement.
    EXPECT_EQ(ConfigUtility::DecodeBase64(ConfigUtility::EncodeBase64Bytes(bytes)), expected);
  }
}

TEST(Base64, NullTextIsAnArgumentError) {
  EXPECT_THROW(ConfigUtility::EncodeBase64(std::nullopt), ConfigArgumentError);
  EXPECT_THROW(ConfigUtility::DecodeBase64(std::nullopt), ConfigArgumentError);
  EXPECT_EQ(ConfigUtility::EncodeBase64(""), "");
  EXPECT_EQ(ConfigUtility::DecodeBase64(""), "");
}

TEST(Base64, OtherEncodings) {
  using E = ConfigUtility::Encoding;
  struct Case {
    E encoding;
    std::string text;
    std::string bytes;  // what the text becomes in the encoding
  };
  // Lengths are explicit where the bytes contain zeros, at which a plain literal would end. 中 is
  // U+4E2D, so little-endian gives 2D 4E. The emoji needs the surrogate pair D83D DE00, stored as
  // 3D D8 00 DE, which makes 8 bytes with A's 41 00.
  const Case cases[] = {
      {E::Unicode, "A中\xF0\x9F\x98\x80", std::string("A\0\x2D\x4E\x3D\xD8\x00\xDE", 8)},
      {E::BigEndianUnicode, "A中", std::string("\0A\x4E\x2D", 4)},
      {E::ASCII, "Aé", "A?"},
      {E::Latin1, "Aé中", "A\xE9?"},
  };
  for (const Case& c : cases) {
    std::string b64 = ConfigUtility::EncodeBase64(c.encoding, c.text);
    EXPECT_EQ(ConfigUtility::DecodeBase64Bytes(b64), c.bytes);
  }
  EXPECT_EQ(
      ConfigUtility::DecodeBase64(E::Unicode, ConfigUtility::EncodeBase64(E::Unicode, "A中\xF0\x9F\x98\x80")),
      "A中\xF0\x9F\x98\x80");
  // A lone surrogate and an odd trailing byte become U+FFFD.
  EXPECT_EQ(ConfigUtility::DecodeBase64(
                E::Unicode, ConfigUtility::EncodeBase64Bytes(std::string("\x00\xD8\x41\x00\x42", 5))),
            "\xEF\xBF\xBD"
            "A\xEF\xBF\xBD");
  // ASCII decoding replaces per byte: the two bytes of é give two question marks, whereas encoding
  // é above gives one.
  EXPECT_EQ(ConfigUtility::DecodeBase64(E::ASCII, ConfigUtility::EncodeBase64Bytes("a\xC3\xA9")), "a??");
  EXPECT_EQ(ConfigUtility::DecodeBase64(E::Latin1, ConfigUtility::EncodeBase64Bytes("\xE9")), "é");
}

}  // namespace
