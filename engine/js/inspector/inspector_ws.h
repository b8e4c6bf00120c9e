// The wire side of the script debugger: HTTP request heads and RFC 6455
// WebSocket frames. Pure code over byte buffers (no sockets, no V8), so the
// parsers can be tested and fuzzed on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::js::ws {

/// Largest request head (request line and headers) the server reads.
inline constexpr size_t kMaxHttpHead = 8 * 1024;
/// Largest protocol message, after reassembling fragments.
inline constexpr size_t kMaxMessage = 16 * 1024 * 1024;

/* HTTP */

struct HttpRequest {
  std::string method;
  std::string target;
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;

  /// Value of a header by case-insensitive name; nullptr when absent.
  const std::string* Header(std::string_view name) const;
  /// True when the comma-separated header `name` holds `token` (any case).
  bool HeaderHasToken(std::string_view name, std::string_view token) const;
};

enum class HttpParse { NeedMore, Done, Bad, TooLarge };

/// Parses one request head from the start of `buf`. On Done, `*consumed` is
/// the head's length (through the blank line). Bounded by `max_head`.
HttpParse ParseHttpRequest(std::string_view buf, HttpRequest* out, size_t* consumed,
                           size_t max_head = kMaxHttpHead);

/// Sec-WebSocket-Accept for a client's Sec-WebSocket-Key.
std::string WebSocketAccept(std::string_view key);

/// True when a Host header names this machine by loopback name or an IP
/// literal (with or without a port), so a page that rebinds its own DNS
/// name to 127.0.0.1 cannot read the target list.
bool IsLocalHostHeader(std::string_view host);

/* FRAMES */

enum class Opcode : uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

/// Close status codes the server sends.
enum CloseCode : uint16_t {
  kCloseNormal = 1000,
  kCloseProtocolError = 1002,
  kCloseUnsupported = 1003,
  kCloseInvalidData = 1007,
  kCloseTooBig = 1009,
};

struct WsEvent {
  enum class Kind { None, Message, Ping, Pong, Close, Error };
  Kind kind = Kind::None;
  /// Message text, ping/pong data or the close reason.
  std::string payload;
  /// Close: the peer's code (1005 when it sent none). Error: the code to close with.
  uint16_t code = 0;
};

/// Reassembles client frames into events. Client frames must be masked;
/// control frames may arrive between the fragments of a message. After an
/// Error event the reader stays failed.
class WsReader {
 public:
  explicit WsReader(size_t max_message = kMaxMessage) : max_message_(max_message) {}

  /// Appends received bytes.
  void Append(std::string_view data);
  /// The next complete event, or Kind::None when more bytes are needed.
  WsEvent Next();
  /// Bytes received and not yet turned into events.
  size_t Buffered() const { return buf_.size() - pos_; }

 private:
  WsEvent Fail(uint16_t code);

  std::string buf_;
  size_t pos_ = 0;
  size_t max_message_;
  bool failed_ = false;
  bool in_message_ = false;
  std::string message_;
};

/// One unmasked server frame with FIN set.
std::string EncodeFrame(Opcode op, std::string_view payload);
/// A close frame carrying `code`.
std::string EncodeClose(uint16_t code);

/* TEXT */

/// UTF-8 to UTF-16; false on malformed input (overlongs, surrogates, > U+10FFFF).
bool Utf8ToUtf16(std::string_view in, std::u16string* out);
/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view in);

}  // namespace engine::js::ws
