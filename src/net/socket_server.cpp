// Storage and threads. The main thread owns `_messages`, the update
// registration and the events; it talks to the socket side only through
// `netThreadOperators` (plus a wake-up post so a send leaves without waiting
// for the next loop pass) and the atomic `socketClose`. The socket thread
// runs the io_context: the loop timer, the connect, the receive with the
// frame reader, the write queue and the heartbeat all execute there, one at
// a time, so none of their fields needs a lock. Results go back through
// `mainThreadOperators`. Settings (scramble key, length bound, connect
// time-out) are read on the main thread at construction.
//
// Writes: one queue, one write in flight, so frames never interleave; the
// handshake goes first once the connect completes. Countdowns use measured
// steady time. A close is requested once (operator 4); the main thread turns
// it into a disconnect through the manager.
#include "src/net/socket_server.h"

#include <charconv>
#include <chrono>
#include <thread>

#include <asio.hpp>

#include "engine/core/dispatcher.h"
#include "engine/core/live_counters.h"
#include "engine/core/log.h"
#include "src/net/net_mgr.h"
#include "src/shell/call_ts.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLoopInterval = std::chrono::milliseconds(10);
constexpr size_t kReceiveSize = 2048;

enum class SendKind { Message, Handshake, Heartbeat };

}  // namespace

struct SocketServer::Net {
  explicit Net(SocketServer& s)
      : owner(s),
        name(GameSocketTypeName(s.socket_type_)),
        io(1),
        loop_timer(io),
        connect_timer(io),
        resolver(io),
        _socket(io),
        reader(net_frame::MaxFrameLengthFromSettings()),
        scramble_key(net_frame::ScrambleKeyFromSettings()),
        connect_timeout(BuildConfig::GetDouble(net_frame::kConnectTimeoutSetting, 0)) {}

  SocketServer& owner;
  const std::string name;
  asio::io_context io;
  asio::steady_timer loop_timer;
  asio::steady_timer connect_timer;
  asio::ip::tcp::resolver resolver;
  asio::ip::tcp::socket _socket;
  std::thread thread;

  // Socket-thread state.
  bool _isDead = false;
  bool _isLink = false;
  bool connected = false;
  bool connect_done = false;
  bool close_requested = false;
  uint8_t _receiveBytes[kReceiveSize] = {};
  GameSocketFrameReader reader;
  const uint8_t scramble_key;
  const double connect_timeout;
  std::deque<std::pair<engine::Bytes, SendKind>> writes;
  bool writing = false;
  size_t in_flight = 0;
  std::vector<asio::const_buffer> gather;
  Clock::time_point last_pass;
  std::atomic<bool> wake_pending{false};

  HeartbeatCountdown hb;

  mutable std::mutex md5_mu;
  std::optional<std::string> md5;

  bool closing() const { return owner.socketClose.load(); }

  /* LOOP */

  void ThreadMain() {
    engine::LogWarning("Socket线程开始");
    last_pass = Clock::now();
    ArmLoop();
    try {
      io.run();
    } catch (const std::exception& e) {
      // A handler should never throw; if one does, the connection ends cleanly.
      engine::LogError("SocketServer " + name + " " + e.what());
    }
    hb.Stop();
    asio::error_code ec;
    resolver.cancel();
    connect_timer.cancel();
    loop_timer.cancel();
    _socket.shutdown(asio::socket_base::shutdown_both, ec);
    if (!ec) _socket.close(ec);
    if (ec) {
      engine::LogError("SocketServer " + name + " 断开时发生了异常。" + ec.message());
      asio::error_code ignore;
      _socket.close(ignore);
    }
    // Let the cancelled completions run; they see the close flag and do nothing.
    io.restart();
    io.poll();
    _isDead = true;
    _isLink = false;
    owner.mainThreadOperators.Enqueue(NetOperator::Make(2));
    engine::LogWarning("Socket线程结束");
  }

  void ArmLoop() {
    loop_timer.expires_after(kLoopInterval);
    loop_timer.async_wait([this](const asio::error_code& ec) {
      if (ec) return;
      if (closing()) {
        io.stop();
        return;
      }
      Pass();
      if (closing()) {
        io.stop();
        return;
      }
      ArmLoop();
    });
  }

