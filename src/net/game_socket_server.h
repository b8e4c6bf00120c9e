// What the socket manager needs of a game-server connection, whatever its
// transport (TCP with a socket thread, KCP over UDP in the fixed step).
#pragma once

#include <optional>
#include <string>

#include "engine/core/object.h"
#include "src/net/game_socket_frame.h"

class GameSocketServer {
 public:
  virtual ~GameSocketServer() = default;

  virtual GameSocketType SocketType() const = 0;
  /// The md5 of the last handshake response; none at first.
  virtual std::optional<std::string> MD5() const = 0;
  /// Starts connecting (main thread).
  virtual void Connect(const std::string& ip, int port) = 0;
  /// Sends one message; an absent buffer counts as empty (main thread).
  virtual void SendMessage(int mainKey, int sonKey, const engine::ByteArray& data) = 0;
  /// Ends the connection; "SocketOnClose" follows (main thread).
  virtual void Disconnect() = 0;
  /// "SocketOnClose" has been dispatched, or the server never started: it may be freed.
  virtual bool CanRetire() const = 0;
  /// Waits for any thread of the server to end (main thread, after the close).
  virtual void Join() {}
};
