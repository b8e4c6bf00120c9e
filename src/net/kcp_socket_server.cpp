// Storage and threads. The main thread owns everything but `Io`: the control
// object, the message queue, the heartbeat and the events. `Io` holds the
// UDP socket and its io_context, run by one I/O thread once Connect has set
// the socket up; from then on only that thread touches the socket. It
// receives into one buffer and appends each datagram to `inbox` (bounded,
// its storage recycled through `spare`), which the fixed step swaps out and
// feeds to the control object. The control object's output copies each
// datagram into a pooled buffer of `outbox` and posts one drain; the drain
// sends and gives the buffers back. A send error is a lost datagram.
//
// Re-entry: Disconnect dispatches "SocketOnClose" at once, from the manager
// or from this server's own tick; the tick checks `_isDead` after every step
// that can close and stops there. The server is freed only by the posted
// prune of the manager, never under its own tick.
#include "src/net/kcp_socket_server.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include <asio.hpp>

#include "engine/core/check.h"
#include "engine/core/dispatcher.h"
#include "engine/core/live_counters.h"
#include "engine/core/log.h"
#include "engine/net/kcp/kcp.h"
#include "src/net/net_mgr.h"
#include "src/shell/call_ts.h"
#include "src/shell/event_center.h"

namespace {

constexpr size_t kReceiveSize = 2048;
constexpr int kInterval = 30;
constexpr int kWindow = 256;

uint32_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double DefaultRandom() {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, KcpSocketServer::kPortSpan)(engine) /
         static_cast<double>(KcpSocketServer::kPortSpan);
}

// Errors a connected UDP socket reports for an earlier datagram's ICMP answer:
// the far end is not (yet) listening; the receive goes on.
bool TransientReceiveError(const asio::error_code& ec) {
  return ec == asio::error::connection_refused || ec == asio::error::host_unreachable ||
         ec == asio::error::network_unreachable || ec == asio::error::connection_reset ||
         ec == asio::error::message_size;
}

}  // namespace

namespace {
// I/O threads started and not yet joined.
std::atomic<size_t> g_kcp_threads{0};
}  // namespace
ENGINE_LIVE_COUNTER("KCP socket threads", [] { return g_kcp_threads.load(); })

struct KcpSocketServer::Io {
  explicit Io(KcpSocketServer& s) : owner(s), io(1), socket(io), guard(asio::make_work_guard(io)) {}

  KcpSocketServer& owner;
  asio::io_context io;
  asio::ip::udp::socket socket;
  asio::executor_work_guard<asio::io_context::executor_type> guard;
  asio::ip::udp::endpoint EndPoint;
  std::thread thread;
  // Set by Disconnect; the receive loop ends at its next completion.
  std::atomic<bool> tokenSource{false};
  uint8_t rx[kReceiveSize] = {};

  std::mutex in_mu;
  std::vector<std::vector<uint8_t>> inbox;
  std::vector<std::vector<uint8_t>> spare;
  std::optional<std::string> receive_error;

  std::mutex out_mu;
  std::vector<std::vector<uint8_t>> outbox;
  std::vector<std::vector<uint8_t>> out_spare;
  std::vector<std::vector<uint8_t>> sending;  // the I/O thread's batch
  std::atomic<bool> drain_posted{false};

  /* I/O THREAD */

  void Receive() {
    socket.async_receive(asio::buffer(rx), [this](const asio::error_code& ec, size_t n) {
      if (tokenSource.load() || ec == asio::error::operation_aborted) return;
      if (ec && !TransientReceiveError(ec)) {
        std::lock_guard<std::mutex> lock(in_mu);
        receive_error = ec.message();
        return;  // the loop ends here; the next step closes
      }
      if (!ec) {
        std::lock_guard<std::mutex> lock(in_mu);
        if (inbox.size() >= kReceiveQueueBound) {
          ++owner.dropped_receives_;
        } else {
          std::vector<uint8_t> d;
          if (!spare.empty()) {
            d = std::move(spare.back());
            spare.pop_back();
          }
          d.assign(rx, rx + n);
          inbox.push_back(std::move(d));
        }
      }
      Receive();
    });
  }

  void Drain() {
    drain_posted = false;
    {
      std::lock_guard<std::mutex> lock(out_mu);
      sending.swap(outbox);
    }
    for (auto& d : sending) {
      asio::error_code ec;
      if (!tokenSource.load()) socket.send(asio::buffer(d), 0, ec);
      if (ec) ++owner.failed_sends_;
    }
    std::lock_guard<std::mutex> lock(out_mu);
    for (auto& d : sending) out_spare.push_back(std::move(d));
    sending.clear();
  }

  void Shut() {
    asio::error_code ec;
    socket.cancel(ec);
    asio::error_code ec2;
    socket.close(ec2);
    if (ec2) engine::LogError("SocketServer " + owner.name_ + " 断开时发生了异常。" + ec2.message());
    guard.reset();
  }

  /* MAIN THREAD */

