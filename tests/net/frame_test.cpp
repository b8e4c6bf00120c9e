/*
 * Pins the wire format of the game socket and the reader that cuts a byte stream back into frames.
 * A frame is a four-byte big-endian length, a type byte and the content; the length counts the
 * type byte but not itself. Type 1 messages also carry two 16-bit big-endian keys ahead of their
 * payload. The tests encode frames with net_frame, feed them through GameSocketFrameReader in
 * pieces of various sizes, and compare what the callback receives. Further cases cover settings,
 * handshake JSON and float text.
 */
#include <gtest/gtest.h>

#include "src/net/game_socket_frame.h"
#include "src/shell/game_settings.h"

namespace {

using engine::Bytes;

// Feeds the stream in pieces of chunk bytes, the last one possibly shorter, and appends the
// finished frames to out. The return value is just an empty placeholder. A chunk of zero would
// never advance the loop.
Bytes Collect(GameSocketFrameReader& r, const Bytes& stream, size_t chunk,
              std::vector<GameSocketFrame>& out) {
  for (size_t p = 0; p < stream.size(); p += chunk) {
    size_t n = std::min(chunk, stream.size() - p);
    EXPECT_EQ(r.Feed(stream.data() + p, n, [&](GameSocketFrame&& f) { out.push_back(std::move(f)); }),
              GameSocketFrameReader::Result::Ok);
  }
  return {};
}

TEST(GameSocketFrame, FixedFrames) {
  EXPECT_EQ(net_frame::HeartbeatFrame(), (Bytes{0, 0, 0, 1, 3}));
  // Length 5 is the type byte plus two keys of two bytes. Key 258 is 0x0102, sent high byte first
  // as 1, 2. A null payload and an empty one encode alike.
  EXPECT_EQ(net_frame::EncodeMessage(258, 1, nullptr, 0x5A), (Bytes{0, 0, 0, 5, 1, 1, 2, 0, 1}));
  Bytes empty;
  EXPECT_EQ(net_frame::EncodeMessage(258, 1, &empty, 0x5A), (Bytes{0, 0, 0, 5, 1, 1, 2, 0, 1}));
  // 0x0D is 13: one type byte plus the 12 characters of {"md5":null}. An absent md5 is written as
  // null, not left out.
  EXPECT_EQ(net_frame::EncodeHandshakeRequest({}),
            (Bytes{0x00, 0x00, 0x00, 0x0D, 0x02, 0x7B, 0x22, 0x6D, 0x64, 0x35, 0x22, 0x3A, 0x6E, 0x75, 0x6C,
                   0x6C, 0x7D}));
  EXPECT_EQ(net_frame::HandshakeRequestJson({std::string("ab\"c")}), R"({"md5":"ab\"c"})");
}

TEST(GameSocketFrame, KeysKeepTheirLow16Bits) {
  struct Case {
    int in;
    int out;
  };
  // Keys come back unsigned: 65543 loses its upper bits and reads as 7, while -1 reads as 65535,
  // so a negative key does not survive the round trip.
  for (Case c : {Case{65536 + 7, 7}, Case{-1, 65535}, Case{-2, 65534}, Case{65535, 65535}, Case{0, 0}}) {
    Bytes frame = net_frame::EncodeMessage(c.in, c.in, nullptr, 0);
    GameSocketFrameReader r;
    std::vector<GameSocketFrame> got;
    Collect(r, frame, frame.size(), got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].mainKey, c.out) << c.in;
    EXPECT_EQ(got[0].sonKey, c.out) << c.in;
  }
}

TEST(GameSocketFrame, ScrambleCoversAThirdUpToTwenty) {
  const uint8_t key = 0x5A;
  struct Case {
    size_t n;
    size_t scrambled;
  };
  // The count is min(n / 3, 20) with integer division: 59 gives 19, 60 gives 20, and 100 would
  // give 33 but is capped at 20.
  for (Case c : {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{5, 1}, Case{6, 2}, Case{59, 19}, Case{60, 20},
                 Case{100, 20}}) {
    Bytes payload(c.n, 0x11);
    Bytes copy = payload;
    Bytes frame = net_frame::EncodeMessage(1, 2, &payload, key);
    EXPECT_EQ(payload, copy) << "the caller's payload must not change";
    // The 9 bytes ahead of the payload are length (4), type (1) and keys (4).
    ASSERT_EQ(frame.size(), c.n + 9);
    for (size_t i = 0; i < c.n; ++i)
      EXPECT_EQ(frame[9 + i], i < c.scrambled ? (0x11 ^ key) : 0x11) << c.n << " byte " << i;
    // XOR undoes itself, so a second pass with the same key restores the payload. The full payload
    // length must be passed, since it decides how many bytes are touched.
    net_frame::Scramble(frame.data() + 9, c.n, key);
    EXPECT_EQ(Bytes(frame.begin() + 9, frame.end()), payload);
  }
}