  void Pass() {
    DrainOperators();
    auto now = Clock::now();
    float step = std::chrono::duration<float>(now - last_pass).count();
    last_pass = now;
    HBUpdate(step);
  }

  void DrainOperators() {
    NetOperator op;
    while (!closing() && owner.netThreadOperators.TryDequeue(op)) {
      try {
        switch (op.type) {
          case 7:
            SonThreadSendMessage(op);
            break;
          case 6:
            SonThreadConnect(op);
            break;
          default:
            throw std::runtime_error("not found net operator: " + std::to_string(op.type));
        }
      } catch (const std::exception& e) {
        engine::LogError(e.what());
      }
    }
  }

  /// Queues operator 4 once; the main thread turns it into a disconnect.
  void Close() {
    if (close_requested) return;
    close_requested = true;
    engine::LogWarning("向主线压入Socket关闭消息");
    owner.mainThreadOperators.Enqueue(NetOperator::Make(4));
  }

  /* CONNECT */

  void SonThreadConnect(const NetOperator& op) {
    int port = op.mainKey;
    engine::LogInfo("Connect! SocketType = " + name + ", IP = " + op.ip + ", Port = " + std::to_string(port));
    if (GlobalVar::FakeDisconnect.load()) {
      engine::LogInfo("SocketServer " + name + " 假断连！");
      Close();
      return;
    }
    try {
      if (port < 0 || port > 65535) throw std::out_of_range("port out of range: " + std::to_string(port));
      if (!_socket.is_open()) _socket.open(asio::ip::tcp::v4());
    } catch (const std::exception& e) {
      engine::LogInfo("SocketServer " + name + " 连接时发生了异常。" + e.what());
      Close();
      return;
    }
    if (connect_timeout > 0) {
      connect_timer.expires_after(
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(connect_timeout)));
      connect_timer.async_wait([this](const asio::error_code& ec) {
        if (ec || connect_done || closing()) return;
        connect_done = true;
        engine::LogInfo("SocketServer " + name + " 连接时发生了异常。" + "connect timed out");
        asio::error_code ignore;
        resolver.cancel();
        _socket.cancel(ignore);
        Close();
      });
    }
    resolver.async_resolve(
        asio::ip::tcp::v4(), op.ip, std::to_string(port),
        [this](const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
          if (connect_done || closing()) return;
          if (ec) {
            OnConnected(ec);
            return;
          }
          asio::async_connect(
              _socket, results,
              [this](const asio::error_code& ec2, const asio::ip::tcp::endpoint&) { OnConnected(ec2); });
        });
  }

  void OnConnected(const asio::error_code& ec) {
    if (connect_done || closing()) return;
    connect_done = true;
    connect_timer.cancel();
    if (GlobalVar::FakeDisconnect.load()) {
      engine::LogInfo("SocketServer " + name + " 假断连！");
      Close();
      return;
    }
    if (ec) {
      engine::LogInfo("SocketServer " + name + " 握手时发生了异常。" + ec.message());
      Close();
      return;
    }
    connected = true;
    asio::error_code ignore;
    _socket.set_option(asio::ip::tcp::no_delay(true), ignore);
    Receive();
    SocketServerHandshakeMessage_req req;
    req.md5 = CurrentMd5();
    writes.emplace_front(net_frame::EncodeHandshakeRequest(req), SendKind::Handshake);
    StartWrite();
  }

  std::optional<std::string> CurrentMd5() const {
    std::lock_guard<std::mutex> lock(md5_mu);
    return md5;
  }

  /* RECEIVE */

  void Receive() {
    _socket.async_read_some(asio::buffer(_receiveBytes, kReceiveSize),
                            [this](const asio::error_code& ec, size_t n) { OnReceive(ec, n); });
  }

  void OnReceive(const asio::error_code& ec, size_t n) {
    if (closing() || close_requested) return;
    if (ec == asio::error::eof || (!ec && n < 1)) {
      engine::LogWarning("接收0字节，Socket关闭");
      Close();
      return;
    }
    if (ec) {
      engine::LogInfo("SocketServer " + name + " 接收消息时发生了异常。" + ec.message());
      Close();
      return;
    }
    std::string failure;
    auto result = reader.Feed(_receiveBytes, n, [&](GameSocketFrame&& f) {
      if (failure.empty()) HandleMsg(std::move(f), failure);
    });
    if (result == GameSocketFrameReader::Result::BadLength)
      failure = "bad frame length " + std::to_string(reader.lastBadLength());
    if (!failure.empty()) {
      engine::LogInfo("SocketServer " + name + " 接收消息时发生了异常。" + failure);
      Close();
      return;
    }
    Receive();
  }

  void HandleMsg(GameSocketFrame&& f, std::string& failure) {
    switch (f.type) {
      case net_frame::kTypeHeartbeat:
        hb.Answered();
        break;
      case net_frame::kTypeHandshake:
        DealHandshake(*f.content, failure);
        break;
      case net_frame::kTypeMessage: {
        net_frame::Scramble(f.content->data(), f.content->size(), scramble_key);
        NetOperator op = NetOperator::Make(1, f.mainKey, f.sonKey);
        op.content = std::move(f.content);
        owner.mainThreadOperators.Enqueue(std::move(op));
        break;
      }
      default:
        break;
    }
  }

  void DealHandshake(const engine::Bytes& payload, std::string& failure) {
    auto rsp = net_frame::ParseHandshakeResponse(payload.data(), payload.size());
    if (!rsp) {
      failure = "bad handshake payload";
      return;
    }
    if (rsp->heartbeat > 0) {
      hb.Start(rsp->heartbeat);
      _isLink = true;
    }
    {
      std::lock_guard<std::mutex> lock(md5_mu);
      md5 = rsp->md5;
    }
    // Queued straight away (same thread as the receive), so the open event
    // always reaches the main thread before the messages behind it.
    owner.mainThreadOperators.Enqueue(NetOperator::Make(3));
  }

  /* SEND */

  void SonThreadSendMessage(const NetOperator& op) {
    if (!op.content2) throw std::invalid_argument("SendMessage: data is null");
    QueueWrite(net_frame::EncodeMessage(op.mainKey, op.sonKey, op.content2.get(), scramble_key),
               SendKind::Message);
  }

  void QueueWrite(engine::Bytes frame, SendKind kind) {
    writes.emplace_back(std::move(frame), kind);
    StartWrite();
  }

  // Everything queued goes out in one gathered write; the next write starts
  // only when it has completed, so frames never interleave.
  void StartWrite() {
    if (writing || !connected || writes.empty() || close_requested) return;
    writing = true;
    in_flight = writes.size();
    gather.clear();
    for (auto& w : writes) gather.emplace_back(asio::buffer(w.first));
    asio::async_write(_socket, gather, [this](const asio::error_code& ec, size_t) { OnWritten(ec); });
  }

  void OnWritten(const asio::error_code& ec) {
    writing = false;
    if (closing()) return;
    if (ec) {
      SendKind kind = SendKind::Heartbeat;
      for (size_t i = 0; i < in_flight; ++i)
        if (writes[i].second != SendKind::Heartbeat) kind = writes[i].second;
      writes.clear();
      if (kind == SendKind::Message)
        engine::LogError("SocketServer " + name + " 发送消息时发生了异常。" + ec.message());
      else if (kind == SendKind::Handshake)
        engine::LogInfo("SocketServer " + name + " 握手时发生了异常。" + ec.message());
      else
        engine::LogInfo("SocketServer " + name + " 发送心跳时发生了异常。" + ec.message());
      Close();
      return;
    }
    writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(in_flight));
    in_flight = 0;
    StartWrite();
  }

  /* HEARTBEAT */

  void HBUpdate(float step) {
    if (!_isLink) return;
    hb.Step(
        step, [this] { SendHB(); }, [this] { OnHBTimeout(); });
  }

  void SendHB() { QueueWrite(net_frame::HeartbeatFrame(), SendKind::Heartbeat); }

  void OnHBTimeout() {
    engine::LogWarning("心跳超时！！" + net_frame::FloatDefaultText(hb._hbTimeoutDuration) + "_" +
                       net_frame::FloatDefaultText(hb._hbTimeoutCD) + "_" + name);
    Close();
  }
};

