// The debugger's wire code on its own: HTTP heads, frames, text.
#include "engine/js/inspector/inspector_ws.h"

#include <gtest/gtest.h>

#include <string>

namespace ws = engine::js::ws;
using Kind = ws::WsEvent::Kind;

namespace {

// A client frame: masked with a fixed key, `len_form` forcing the 16- or
// 64-bit length form when asked.
std::string ClientFrame(uint8_t first, std::string_view payload, bool mask = true, int len_form = 0) {
  std::string f;
  f.push_back(static_cast<char>(first));
  uint8_t m = mask ? 0x80 : 0;
  size_t n = payload.size();
  // Short payloads take the 7-bit form unless len_form asks for more. A len_form of 16 forces two
  // length bytes, so 300 goes out as 01 2C, and anything above 0xFFFF falls through to eight bytes
  // whatever len_form says.
  if (len_form == 0 && n < 126) {
    f.push_back(static_cast<char>(m | n));
  } else if (len_form <= 16 && n <= 0xFFFF) {
    f.push_back(static_cast<char>(m | 126));
    f.push_back(static_cast<char>(n >> 8));
    f.push_back(static_cast<char>(n & 0xFF));
  } else {
    f.push_back(static_cast<char>(m | 127));
    // Length bytes go out most significant first. The widening to uint64_t matters because a shift
    // by 56 is undefined on a 32-bit size_t.
    for (int i = 7; i >= 0; --i) f.push_back(static_cast<char>((uint64_t{n} >> (8 * i)) & 0xFF));
  }
  const unsigned char key[4] = {0x37, 0xfa, 0x21, 0x3d};
  if (mask) f.append(reinterpret_cast<const char*>(key), 4);
  // The XOR mask repeats every four bytes, so 'h' (0x68) at index 0 is sent as 0x68 ^ 0x37 = 0x5F.
  for (size_t i = 0; i < n; ++i) f.push_back(mask ? static_cast<char>(payload[i] ^ key[i & 3]) : payload[i]);
  return f;
}

// A frame head announcing `len` bytes that never follow.
std::string HugeHead(uint64_t len) {
  std::string f = "\x81";
  f.push_back(static_cast<char>(0x80 | 127));
  for (int i = 7; i >= 0; --i) f.push_back(static_cast<char>((len >> (8 * i)) & 0xFF));
  // These four bytes fill the mask key's place. The head is then complete, and the reader has to
  // judge the length without waiting for a payload.
  f += "abcd";
  return f;
}

}  // namespace

