// HTTP heads and WebSocket frames for the script debugger.
//
// WsReader keeps one receive buffer per connection and a read position into
// it; consumed bytes are dropped once they make up half the buffer. Every
// length read from the wire is checked against the message limit before any
// allocation, so a peer cannot make the reader reserve more than
// max_message plus one frame head.
#include "engine/js/inspector/inspector_ws.h"

#include "engine/core/crypto.h"
#include "engine/core/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine::js::ws {

namespace {

// The casts to unsigned char matter: std::tolower is undefined for negative values, which bytes
// above 127 become where char is signed.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The range test has to come first: it removes NUL, which strchr would otherwise match against the
// terminator of the separator list.
bool IsTokenChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u <= 32 || u >= 127) return false;
  return std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

}  // namespace

/* HTTP */

const std::string* HttpRequest::Header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (EqualsNoCase(k, name)) return &v;
  }
  return nullptr;
}

// Compares whole comma-separated items, ignoring case and surrounding blanks: "keep-alive,
// Upgrade" holds the token "upgrade", while "upgrades" does not match it.
bool HttpRequest::HeaderHasToken(std::string_view name, std::string_view token) const {
  const std::string* v = Header(name);
  if (!v) return false;
  std::string_view rest(*v);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view part = Trim(rest.substr(0, comma));
    if (EqualsNoCase(part, token)) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// Parses one request head from the front of `buf`. NeedMore and TooLarge leave `*out` untouched,
// while Bad may leave it partly filled. `*consumed` is written only on Done and covers the blank
// line, so bytes that follow the head stay with the caller.
HttpParse ParseHttpRequest(std::string_view buf, HttpRequest* out, size_t* consumed, size_t max_head) {
  size_t end = buf.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    return buf.size() > max_head ? HttpParse::TooLarge : HttpParse::NeedMore;
  }
  // The limit also applies to a complete head, since one large read can deliver an oversized head
  // together with its terminator.
  if (end + 4 > max_head) return HttpParse::TooLarge;
  std::string_view head = buf.substr(0, end);
  *out = HttpRequest{};

  size_t line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  // request-line = method SP request-target SP HTTP-version
  size_t sp1 = line.find(' ');
  if (sp1 == std::string_view::npos || sp1 == 0) return HttpParse::Bad;
  size_t sp2 = line.find(' ', sp1 + 1);
  // Refusing two adjacent spaces also guarantees a non-empty target, which the front() call below
  // relies on.
  if (sp2 == std::string_view::npos || sp2 == sp1 + 1) return HttpParse::Bad;
  std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string_view version = line.substr(sp2 + 1);
  if (!std::all_of(method.begin(), method.end(), IsTokenChar)) return HttpParse::Bad;
  if (target.front() != '/') return HttpParse::Bad;
  for (char c : target) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127) return HttpParse::Bad;
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return HttpParse::Bad;
  out->method = method;
  out->target = target;
  out->version = version;

  // `head` stops before the final CRLF pair, so a request without header fields has no line break
  // at all, and the last field has none after it. Both cases show up as npos.
  std::string_view rest = line_end == std::string_view::npos ? std::string_view{} : head.substr(line_end + 2);
  while (!rest.empty()) {
    size_t e = rest.find("\r\n");
    std::string_view h = rest.substr(0, e);
    rest = e == std::string_view::npos ? std::string_view{} : rest.substr(e + 2);
    size_t colon = h.find(':');
    if (colon == std::string_view::npos || colon == 0) return HttpParse::Bad;
    std::string_view name = h.substr(0, colon);
    // A space is not a token character, so "Host : x" is refused, and so are continuation lines
    // that begin with a blank.
    if (!std::all_of(name.begin(), name.end(), IsTokenChar)) return HttpParse::Bad;
    std::string_view value = Trim(h.substr(colon + 1));
    for (char c : value) {
      unsigned char u = static_cast<unsigned char>(c);
      // Catches a lone CR or LF inside a value, which the search for the CRLF pair does not split
      // on. Bytes from 128 up are let through.
      if ((u < 32 && c != '\t') || u == 127) return HttpParse::Bad;
    }
    out->headers.emplace_back(std::string(name), std::string(value));
  }
  *consumed = end + 4;
  return HttpParse::Done;
}