TEST(GameSocketFrame, SettingsGiveKeyAndBound) {
  BuildConfig::SetSection({{"SocketScrambleKey", 0x1A5}, {"SocketMaxFrameLength", 1000}});
  // The key is one byte, so just the low 8 bits of 0x1A5 remain.
  EXPECT_EQ(net_frame::ScrambleKeyFromSettings(), 0xA5);
  EXPECT_EQ(net_frame::MaxFrameLengthFromSettings(), 1000u);
  // Clearing the section brings back the 16 MiB default and keeps the small bound from reaching
  // later tests, as the settings are static.
  BuildConfig::SetSection(nlohmann::json::object());
  EXPECT_EQ(net_frame::MaxFrameLengthFromSettings(), 16u * 1024 * 1024);
}

// A stream of every kind: message, heartbeat (empty), unknown type 9 with
// 10 bytes, handshake, empty message, large message.
Bytes MixedStream(std::vector<Bytes>& payloads) {
  Bytes s;
  auto add = [&](const Bytes& f) {
    for (uint8_t b : f) s.push_back(b);
  };
  payloads = {Bytes{'h', 'e', 'l', 'l', 'o', '!'}, Bytes(), Bytes(3000, 7)};
  add(net_frame::EncodeMessage(10, 20, &payloads[0], 0x5A));
  add(net_frame::HeartbeatFrame());
  add(Bytes{0, 0, 0, 11, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  std::string hs = R"({"heartbeat":2,"md5":"x"})";
  // The text is 25 characters, so the length is 26. Writing it into the last length byte alone
  // works only while text plus type fits in 255.
  Bytes hsf{0, 0, 0, static_cast<uint8_t>(hs.size() + 1), 2};
  for (char c : hs) hsf.push_back(static_cast<uint8_t>(c));

  add(hsf);
  add(net_frame::EncodeMessage(11, 21, &payloads[1], 0x5A));
  add(net_frame::EncodeMessage(12, 22, &payloads[2], 0x5A));
  return s;
}

TEST(GameSocketFrameReader, AnySplitReadsTheSameFrames) {
  std::vector<Bytes> payloads;
  Bytes stream = MixedStream(payloads);
  // The sizes put breaks in different places: 1 and 2 split the length field, 5 matches a bare
  // header, 9 matches a header with keys, and 2048 splits the 3000-byte payload.
  for (size_t chunk : {size_t(1), size_t(2), size_t(5), size_t(9), size_t(2048), stream.size()}) {
    GameSocketFrameReader r;
    std::vector<GameSocketFrame> got;
    Collect(r, stream, chunk, got);
    ASSERT_EQ(got.size(), 6u) << chunk;
    EXPECT_EQ(got[0].type, 1);
    EXPECT_EQ(got[0].mainKey, 10);
    EXPECT_EQ(got[0].sonKey, 20);
    // The reader delivers content still scrambled, so the receiver has to apply the key. This
    // works on a copy and leaves the frame as delivered.
    Bytes p0 = *got[0].content;
    net_frame::Scramble(p0.data(), p0.size(), 0x5A);
    EXPECT_EQ(p0, payloads[0]);
    EXPECT_EQ(got[1].type, 3);
    EXPECT_TRUE(got[1].content->empty());
    EXPECT_EQ(got[2].type, 9);
    EXPECT_EQ(got[2].content->size(), 10u);
    EXPECT_EQ(got[3].type, 2);
    auto rsp = net_frame::ParseHandshakeResponse(got[3].content->data(), got[3].content->size());
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->heartbeat, 2.0f);
    EXPECT_EQ(rsp->md5, "x");
    EXPECT_EQ(got[4].sonKey, 21);
    // An empty message still carries a buffer; its content is empty, not null.
    ASSERT_NE(got[4].content, nullptr);
    EXPECT_TRUE(got[4].content->empty());
    EXPECT_EQ(got[5].content->size(), 3000u);
    // Back at Head means no partial frame is left over once the stream ends.
    EXPECT_EQ(r.phase(), SocketReadPhase::Head);
  }
}

TEST(GameSocketFrameReader, HeartbeatCompletesOnItsFiveBytes) {
  GameSocketFrameReader r;
  int frames = 0;
  const Bytes& hb = net_frame::HeartbeatFrame();
  // Four bytes hold just the length. The frame has no content, so the type byte must complete it
  // at once, without waiting for bytes of a following frame.
  r.Feed(hb.data(), 4, [&](GameSocketFrame&&) { ++frames; });
  EXPECT_EQ(frames, 0);
  r.Feed(hb.data() + 4, 1, [&](GameSocketFrame&&) { ++frames; });
  EXPECT_EQ(frames, 1);
}

TEST(GameSocketFrameReader, BadLengthsFailBeforeAllocating) {
  struct Case {
    Bytes head;
    const char* why;
  };
  // A message needs a length of at least 5, for its type and keys, so 4 is refused. 0x1001 is
  // 4097, one above the 4096 bound. Five header bytes are enough to decide each case.
  for (const Case& c :
       {Case{{0, 0, 0, 0, 3}, "zero length"}, Case{{0, 0, 0, 0, 1}, "zero length message"},
        Case{{0, 0, 0, 4, 1}, "message below its keys"}, Case{{0x7F, 0xFF, 0xFF, 0xFF, 1}, "above the bound"},
        Case{{0, 0, 0x10, 0x01, 2}, "just above a small bound"}}) {
    GameSocketFrameReader r(4096);
    int frames = 0;
    EXPECT_EQ(r.Feed(c.head.data(), c.head.size(), [&](GameSocketFrame&&) { ++frames; }),
              GameSocketFrameReader::Result::BadLength)
        << c.why;
    EXPECT_TRUE(r.failed());
    // A failed reader reads nothing more.
    const Bytes& hb = net_frame::HeartbeatFrame();
    EXPECT_EQ(r.Feed(hb.data(), hb.size(), [&](GameSocketFrame&&) { ++frames; }),
              GameSocketFrameReader::Result::BadLength);
    EXPECT_EQ(frames, 0);
  }
  GameSocketFrameReader r(4096);
  // 0x1000 is exactly 4096, so the bound is inclusive. Ok here means the header was accepted; the
  // content has not arrived.
  Bytes at_bound{0, 0, 0x10, 0x00, 2};
  EXPECT_EQ(r.Feed(at_bound.data(), at_bound.size(), [](GameSocketFrame&&) {}),
            GameSocketFrameReader::Result::Ok);
}

TEST(GameSocketFrame, HandshakeResponseParsing) {
  auto parse = [](const std::string& s) {
    return net_frame::ParseHandshakeResponse(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  auto a = parse(R"({"heartbeat":2.5,"md5":"abc","extra":[1,2]})");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->heartbeat, 2.5f);
  EXPECT_EQ(a->md5, "abc");
  // Missing members take defaults: heartbeat 0 and an empty md5.
  auto b = parse("{}");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->heartbeat, 0.0f);
  EXPECT_EQ(b->md5, "");
  // Names match regardless of case here, and a number may arrive as a string. An explicit null md5
  // gives no value, unlike a missing one, which gives an empty string.
  auto c = parse(R"({"Heartbeat":"3","md5":null})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->heartbeat, 3.0f);
  EXPECT_FALSE(c->md5.has_value());
  for (const char* bad : {"", "not json", "[1]", "null", R"({"heartbeat":"x"})", R"({"heartbeat":{}})",
                          R"({"md5":[1]})", "{\"md5\":\"\xff\"}"})
    EXPECT_FALSE(parse(bad)) << bad;
}

}  // namespace

namespace {

// The heartbeat time-out line carries two floats in their default text.
TEST(GameSocketFrame, FloatDefaultText) {
  struct Case {
    float v;
    const char* text;
  };
  // Plain notation holds from 0.0001 up to 100000000; 0.00001 and 1e9 switch to an exponent with a
  // sign and at least two digits. Negative zero keeps its sign.
  for (Case c :
       {Case{5, "5"}, Case{-0.0099999f, "-0.0099999"}, Case{0.0001f, "0.0001"}, Case{-0.00012f, "-0.00012"},
        Case{0.00001f, "1E-05"}, Case{-4.5e-06f, "-4.5E-06"}, Case{1.5f, "1.5"},
        Case{100000000.0f, "100000000"}, Case{1e9f, "1E+09"}, Case{3.4028235e38f, "3.4028235E+38"},
        Case{0, "0"}, Case{-0.0f, "-0"}, Case{1e-40f, "1E-40"}, Case{123.456f, "123.456"}})
    EXPECT_EQ(net_frame::FloatDefaultText(c.v), c.text) << c.text;
}

}  // namespace