  void Queue(const uint8_t* data, size_t n) {
    {
      std::lock_guard<std::mutex> lock(out_mu);
      std::vector<uint8_t> d;
      if (!out_spare.empty()) {
        d = std::move(out_spare.back());
        out_spare.pop_back();
      }
      d.assign(data, data + n);
      outbox.push_back(std::move(d));
    }
    if (!drain_posted.exchange(true)) asio::post(io, [this] { Drain(); });
  }

  void Stop() {
    tokenSource = true;
    if (thread.joinable()) {
      asio::post(io, [this] { Shut(); });
    } else {
      Shut();
    }
  }

  void Join() {
    if (thread.joinable()) {
      thread.join();
      --g_kcp_threads;
    }
  }
};

KcpSocketServer::KcpSocketServer(GameSocketType socketType, Options options)
    : socket_type_(socketType), name_(GameSocketTypeName(socketType)), options_(std::move(options)) {
  if (!options_.random) options_.random = DefaultRandom;
  if (!options_.clock) options_.clock = SteadyMs;
}

KcpSocketServer::~KcpSocketServer() {
  if (client) {
    client->tokenSource = true;
    if (client->thread.joinable()) {
      client->io.stop();
      client->Join();
    }
  }
  if (Updatable::UpdatableMgr::HasInst()) Updatable::UpdatableMgr::Inst()->TryOff(this);
}

uint32_t KcpSocketServer::Conv() const { return kcp ? kcp->conv() : 0; }

void KcpSocketServer::Join() {
  if (client) client->Join();
}

void KcpSocketServer::Connect(const std::string& ip, int port) {
  CHECK(engine::IsMainThread());
  engine::LogInfo("Connect! SocketType = " + name_ + ", IP = " + ip + ", Port = " + std::to_string(port));
  Updatable::UpdatableMgr::Inst()->TryOn(this);
  started_ = true;
  try {
    if (client) throw std::logic_error("already connected");
    client = std::make_unique<Io>(*this);
    auto& sock = client->socket;
    sock.open(asio::ip::udp::v4());
    // A taken port: a few other picks of the range.
    asio::error_code ec;
    for (int attempt = 0; attempt <= kPortRetries; ++attempt) {
      double r = options_.random();
      int p = kPortBase + static_cast<int>(std::floor(std::clamp(r, 0.0, 1.0) * kPortSpan));
      sock.bind(asio::ip::udp::endpoint(asio::ip::udp::v4(), static_cast<unsigned short>(p)), ec);
      if (!ec) {
        local_port_ = p;
        break;
      }
      if (ec != asio::error::address_in_use && ec != asio::error::access_denied) break;
    }
    if (ec) throw asio::system_error(ec);
    kcp = std::make_unique<engine::kcp::Kcp>(
        static_cast<uint32_t>(local_port_),
        [this](std::span<const uint8_t> d) { Output(d.data(), d.size()); });
    kcp->NoDelay(1, kInterval, 2, true);
    kcp->WndSize(kWindow, kWindow);
    if (port < 0 || port > 65535) throw std::out_of_range("port out of range: " + std::to_string(port));
    client->EndPoint =
        asio::ip::udp::endpoint(asio::ip::make_address_v4(ip), static_cast<unsigned short>(port));
    // Connected, the kernel drops datagrams from any other sender.
    sock.connect(client->EndPoint);
    client->Receive();
    client->thread = std::thread([io = client.get()] { io->io.run(); });
    ++g_kcp_threads;
    SocketServerHandshakeMessage_req req;
    req.md5 = md5_;
    std::string json = net_frame::HandshakeRequestJson(req);
    send_buf_.assign(1, net_frame::kTypeHandshake);
    send_buf_.insert(send_buf_.end(), json.begin(), json.end());
    if (!SendRaw(send_buf_)) throw std::runtime_error("handshake refused by KCP");
  } catch (const std::exception& e) {
    engine::LogInfo("SocketServer " + name_ + " 连接时发生了异常。" + e.what());
    Close();
  }
}

bool KcpSocketServer::SendRaw(const std::vector<uint8_t>& message) {
  CHECK(engine::IsMainThread());
  return kcp->Send(std::span<const uint8_t>(message.data(), message.size())) >= 0;
}

void KcpSocketServer::Output(const uint8_t* data, size_t n) {
  if (_isDead || !client) return;
  client->Queue(data, n);
}

void KcpSocketServer::SendMessage(int mainKey, int sonKey, const engine::ByteArray& data) {
  if (_isDead) return;
  try {
    if (!kcp) throw std::logic_error("not connected");
    send_buf_.clear();
    send_buf_.push_back(net_frame::kTypeMessage);
    send_buf_.push_back(static_cast<uint8_t>((mainKey >> 8) & 0xFF));
    send_buf_.push_back(static_cast<uint8_t>(mainKey & 0xFF));
    send_buf_.push_back(static_cast<uint8_t>((sonKey >> 8) & 0xFF));
    send_buf_.push_back(static_cast<uint8_t>(sonKey & 0xFF));
    if (data) send_buf_.insert(send_buf_.end(), data->begin(), data->end());
    if (!SendRaw(send_buf_))
      throw std::length_error("message of " + std::to_string(send_buf_.size()) + " bytes refused by KCP");
  } catch (const std::exception& e) {
    engine::LogError("SocketServer " + name_ + " 发送消息时发生了异常。" + e.what());
    Close();
  }
}