// Derives the handshake answer defined by the WebSocket standard. The key is hashed as the text
// received, without decoding its Base64 first.
std::string WebSocketAccept(std::string_view key) {
  static constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  std::string input(key);
  input += kGuid;
  return crypto::Base64Encode(crypto::Sha1(input));
}

// Judges the header by its form alone, without any name lookup. A DNS name other than localhost
// fails because its labels are not all short numbers.
bool IsLocalHostHeader(std::string_view host) {
  if (host.empty()) return false;
  std::string_view name = host;
  if (name.front() == '[') {
    // IPv6 literal, optionally with a port.
    size_t close = name.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view after = name.substr(close + 1);
    if (!after.empty() && (after.front() != ':' || after.size() == 1)) return false;
    std::string_view addr = name.substr(1, close - 1);
    return !addr.empty() && std::all_of(addr.begin(), addr.end(), [](char c) {
      return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
  }
  // An IPv6 address without brackets fails here or below: "::1" splits into port "1" and name ":",
  // which is neither localhost nor dotted digits.
  size_t colon = name.rfind(':');
  if (colon != std::string_view::npos) {
    std::string_view port = name.substr(colon + 1);
    if (port.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    name = name.substr(0, colon);
  }
  if (EqualsNoCase(name, "localhost") || EqualsNoCase(name, "localhost.")) return true;
  // Dotted IPv4 literal: four numbers of at most three digits.
  int parts = 0;
  size_t i = 0;
  // `<=` lets the loop see the empty part after a trailing dot, so "1.2.3.4." is refused instead
  // of ending with four parts counted.
  while (i <= name.size()) {
    size_t dot = name.find('.', i);
    std::string_view part = name.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i);
    if (part.empty() || part.size() > 3 ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    i = dot + 1;
  }
  return parts == 4;
}

/* FRAMES */

void WsReader::Append(std::string_view data) {
  if (failed_) return;
  // Compacting only when at least half the buffer is consumed means the erase never moves more
  // bytes than it drops: with 600 of 1000 bytes read, 400 are moved.
  if (pos_ > 0 && pos_ * 2 >= buf_.size()) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  buf_.append(data);
}

// Makes the failure permanent: Append() then ignores input and Next() yields only default events,
// so the error is reported once. Clearing `buf_` invalidates any view into it that Next() still
// holds.
WsEvent WsReader::Fail(uint16_t code) {
  failed_ = true;
  buf_.clear();
  pos_ = 0;
  message_.clear();
  WsEvent ev;
  ev.kind = WsEvent::Kind::Error;
  ev.code = code;
  return ev;
}

// Returns at most one event per call, so a caller has to repeat it to drain several buffered
// frames. `pos_` moves only once a whole frame is present; an incomplete one is parsed again from
// its first byte on the next call.
WsEvent WsReader::Next() {
  for (;;) {
    if (failed_) return {};
    std::string_view avail(buf_.data() + pos_, buf_.size() - pos_);
    if (avail.size() < 2) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(avail.data());
    bool fin = (p[0] & 0x80) != 0;
    if (p[0] & 0x70) return Fail(kCloseProtocolError);  // no extensions were agreed
    auto op = static_cast<Opcode>(p[0] & 0x0F);
    bool masked = (p[1] & 0x80) != 0;
    uint64_t len = p[1] & 0x7F;
    size_t head = 2;
    if (len == 126) {
      if (avail.size() < 4) return {};
      // Extended lengths are big-endian: bytes 0x01 0x2C give 300.
      len = (uint64_t{p[2]} << 8) | p[3];
      head = 4;
    } else if (len == 127) {
      if (avail.size() < 10) return {};
      len = 0;
      for (int i = 0; i < 8; ++i) len = (len << 8) | p[2 + i];
      if (len >> 63) return Fail(kCloseProtocolError);
      head = 10;
    }
    // Clients must mask every frame they send, so this reader suits only the server's end of a
    // connection.
    if (!masked) return Fail(kCloseProtocolError);
    bool control = (static_cast<uint8_t>(op) & 0x08) != 0;
    switch (op) {
      case Opcode::Continuation:
        if (!in_message_) return Fail(kCloseProtocolError);
        break;
      case Opcode::Text:
      case Opcode::Binary:
        // A new data frame may not start while a fragmented message is open. Control frames may
        // arrive between fragments, and they leave `message_` and `in_message_` alone.
        if (in_message_) return Fail(kCloseProtocolError);
        break;
      case Opcode::Close:
      case Opcode::Ping:
      case Opcode::Pong:
        if (!fin || len > 125) return Fail(kCloseProtocolError);
        break;
      default:
        return Fail(kCloseProtocolError);
    }
    // The subtraction cannot wrap, because this same check keeps `message_` within the limit as
    // fragments are added. It must precede the size sum below: with `len` bounded here, or to 125
    // for control frames, `head + len` cannot overflow.
    if (!control && len > max_message_ - message_.size()) return Fail(kCloseTooBig);
    head += 4;
    if (avail.size() < head + len) return {};

    // The four mask bytes are the last part of the head, directly before the payload, and repeat
    // every four payload bytes.
    const unsigned char* mask = p + head - 4;
    std::string payload(avail.data() + head, static_cast<size_t>(len));
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i & 3]);
    pos_ += head + static_cast<size_t>(len);

    WsEvent ev;
    if (control) {
      if (op == Opcode::Close) {
        ev.kind = WsEvent::Kind::Close;
        // A close body is either empty or starts with a two-byte code, so a single byte is
        // malformed.
        if (payload.size() == 1) return Fail(kCloseProtocolError);
        if (payload.size() >= 2) {
          ev.code = static_cast<uint16_t>((static_cast<unsigned char>(payload[0]) << 8) |
                                          static_cast<unsigned char>(payload[1]));
          ev.payload = payload.substr(2);
        } else {
          // 1005 is the standard's reserved value for "no code received"; it must not be sent in a
          // close frame.
          ev.code = 1005;
        }
        // Nothing after a close frame is read.
        failed_ = true;
        buf_.clear();
        pos_ = 0;
      } else {
        ev.kind = op == Opcode::Ping ? WsEvent::Kind::Ping : WsEvent::Kind::Pong;
        ev.payload = std::move(payload);
      }
      return ev;
    }
    // This also refuses the first fragment of a binary message, so a continuation only ever
    // extends text.
    if (op == Opcode::Binary) return Fail(kCloseUnsupported);  // the protocol is JSON text
    if (!fin) {
      in_message_ = true;
      message_ += payload;
      continue;
    }
    ev.kind = WsEvent::Kind::Message;
    if (in_message_) {
      message_ += payload;
      ev.payload = std::move(message_);
      // A moved-from string has an unspecified value, and the size check for the next message
      // depends on this one being empty.
      message_.clear();
      in_message_ = false;
    } else {
      ev.payload = std::move(payload);
    }
    return ev;
  }
}

// Builds a single final frame without a mask, as servers must send. The reserve covers the longest
// head, two bytes plus an eight-byte length. The shortest length form is chosen: 125 fits in one
// byte, while 300 becomes 126, 0x01, 0x2C.
std::string EncodeFrame(Opcode op, std::string_view payload) {
  std::string out;
  out.reserve(payload.size() + 10);
  out.push_back(static_cast<char>(0x80 | static_cast<uint8_t>(op)));
  uint64_t len = payload.size();
  if (len < 126) {
    out.push_back(static_cast<char>(len));
  } else if (len <= 0xFFFF) {
    out.push_back(126);
    out.push_back(static_cast<char>(len >> 8));
    out.push_back(static_cast<char>(len & 0xFF));
  } else {
    out.push_back(127);
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>((len >> (8 * i)) & 0xFF));
  }
  out.append(payload);
  return out;
}

std::string EncodeClose(uint16_t code) {
  char body[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return EncodeFrame(Opcode::Close, std::string_view(body, 2));
}

/* TEXT */

bool Utf8ToUtf16(std::string_view in, std::u16string* out) {
  out->clear();
  out->reserve(in.size());
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out->push_back(c);
      ++i;
      continue;
    }
    int extra;
    char32_t cp;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // Refuses a sequence cut off by the end of input before its bytes are read: a three-byte lead
    // at index 0 of a two-byte string gives 2 >= 2.
    if (i + static_cast<size_t>(extra) >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = s[i + static_cast<size_t>(k)];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // `min` rejects overlong forms: 0xC0 0x80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // For U+1F600 the remainder is 0xF600, whose upper ten bits give 0xD83D and lower ten
      // 0xDE00.
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// Unlike the decoder above, this one cannot fail: a surrogate without its partner is replaced by
// U+FFFD, so the output stays valid UTF-8.
std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      // Skips the low half, which would otherwise be seen as unpaired on the next pass.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    engine::AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace engine::js::ws