namespace {
// Socket threads started and not yet joined (main thread only).
size_t g_live_threads = 0;
}  // namespace
ENGINE_LIVE_COUNTER("socket server threads", [] { return g_live_threads; })

SocketServer::SocketServer(GameSocketType socketType)
    : socket_type_(socketType), net_(std::make_unique<Net>(*this)) {}

SocketServer::~SocketServer() {
  socketClose = true;
  if (thread_started_ && !joined_) {
    net_->io.stop();
    Join();
  }
  if (Updatable::UpdatableMgr::HasInst()) Updatable::UpdatableMgr::Inst()->TryOff(this);
}

std::optional<std::string> SocketServer::MD5() const { return net_->CurrentMd5(); }

void SocketServer::Join() {
  if (thread_started_ && !joined_) {
    if (net_->thread.joinable()) net_->thread.join();
    joined_ = true;
    --g_live_threads;
  }
}

void SocketServer::Wake() {
  // One wake-up in flight is enough: it drains everything queued before it runs.
  if (net_->wake_pending.exchange(true)) return;
  asio::post(net_->io, [n = net_.get()] {
    n->wake_pending = false;
    if (n->closing())
      n->io.stop();
    else
      n->DrainOperators();
  });
}

void SocketServer::Connect(const std::string& ip, int port) {
  if (!thread_started_) {
    thread_started_ = true;
    net_->thread = std::thread([n = net_.get()] { n->ThreadMain(); });
    ++g_live_threads;
  }
  Updatable::UpdatableMgr::Inst()->TryOn(this);
  NetOperator op = NetOperator::Make(6, port);
  op.ip = ip;
  netThreadOperators.Enqueue(std::move(op));
  Wake();
}

