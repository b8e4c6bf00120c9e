// One TCP connection to a game server.
//
// Each server owns one socket thread running its own io_context: a 10 ms
// loop timer (connects and sends queued by the main thread, the heartbeat),
// the connect, the receive into one reused 2048-byte buffer with the frame
// reader, and the writes. Every completion runs on that thread, so the
// socket-side state (reader, heartbeat, write queue) has one owner. Two
// queues of operator records are the only channels to the main thread, which
// delivers messages and events at each fixed step of the update registry.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/core/concurrent_queue.h"
#include "engine/core/object.h"
#include "src/net/game_socket_frame.h"
#include "src/net/game_socket_server.h"
#include "src/net/heartbeat.h"
#include "src/shell/updatable_mgr.h"

/// A record passed through the operator queues.
///   to the socket thread: 6 connect (ip, port in mainKey), 7 send (keys, content2)
///   to the main thread:   1 message (keys, content), 2 closed for good,
///                         3 open (handshake done), 4 close request
struct NetOperator {
  int type = 0;
  int mainKey = 0;
  int sonKey = 0;
  std::string ip;
  engine::ByteArray content;
  engine::ByteArray content2;

  static NetOperator Make(int type, int mainKey = 0, int sonKey = 0) {
    NetOperator op;
    op.type = type;
    op.mainKey = mainKey;
    op.sonKey = sonKey;
    return op;
  }
};

class SocketServer : public GameSocketServer, public Updatable::IFixedUpdatable {
 public:
  explicit SocketServer(GameSocketType socketType);
  /// Ends the socket thread (if any) and waits for it.
  ~SocketServer() override;
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  GameSocketType SocketType() const override { return socket_type_; }
  /// The md5 of the last handshake response; none at first.
  std::optional<std::string> MD5() const override;

  /* MAIN THREAD */

  /// Starts the socket thread if needed, registers the fixed step and queues the connect.
  void Connect(const std::string& ip, int port) override;
  /// Queues a message. The bytes are copied here, so the caller keeps its buffer.
  void SendMessage(int mainKey, int sonKey, const engine::ByteArray& data) override;
  /// Asks the socket thread to shut the connection down.
  void Disconnect() override;
  /// The main-thread half: operators from the socket side, then message delivery.
  void FixedUpdate(float deltaTime) override;

  /* STATE (tests and the manager) */

  /// The socket thread has been started and not yet joined.
  bool HasThread() const { return thread_started_ && !joined_; }
  /// "SocketOnClose" has been dispatched (the socket thread is ending or over).
  bool IsCloseDelivered() const { return close_delivered_; }
  /// Waits for the socket thread to end (main thread; after the close was delivered it is immediate).
  void Join() override;
  bool CanRetire() const override { return close_delivered_ || !HasThread(); }
  /// Messages waiting for delivery on the main thread.
  size_t PendingMessages() const { return _messages.size(); }
  /// Operators from the socket side not yet taken by the fixed step.
  size_t PendingMainOperators() const { return mainThreadOperators.Count(); }

 private:
  struct Net;  // the socket thread's side (Asio), in the .cpp

  void EnqueueMessage(GameSocketMessage msg);
  void DeliverMessages();
  void Wake();

  const GameSocketType socket_type_;
  std::unique_ptr<Net> net_;
  std::deque<GameSocketMessage> _messages;
  engine::ConcurrentQueue<NetOperator> netThreadOperators;
  engine::ConcurrentQueue<NetOperator> mainThreadOperators;
  std::atomic<bool> socketClose{false};
  std::recursive_mutex lock_;
  bool thread_started_ = false;
  bool joined_ = false;
  bool close_delivered_ = false;

  friend struct Net;
};