TEST(WsAccept, Rfc6455Example) {
  // The key and answer are the handshake sample from RFC 6455: base64 of the SHA-1 over the key
  // joined to the protocol's fixed GUID.
  EXPECT_EQ(ws::WebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WsReader, MessagesAndControlFrames) {
  ws::WsReader r;
  std::string big(70000, 'q');
  // In the first byte 0x80 marks a final frame and the low four bits hold the opcode, so 0x01,
  // 0x00, 0x80 is one text message in three fragments. The close body is split into two literals
  // because the 'b' of "bye" would otherwise be read as another hex digit of \xe8.
  std::string wire = ClientFrame(0x81, "hello") +
                     // fragmented "abcdef" with a ping between the fragments
                     ClientFrame(0x01, "ab") + ClientFrame(0x89, "p!") + ClientFrame(0x00, "cd") +
                     ClientFrame(0x80, "ef") + ClientFrame(0x81, big) +    // 64-bit length
                     ClientFrame(0x81, std::string(300, 'w'), true, 16) +  // 16-bit length
                     ClientFrame(0x8A, "") +
                     ClientFrame(0x88, std::string("\x03\xe8"
                                                   "bye",
                                                   5));
  // Byte by byte for the first frames, then the rest at once: frames split
  // anywhere must come out the same.
  for (size_t i = 0; i < 20; ++i) r.Append(wire.substr(i, 1));
  std::vector<ws::WsEvent> evs;
  // Twenty bytes hold the "hello" frame (2 + 4 + 5 = 11), the "ab" fragment (8) and one byte of
  // the ping, so this drain can yield only "hello". The reader has to keep the open fragment and
  // the partial head for the next Append.
  for (ws::WsEvent e = r.Next(); e.kind != Kind::None; e = r.Next()) evs.push_back(e);
  r.Append(wire.substr(20));
  for (ws::WsEvent e = r.Next(); e.kind != Kind::None; e = r.Next()) evs.push_back(e);

  // Nine frames give seven events, because the three fragments merge into one. The ping comes out
  // before "abcdef" since control frames are delivered as they arrive, without disturbing the
  // message being assembled.
  ASSERT_EQ(evs.size(), 7u);
  EXPECT_EQ(evs[0].kind, Kind::Message);
  EXPECT_EQ(evs[0].payload, "hello");
  EXPECT_EQ(evs[1].kind, Kind::Ping);
  EXPECT_EQ(evs[1].payload, "p!");
  EXPECT_EQ(evs[2].payload, "abcdef");
  EXPECT_EQ(evs[3].payload, big);
  EXPECT_EQ(evs[4].payload, std::string(300, 'w'));
  EXPECT_EQ(evs[5].kind, Kind::Pong);
  EXPECT_EQ(evs[6].kind, Kind::Close);
  // The first two bytes of a close body are the code, high byte first: 0x03E8 is 1000. What
  // follows is the reason text.
  EXPECT_EQ(evs[6].code, 1000);
  EXPECT_EQ(evs[6].payload, "bye");
  EXPECT_EQ(r.Buffered(), 0u);
}

TEST(WsReader, BadFramesFailWithTheirCloseCode) {
  struct Case {
    const char* what;
    std::string wire;
    uint16_t code;
    // The default lets a row leave the limit out; only the last row lowers it, to 1000, so that
    // two 600-byte fragments cross it while neither does alone.
    size_t limit = ws::kMaxMessage;
  };
  // Each row breaks one rule. 0xC1 sets a reserved bit beside the final bit, 0x83 uses opcode 3,
  // 0x09 is a ping without the final bit, and a one-byte close body cannot hold a two-byte code.
  const Case cases[] = {
      {"unmasked client frame", ClientFrame(0x81, "x", false), ws::kCloseProtocolError},
      {"reserved bits", ClientFrame(0xC1, "x"), ws::kCloseProtocolError},
      {"reserved opcode", ClientFrame(0x83, "x"), ws::kCloseProtocolError},
      {"continuation first", ClientFrame(0x80, "x"), ws::kCloseProtocolError},
      {"text inside a fragmented message", ClientFrame(0x01, "a") + ClientFrame(0x81, "b"),
       ws::kCloseProtocolError},
      {"fragmented ping", ClientFrame(0x09, "x"), ws::kCloseProtocolError},
      {"ping over 125 bytes", ClientFrame(0x89, std::string(126, 'p')), ws::kCloseProtocolError},
      {"close with a one-byte body", ClientFrame(0x88, "x"), ws::kCloseProtocolError},
      {"binary message", ClientFrame(0x82, "x"), ws::kCloseUnsupported},
      {"length with the top bit", HugeHead(uint64_t{1} << 63), ws::kCloseProtocolError},
      {"length of a terabyte", HugeHead(uint64_t{1} << 40), ws::kCloseTooBig},
      {"just over the limit", HugeHead(ws::kMaxMessage + 1), ws::kCloseTooBig},
      {"fragments summing over the limit",
       ClientFrame(0x01, std::string(600, 'a')) + ClientFrame(0x80, std::string(600, 'b')), ws::kCloseTooBig,
       1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ws::WsReader r(c.limit);
    r.Append(c.wire);
    // One call is enough even for the rows with two frames: a first fragment makes no event of its
    // own, so the reader goes on to the frame that fails.
    ws::WsEvent e = r.Next();
    EXPECT_EQ(e.kind, Kind::Error);
    EXPECT_EQ(e.code, c.code);
    // A failed reader stays failed and holds nothing.
    r.Append(ClientFrame(0x81, "later"));
    // The error is reported once. The valid frame appended after it produces no event and is not
    // kept.
    EXPECT_EQ(r.Next().kind, Kind::None);
    EXPECT_EQ(r.Buffered(), 0u);
  }
}

TEST(WsEncode, LengthForms) {
  // The second byte is the bare length with no mask bit, as frames from the server side are sent
  // unmasked.
  EXPECT_EQ(ws::EncodeFrame(ws::Opcode::Text, "hi"), std::string("\x81\x02hi", 4));
  std::string mid = ws::EncodeFrame(ws::Opcode::Text, std::string(300, 'a'));
  // 0x7e is 126, the marker for a 16-bit length, and 0x012c is 300.
  EXPECT_EQ(mid.substr(0, 4), std::string("\x81\x7e\x01\x2c", 4));
  std::string big = ws::EncodeFrame(ws::Opcode::Text, std::string(70000, 'a'));
  // 0x7f marks the 64-bit form and 0x11170 is 70000. The explicit count of 10 is needed because
  // the literal contains zero bytes, which would otherwise end the string early.
  EXPECT_EQ(big.substr(0, 10), std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x11\x70", 10));
  EXPECT_EQ(big.size(), 70010u);
  EXPECT_EQ(ws::EncodeClose(1009), std::string("\x88\x02\x03\xf1", 4));
}

TEST(HttpParse, RequestHeads) {
  ws::HttpRequest req;
  size_t used = 0;
  std::string ok =
      "GET /json/list?x=1 HTTP/1.1\r\nHost: 127.0.0.1:46000\r\nUpgrade:  WebSocket \r\n"
      "Connection: keep-alive, Upgrade\r\n\r\nEXTRA";
  ASSERT_EQ(ws::ParseHttpRequest(ok, &req, &used), ws::HttpParse::Done);
  // The head ends after its blank line. The five bytes of "EXTRA" are not counted, so a caller can
  // tell where the following data starts.
  EXPECT_EQ(used, ok.size() - 5);
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.target, "/json/list?x=1");
  ASSERT_NE(req.Header("host"), nullptr);
  EXPECT_EQ(*req.Header("HOST"), "127.0.0.1:46000");
  // The value was sent as "WebSocket" with spaces around it, so tokens are trimmed and compared
  // without regard to case. The next check finds its token inside a comma-separated list.
  EXPECT_TRUE(req.HeaderHasToken("upgrade", "websocket"));
  EXPECT_TRUE(req.HeaderHasToken("Connection", "upgrade"));
  EXPECT_FALSE(req.HeaderHasToken("Connection", "close"));

  struct Case {
    std::string head;
    ws::HttpParse want;
  };
  // The size limit applies both to a head that has not ended yet and to one that has; an
  // unfinished head below the limit only asks for more bytes.
  const Case cases[] = {
      {"GET /json HTTP/1.1\r\nHost: x", ws::HttpParse::NeedMore},
      {"GET /json HTTP/1.1\r\n" + std::string(ws::kMaxHttpHead, 'a'), ws::HttpParse::TooLarge},
      {"GET /json HTTP/1.1\r\nX: " + std::string(ws::kMaxHttpHead, 'a') + "\r\n\r\n",
       ws::HttpParse::TooLarge},
      {"GET\r\n\r\n", ws::HttpParse::Bad},
      {"GET /json\r\n\r\n", ws::HttpParse::Bad},
      {"GET json HTTP/1.1\r\n\r\n", ws::HttpParse::Bad},
      {"GET /json HTTP/2\r\n\r\n", ws::HttpParse::Bad},
      {"GET /js on HTTP/1.1\r\n\r\n", ws::HttpParse::Bad},
      {"G(T /json HTTP/1.1\r\n\r\n", ws::HttpParse::Bad},
      {"GET /json HTTP/1.1\r\nno colon\r\n\r\n", ws::HttpParse::Bad},
      {"GET /json HTTP/1.1\r\n: empty name\r\n\r\n", ws::HttpParse::Bad},
      {std::string("GET /json HTTP/1.1\r\nX: a\0b\r\n\r\n", 31), ws::HttpParse::Bad},
      {std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), ws::HttpParse::Bad},
  };
  for (const Case& c : cases) {
    // Some heads are longer than kMaxHttpHead, so the trace shows just the start.
    SCOPED_TRACE(c.head.substr(0, 40));
    EXPECT_EQ(ws::ParseHttpRequest(c.head, &req, &used), c.want);
  }
}

TEST(HttpParse, LocalHostHeaders) {
  for (const char* h : {"localhost", "LOCALHOST:46000", "127.0.0.1", "127.0.0.1:9229", "[::1]", "[::1]:46000",
                        "192.168.1.20:80"}) {
    EXPECT_TRUE(ws::IsLocalHostHeader(h)) << h;
  }
  // The whole host has to match, not a prefix: 127.0.0.1.nip.io is a name, not an address. A colon
  // must be followed by digits, and an IPv4 literal needs exactly four parts in range.
  for (const char* h :
       {"", "evil.example", "evil.example:46000", "localhost.evil.example", "127.0.0.1.nip.io",
        "127.0.0.1:", "127.0.0.1:x", "[::1", "[::1]x", "1.2.3", "1.2.3.4.5", "1234.1.1.1"}) {
    EXPECT_FALSE(ws::IsLocalHostHeader(h)) << h;
  }
}

TEST(Utf, RoundTripAndRejects) {
  // The sample mixes UTF-8 sequences of one to four bytes; the emoji also needs a surrogate pair
  // in UTF-16.
  std::string text = "6*7 等待调试器 😀 é";
  std::u16string u16;
  ASSERT_TRUE(ws::Utf8ToUtf16(text, &u16));
  EXPECT_EQ(u16, u"6*7 等待调试器 😀 é");
  EXPECT_EQ(ws::Utf16ToUtf8(u16), text);
  // A lone surrogate has no UTF-8 form, so it becomes U+FFFD instead of failing the conversion.
  EXPECT_EQ(ws::Utf16ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");

  // In order: a stray continuation byte, two overlong forms, an encoded surrogate, a value above
  // U+10FFFF, a truncated sequence, a byte that UTF-8 does not use, and a lead byte at the end of
  // the text.
  for (const char* bad : {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE6\x9C",
                          "\xFF", "a\xC3"}) {
    EXPECT_FALSE(ws::Utf8ToUtf16(bad, &u16)) << bad;
  }
}
