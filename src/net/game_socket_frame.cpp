// Frame encoding and the stream reader. The reader owns nothing but its part
// buffers: it is fed bytes by the connection's receive completion (or a fuzz
// driver) and yields whole frames; the payload of each frame is allocated
// once, at its exact size, only after its length has passed the bounds.
#include "src/net/game_socket_frame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstring>

#include <nlohmann/json.hpp>

#include "src/shell/game_settings.h"

std::string GameSocketTypeName(GameSocketType type) {
  switch (type) {
    case GameSocketType::Main:
      return "Main";
    case GameSocketType::Chat:
      return "Chat";
  }
  // A value outside the enum's named cases is shown as its number.
  return std::to_string(static_cast<int>(type));
}

namespace net_frame {

// Only the low byte counts, so a setting of 0x1FF acts as 0xFF. A key of 0 makes Scramble change
// nothing.
uint8_t ScrambleKeyFromSettings() {
  return static_cast<uint8_t>(BuildConfig::GetInt(kScrambleKeySetting, 0) & 0xFF);
}

uint32_t MaxFrameLengthFromSettings() {
  int64_t v = BuildConfig::GetInt(kMaxFrameLengthSetting, kDefaultMaxFrameLength);
  // 5 is the length of a message with an empty payload (type byte and two keys); a lower limit
  // would refuse every message. The upper bound is the largest value the four-byte length field
  // can carry.
  if (v < 5) v = 5;
  if (v > 0xFFFFFFFFll) v = 0xFFFFFFFFll;
  return static_cast<uint32_t>(v);
}

// Changes the first third of the data, at most 20 bytes: 10 bytes give 3, 60 or more give 20, and
// fewer than 3 give none. As it is an XOR, a second pass with the same key restores the data.
void Scramble(uint8_t* data, size_t n, uint8_t key) {
  if (n < 3) return;
  size_t m = std::min<size_t>(n / 3, 20);
  for (size_t i = 0; i < m; ++i) data[i] ^= key;
}

namespace {
void PutU32(engine::Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
// Keeps the low 16 bits, so -1 is sent as 0xFFFF and the reader reports it as 65535.
void PutU16(engine::Bytes& out, int v) {
  auto u = static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu);
  out.push_back(static_cast<uint8_t>(u >> 8));
  out.push_back(static_cast<uint8_t>(u));
}
}  // namespace

// The length field counts what follows it: a 3-byte payload gives a length of 8 (1 type, 4 keys, 3
// payload) in a frame of 12 bytes. A null payload is encoded like an empty one.
engine::Bytes EncodeMessage(int mainKey, int sonKey, const engine::Bytes* payload, uint8_t key) {
  size_t n = payload ? payload->size() : 0;
  engine::Bytes out;
  out.reserve(n + 9);
  PutU32(out, static_cast<uint32_t>(n + 5));
  out.push_back(kTypeMessage);
  PutU16(out, mainKey);
  PutU16(out, sonKey);
  if (n) {
    out.insert(out.end(), payload->begin(), payload->end());
    Scramble(out.data() + 9, n, key);  // the frame's copy, never the caller's
  }
  return out;
}

std::string HandshakeRequestJson(const SocketServerHandshakeMessage_req& req) {
  nlohmann::json j = nlohmann::json::object();
  if (req.md5)
    j["md5"] = *req.md5;
  else
    j["md5"] = nullptr;
  // Compact output; the replace handler substitutes bytes that are not valid UTF-8, where the
  // default one would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

engine::Bytes EncodeHandshakeRequest(const SocketServerHandshakeMessage_req& req) {
  std::string text = HandshakeRequestJson(req);
  engine::Bytes out;
  out.reserve(text.size() + 5);
  // Handshake frames have no keys, so the length is the text plus the type byte, and the text is
  // not scrambled.
  PutU32(out, static_cast<uint32_t>(text.size() + 1));
  out.push_back(kTypeHandshake);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

const engine::Bytes& HeartbeatFrame() {
  static const engine::Bytes kFrame{0, 0, 0, 1, kTypeHeartbeat};
  return kFrame;
}

namespace {
// Only `a` is lowered, so `b` must be given in lower case.
bool IEquals(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// The server's JSON library converts numeric text and numbers freely; so do we.
bool ReadFloat(const nlohmann::json& v, float& out) {
  // Null counts as success and leaves `out` at the value it had.
  if (v.is_null()) return true;
  if (v.is_number()) {
    out = v.get<float>();
    return true;
  }
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    float f = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), f);
    // The whole text must be a number: "30" is read, while "30s", " 30" and an empty text are
    // refused.
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    out = f;
    return true;
  }
  return false;
}

bool ReadString(const nlohmann::json& v, std::optional<std::string>& out) {
  if (v.is_null()) {
    out.reset();
    return true;
  }
  if (v.is_string()) {
    out = v.get<std::string>();
    return true;
  }
  if (v.is_number() || v.is_boolean()) {
    out = v.dump();
    return true;
  }
  return false;
}
}  // namespace

// Rebuilds the text from the shortest digits and the exponent, in plain notation while the scale
// is -3 to 9. 1234.5 arrives as "1.2345e+03", giving digits "12345" and scale 4, hence "1234.5".
// 1e8 has scale 9 and becomes "100000000"; 1e9 has scale 10 and becomes "1E+09".
std::string FloatDefaultText(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, r.ptr);  // "-1.2345e-05": shortest digits that read back
  bool negative = !sci.empty() && sci[0] == '-';
  size_t e = sci.find('e');
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  int exp10 = std::stoi(sci.substr(e + 1));
  std::string out = negative ? "-" : "";
  int scale = exp10 + 1;  // digits before the decimal point
  if (scale > 9 || scale < -3) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    std::string ex = std::to_string(exp10 < 0 ? -exp10 : exp10);
    if (ex.size() < 2) ex.insert(0, 1, '0');
    out += std::string("E") + (exp10 < 0 ? "-" : "+") + ex;
  } else if (scale <= 0) {
    // 0.0001 has digit "1" and scale -3, so three zeros go in between; 0.00001 has scale -4 and
    // took the branch above as "1E-05".
    out += "0." + std::string(static_cast<size_t>(-scale), '0') + digits;
  } else if (static_cast<size_t>(scale) >= digits.size()) {
    out += digits + std::string(static_cast<size_t>(scale) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(scale)) + "." + digits.substr(static_cast<size_t>(scale));
  }
  return out;
}

