// One game-server connection over KCP on UDP: the events, records and
// handshake of the TCP server, with datagram payloads led by a type byte
// (1 message with two big-endian keys, 2 handshake JSON, 3 heartbeat,
// 4 server close) and no length field or scramble.
//
// The KCP control object is main-thread only: the server's Asio I/O thread
// receives into a bounded queue, and each fixed step feeds that queue to the
// control object's input before its update. Sends leave through the I/O
// thread, each from its own copy, so no socket object is touched by two
// threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "src/net/game_socket_frame.h"
#include "src/net/game_socket_server.h"
#include "src/net/heartbeat.h"
#include "src/shell/updatable_mgr.h"

namespace engine::kcp {
class Kcp;
}

class KcpSocketServer : public GameSocketServer, public Updatable::IFixedUpdatable {
 public:
  struct Options {
    /// A uniform random number from 0 to 1 inclusive, choosing the local
    /// port floor(r * 1000) + 18800 (default: a randomly seeded engine).
    std::function<double()> random;
    /// Monotonic milliseconds for the control object (default: the steady clock).
    std::function<uint32_t()> clock;
  };

  static constexpr int kPortBase = 18800;
  static constexpr int kPortSpan = 1000;
  /// Other picks of the range after a taken port.
  static constexpr int kPortRetries = 10;
  /// Datagrams held between two steps; more are dropped (KCP resends them).
  static constexpr size_t kReceiveQueueBound = 4096;

  explicit KcpSocketServer(GameSocketType socketType, Options options = {});
  /// Ends the I/O thread (if any) and waits for it.
  ~KcpSocketServer() override;
  KcpSocketServer(const KcpSocketServer&) = delete;
  KcpSocketServer& operator=(const KcpSocketServer&) = delete;

  GameSocketType SocketType() const override { return socket_type_; }
  std::optional<std::string> MD5() const override { return md5_; }

  /* MAIN THREAD */

  /// Registers the fixed step, binds a local port, connects the UDP socket to
  /// ip (numeric) and port, and sends the handshake. A failure logs and closes.
  void Connect(const std::string& ip, int port) override;
  /// Sends byte 1, the two keys and the bytes as one KCP message.
  void SendMessage(int mainKey, int sonKey, const engine::ByteArray& data) override;
  /// Drops the queued messages, closes the socket and dispatches
  /// "SocketOnClose" at once; a second call only logs.
  void Disconnect() override;
  /// Asks the manager to disconnect this very server.
  void Close();
  /// Heartbeat, input, update, the messages taken, then delivery.
  void FixedUpdate(float deltaTime) override;

  bool CanRetire() const override { return _isDead || !started_; }
  void Join() override;

  /* STATE (tests) */

  bool IsDead() const { return _isDead; }
  /// The bound local port (0 before Connect binds one); also the conversation id.
  int LocalPort() const { return local_port_; }
  /// The control object's conversation id (0 before Connect creates it).
  uint32_t Conv() const;
  size_t PendingMessages() const { return _messages.size(); }
  /// Datagrams dropped because the receive queue was full, and sends that failed.
  size_t DroppedReceives() const { return dropped_receives_.load(); }
  size_t FailedSends() const { return failed_sends_.load(); }

 private:
  struct Io;  // the Asio side, in the .cpp

  void Output(const uint8_t* data, size_t n);
  bool SendRaw(const std::vector<uint8_t>& message);
  void HandleMessage(const uint8_t* data, size_t n);
  void DeliverMessages();
  void DispatchOpen();
  void ReceiveFailed(const std::string& why);

  const GameSocketType socket_type_;
  const std::string name_;
  Options options_;
  std::optional<std::string> md5_;
  bool _isDead = false;
  std::deque<GameSocketMessage> _messages;
  bool _nextFrameDispatchOpenEvent = false;
  std::unique_ptr<Io> client;  // the UDP socket, its I/O thread and queues
  std::unique_ptr<engine::kcp::Kcp> kcp;
  HeartbeatCountdown hb_;
  int local_port_ = 0;
  bool started_ = false;
  std::vector<uint8_t> send_buf_;            // a message being encoded, reused
  std::vector<uint8_t> recv_buf_;            // the message being taken, reused
  std::vector<std::vector<uint8_t>> taken_;  // datagrams moved out of the queue, reused
  std::atomic<size_t> dropped_receives_{0};
  std::atomic<size_t> failed_sends_{0};
};