void KcpSocketServer::Close() { NetMgr::Instance()->OnCloseRequest(this); }

void KcpSocketServer::Disconnect() {
  engine::LogWarning("Disconnect! SocketType = " + name_ + "," + (_isDead ? "True" : "False"));
  if (_isDead) return;
  hb_.Stop();
  _messages.clear();
  _nextFrameDispatchOpenEvent = false;
  if (client) client->Stop();
  _isDead = true;
  Updatable::UpdatableMgr::Inst()->TryOff(this);
  engine::PostToMainThread([] { NetMgr::PruneRetired(); });
  try {
    EventCenter::Dispatch(TSEvent::SocketOnClose, {engine::Object(static_cast<int>(socket_type_))});
  } catch (const std::exception& e) {
    engine::LogError(e.what());
  }
}

void KcpSocketServer::ReceiveFailed(const std::string& why) {
  engine::LogInfo("SocketServer " + name_ + " 接收消息时发生了异常。" + why);
}

void KcpSocketServer::DeliverMessages() {
  // Taken off the queue before the handler runs: a handler that throws does
  // not get the same message again at the next step.
  while (!_isDead && !_messages.empty()) {
    GameSocketMessage msg = std::move(_messages.front());
    _messages.pop_front();
    CallTS::CallHandleProtoReceive(msg.mainKey, msg.sonKey, std::move(msg.content));
  }
}

void KcpSocketServer::DispatchOpen() {
  if (_isDead || !_nextFrameDispatchOpenEvent) return;
  _nextFrameDispatchOpenEvent = false;
  EventCenter::Dispatch(TSEvent::SocketOnOpen, {engine::Object(static_cast<int>(socket_type_))});
}

void KcpSocketServer::HandleMessage(const uint8_t* data, size_t n) {
  if (n == 0) {
    ReceiveFailed("empty message");
    return;
  }
  switch (data[0]) {
    case net_frame::kTypeMessage: {
      if (n < 5) {
        ReceiveFailed("message of " + std::to_string(n) + " bytes");
        return;
      }
      int mainKey = (data[1] << 8) | data[2];
      int sonKey = (data[3] << 8) | data[4];
      _messages.push_back(
          GameSocketMessage{mainKey, sonKey, engine::MakeBytes(engine::Bytes(data + 5, data + n))});
      break;
    }
    case net_frame::kTypeHandshake: {
      auto rsp = net_frame::ParseHandshakeResponse(data + 1, n - 1);
      if (!rsp) {
        ReceiveFailed("bad handshake payload");
        Close();
        return;
      }
      if (rsp->heartbeat > 0) hb_.Start(rsp->heartbeat);
      md5_ = rsp->md5;
      _nextFrameDispatchOpenEvent = true;
      // The messages taken before the answer first, then the open event
      // ahead of everything taken after it.
      DeliverMessages();
      DispatchOpen();
      break;
    }
    case net_frame::kTypeHeartbeat:
      hb_.Answered();
      break;
    case 4:
      DeliverMessages();
      Close();
      break;
    default:
      break;
  }
}

void KcpSocketServer::FixedUpdate(float deltaTime) {
  CHECK(engine::IsMainThread());
  if (_isDead || !kcp) return;
  hb_.Step(
      deltaTime,
      [this] {
        static const std::vector<uint8_t> beat{net_frame::kTypeHeartbeat};
        if (!SendRaw(beat)) {
          engine::LogInfo("SocketServer " + name_ + " 发送心跳时发生了异常。heartbeat refused by KCP");
          Close();
        }
      },
      [this] {
        engine::LogWarning("心跳超时！！" + name_);
        Close();
      });
  if (_isDead) return;

  std::optional<std::string> failure;
  {
    std::lock_guard<std::mutex> lock(client->in_mu);
    taken_.swap(client->inbox);
    failure.swap(client->receive_error);
  }
  for (auto& d : taken_) kcp->Input(std::span<const uint8_t>(d.data(), d.size()));
  {
    std::lock_guard<std::mutex> lock(client->in_mu);
    for (auto& d : taken_) client->spare.push_back(std::move(d));
  }
  taken_.clear();
  if (failure) {
    ReceiveFailed(*failure);
    Close();
    return;
  }
  kcp->Update(options_.clock());

  // A message reported waiting is taken at once (no wait).
  for (int size = kcp->PeekSize(); size >= 0 && !_isDead; size = kcp->PeekSize()) {
    recv_buf_.resize(static_cast<size_t>(size));
    int n = kcp->Recv(std::span<uint8_t>(recv_buf_.data(), recv_buf_.size()));
    if (n < 0) break;
    HandleMessage(recv_buf_.data(), static_cast<size_t>(n));
  }
  if (_isDead) return;
  DeliverMessages();
  DispatchOpen();
  // Acks for what came in and what the handlers sent leave now, not at the
  // next interval: the step is coarser than the link's round trip.
  if (!_isDead) kcp->Flush();
}