void SocketServer::SendMessage(int mainKey, int sonKey, const engine::ByteArray& data) {
  NetOperator op = NetOperator::Make(7, mainKey, sonKey);
  // The socket thread works on its own copy; the script's buffer stays the script's.
  if (data) op.content2 = engine::MakeBytes(*data);
  netThreadOperators.Enqueue(std::move(op));
  if (thread_started_) Wake();
}

void SocketServer::Disconnect() {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  engine::LogInfo("Disconnect! SocketType = " + GameSocketTypeName(socket_type_));
  engine::LogWarning("主线程断开连接");
  socketClose = true;
  if (thread_started_) Wake();
}

void SocketServer::EnqueueMessage(GameSocketMessage msg) {
  std::lock_guard<std::recursive_mutex> lock(lock_);
  _messages.push_back(std::move(msg));
}

void SocketServer::DeliverMessages() {
  // Taken off the queue before the handler runs: a handler that throws does
  // not get the same message again at the next step.
  while (!_messages.empty()) {
    GameSocketMessage msg = std::move(_messages.front());
    _messages.pop_front();
    CallTS::CallHandleProtoReceive(msg.mainKey, msg.sonKey, std::move(msg.content));
  }
}

void SocketServer::FixedUpdate(float deltaTime) {
  (void)deltaTime;
  std::lock_guard<std::recursive_mutex> lock(lock_);
  NetOperator op;
  while (mainThreadOperators.TryDequeue(op)) {
    try {
      switch (op.type) {
        case 1: {
          GameSocketMessage msg{op.mainKey, op.sonKey, op.content ? op.content : engine::MakeBytes()};
          EnqueueMessage(std::move(msg));
          break;
        }
        case 2: {
          // The close must reach the script even when a message handler fails.
          while (!_messages.empty()) {
            try {
              DeliverMessages();
            } catch (const std::exception& e) {
              engine::LogError(e.what());
            }
          }
          Updatable::UpdatableMgr::Inst()->TryOff(this);
          close_delivered_ = true;
          engine::PostToMainThread([] { NetMgr::PruneRetired(); });
          EventCenter::Dispatch(TSEvent::SocketOnClose, {engine::Object(static_cast<int>(socket_type_))});
          break;
        }
        case 3:
          EventCenter::Dispatch(TSEvent::SocketOnOpen, {engine::Object(static_cast<int>(socket_type_))});
          break;
        case 4:
          NetMgr::Instance()->OnCloseRequest(this);
          break;
        default:
          throw std::runtime_error("not found net operator: " + std::to_string(op.type));
      }
    } catch (const std::exception& e) {
      engine::LogError(e.what());
    }
  }
  DeliverMessages();
}
