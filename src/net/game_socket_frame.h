// The game-server frame format over TCP and a pure, socket-free reader.
//
//   offset 0  4 bytes  length: bytes after this field (type byte and the rest)
//   offset 4  1 byte   type: 1 message, 2 handshake, 3 heartbeat, others dropped
//   offset 5  2 bytes  mainKey (type 1 only)
//   offset 7  2 bytes  sonKey  (type 1 only)
//   then               payload (type 1 scrambled; type 2 UTF-8 JSON; type 3 none)
// All integers are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/object.h"

/// The connections the game can hold; any integer is accepted as a key.
enum class GameSocketType : int { Main = 1, Chat = 2 };

/// "Main", "Chat", or the number for a value without a name.
std::string GameSocketTypeName(GameSocketType type);

/// Where the frame reader stands.
enum class SocketReadPhase : int { Head = 0, Something = 1, Content = 2 };

/// One received message handed from the socket side to the main thread.
struct GameSocketMessage {
  int mainKey = 0;
  int sonKey = 0;
  engine::ByteArray content;  // unscrambled payload; empty, never null
};

/// The handshake request: `md5` is written as JSON null when absent.
struct SocketServerHandshakeMessage_req {
  std::optional<std::string> md5;
};

/// The handshake response; members missing from the text keep their defaults.
struct SocketServerHandshakeMessage_rsp {
  float heartbeat = 0;
  std::optional<std::string> md5 = std::string();
};

namespace net_frame {

inline constexpr uint8_t kTypeMessage = 1;
inline constexpr uint8_t kTypeHandshake = 2;
inline constexpr uint8_t kTypeHeartbeat = 3;
inline constexpr size_t kHeadSize = 5;
inline constexpr size_t kKeysSize = 4;
/// Default bound on the length field when the build settings give none.
inline constexpr uint32_t kDefaultMaxFrameLength = 16u * 1024u * 1024u;

/* BUILD SETTINGS KEYS (the "build" section; the script cannot read it) */

/// One-byte payload scramble constant shared with the server.
inline constexpr const char* kScrambleKeySetting = "SocketScrambleKey";
/// Upper bound on a frame's length field.
inline constexpr const char* kMaxFrameLengthSetting = "SocketMaxFrameLength";
/// Seconds allowed for the TCP connect; 0 or absent waits as long as the system does.
inline constexpr const char* kConnectTimeoutSetting = "SocketConnectTimeout";

/// The scramble constant from the build settings (low 8 bits; 0 when absent).
uint8_t ScrambleKeyFromSettings();
/// The length bound from the build settings (default 16 MiB, at least 5).
uint32_t MaxFrameLengthFromSettings();

/* ENCODING */

/// XORs the first min(n/3, 20) bytes with `key` (n < 3: nothing); its own inverse.
void Scramble(uint8_t* data, size_t n, uint8_t key);

/// A type-1 frame: length, type, the low 16 bits of each key, scrambled payload.
/// The caller's payload is never changed; a null payload counts as empty.
engine::Bytes EncodeMessage(int mainKey, int sonKey, const engine::Bytes* payload, uint8_t key);

/// The compact JSON of the request object ({"md5":null} when absent).
std::string HandshakeRequestJson(const SocketServerHandshakeMessage_req& req);
/// A type-2 frame carrying the request.
engine::Bytes EncodeHandshakeRequest(const SocketServerHandshakeMessage_req& req);

/// The client's heartbeat frame: 00 00 00 01 03.
const engine::Bytes& HeartbeatFrame();

/// A float's default text as the server side's logs write it: the shortest
/// digits that read back, in fixed form for 1E-04 <= |v| < 1E+09, otherwise
/// "1.5E-05" / "1E+09" (NaN "NaN", infinities "Infinity" / "-Infinity").
std::string FloatDefaultText(float v);

/// Reads a response payload; none when it is not the response object.
std::optional<SocketServerHandshakeMessage_rsp> ParseHandshakeResponse(const uint8_t* data, size_t n);

}  // namespace net_frame

/// A complete frame as the reader yields it (payload still scrambled).
struct GameSocketFrame {
  uint8_t type = 0;
  int mainKey = 0;
  int sonKey = 0;
  engine::ByteArray content;  // never null
};

/// The stream reader: header, keys, payload, then the next frame at once.
/// Frames may arrive split over any number of reads and one read may hold
/// several. A length below its type's minimum or above the bound is a read
/// failure, found before anything is allocated.
class GameSocketFrameReader {
 public:
  enum class Result { Ok, BadLength };
  using Sink = std::function<void(GameSocketFrame&&)>;

  explicit GameSocketFrameReader(uint32_t maxLength = net_frame::kDefaultMaxFrameLength)
      : max_length_(maxLength) {}

  /// Reads `n` bytes, handing each complete frame to `sink` in order. After
  /// BadLength the reader stays failed and reads nothing more. A sink that
  /// throws leaves the reader after that frame.
  Result Feed(const uint8_t* data, size_t n, const Sink& sink);

  SocketReadPhase phase() const { return _readPhase; }
  bool failed() const { return failed_; }
  uint32_t lastBadLength() const { return bad_length_; }

 private:
  SocketReadPhase _readPhase = SocketReadPhase::Head;
  int _msgType = 0;
  size_t _byteIndex = 0;
  uint8_t _headBytes[5] = {};
  uint8_t _somethingBytes[4] = {};
  engine::ByteArray _contentBytes;
  uint32_t max_length_;
  bool failed_ = false;
  uint32_t bad_length_ = 0;
};