std::optional<SocketServerHandshakeMessage_rsp> ParseHandshakeResponse(const uint8_t* data, size_t n) {
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line refuses.
  auto j = nlohmann::json::parse(data, data + n, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  SocketServerHandshakeMessage_rsp rsp;
  // Keys match in any case and unknown ones are skipped. The object iterates in sorted order, so
  // of "Heartbeat" and "heartbeat" the latter is read last, and its value wins unless it is null.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (IEquals(it.key(), "heartbeat")) {
      if (!ReadFloat(it.value(), rsp.heartbeat)) return std::nullopt;
    } else if (IEquals(it.key(), "md5")) {
      if (!ReadString(it.value(), rsp.md5)) return std::nullopt;
    }
  }
  // A NaN or infinite interval would never count down sensibly.
  if (!(rsp.heartbeat == rsp.heartbeat) || rsp.heartbeat > 1e9f) return std::nullopt;
  return rsp;
}

}  // namespace net_frame

// Frames may be split or joined in any way across calls: _readPhase and _byteIndex remember how
// far the current part has come, and the loop runs until the input is used up. Content is handed
// on as received, without applying Scramble.
GameSocketFrameReader::Result GameSocketFrameReader::Feed(const uint8_t* data, size_t n, const Sink& sink) {
  if (failed_) return Result::BadLength;
  size_t p = 0;
  for (;;) {
    switch (_readPhase) {
      case SocketReadPhase::Head: {
        if (p >= n) return Result::Ok;
        // If 3 head bytes came with the last call, only the remaining 2 are taken now.
        size_t need = net_frame::kHeadSize - _byteIndex;
        size_t take = std::min(need, n - p);
        std::memcpy(_headBytes + _byteIndex, data + p, take);
        p += take;
        _byteIndex += take;
        if (take < need) return Result::Ok;
        uint32_t len = (uint32_t(_headBytes[0]) << 24) | (uint32_t(_headBytes[1]) << 16) |
                       (uint32_t(_headBytes[2]) << 8) | uint32_t(_headBytes[3]);
        _msgType = _headBytes[4];
        _byteIndex = 0;
        uint32_t min = _msgType == net_frame::kTypeMessage ? 5 : 1;
        // Checked before the subtractions below, which would wrap around for a shorter length, and
        // before any memory is reserved for the content.
        if (len < min || len > max_length_) {
          // After a bad length the start of the next frame is unknown, so the failure is permanent
          // and later calls return at the top.
          failed_ = true;
          bad_length_ = len;
          return Result::BadLength;
        }
        if (_msgType == net_frame::kTypeMessage) {
          // The length includes the type byte and the 4 key bytes: a length of 7 leaves 2 bytes of
          // content.
          _contentBytes = engine::MakeBytes(len - 5);
          _readPhase = SocketReadPhase::Something;
        } else {
          _contentBytes = engine::MakeBytes(len - 1);
          _readPhase = SocketReadPhase::Content;
        }
        break;
      }
      case SocketReadPhase::Something: {
        if (p >= n) return Result::Ok;
        size_t need = net_frame::kKeysSize - _byteIndex;
        size_t take = std::min(need, n - p);
        std::memcpy(_somethingBytes + _byteIndex, data + p, take);
        p += take;
        _byteIndex += take;
        if (take < need) return Result::Ok;
        _byteIndex = 0;
        _readPhase = SocketReadPhase::Content;
        break;
      }
      case SocketReadPhase::Content: {
        size_t size = _contentBytes->size();
        // Empty content needs no further input, so a frame such as the heartbeat is delivered as
        // soon as its head is complete, even when `p` has reached `n`.
        if (size > 0) {
          if (p >= n) return Result::Ok;
          size_t need = size - _byteIndex;
          size_t take = std::min(need, n - p);
          std::memcpy(_contentBytes->data() + _byteIndex, data + p, take);
          p += take;
          _byteIndex += take;
          if (take < need) return Result::Ok;
        }
        GameSocketFrame frame;
        frame.type = static_cast<uint8_t>(_msgType);
        if (_msgType == net_frame::kTypeMessage) {
          frame.mainKey = (_somethingBytes[0] << 8) | _somethingBytes[1];
          frame.sonKey = (_somethingBytes[2] << 8) | _somethingBytes[3];
        }
        frame.content = std::move(_contentBytes);
        // The reader is put back to the head phase before the sink runs, so during the call it
        // already stands at a frame boundary and holds nothing of the delivered frame.
        _contentBytes.reset();
        _byteIndex = 0;
        _readPhase = SocketReadPhase::Head;
        sink(std::move(frame));
        break;
      }
    }
  }
}
