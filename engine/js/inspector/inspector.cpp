// Script debugger server.
//
// Storage and ownership: the server owns the listening socket, every
// accepted connection (HTTP ones live until their answer is written; at most
// one WebSocket connection carries the V8 session) and the V8 inspector.
// Sockets are non-blocking and serviced by poll(2) from Pump(), which runs
// from Poll() each frame, from WaitForSession(), and from
// runMessageLoopOnPause() while the script is stopped at a breakpoint.
//
// Re-entrancy: dispatchProtocolMessage can run script, which can pause, which
// calls runMessageLoopOnPause, which pumps again and dispatches further
// messages (Debugger.resume) from inside the first dispatch. So connections
// are only freed, and the session only destroyed, at the outer level
// (nothing dispatching, not paused); a client that leaves earlier only marks
// its connection dead, and when V8 is paused the session is resumed first.
#include "engine/js/inspector/inspector.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <libplatform/libplatform.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/js/inspector/inspector_ws.h"

namespace engine::js {

namespace {

constexpr int kContextGroupId = 1;
constexpr size_t kMaxConnections = 16;
constexpr size_t kReadChunk = 64 * 1024;
// Bytes read from one connection per pump, so one client cannot stall a frame.
constexpr size_t kMaxReadPerPump = 4 * 1024 * 1024;
// A client that stops reading is dropped once this much output waits for it.
constexpr size_t kMaxPendingOutput = 64 * 1024 * 1024;
// Bytes a closing connection may still send before it is cut off.
constexpr size_t kMaxDrain = 1024 * 1024;
// A connection that has not sent its request head by then is closed, so idle
// sockets cannot hold every slot.
constexpr std::chrono::seconds kHeadTimeout{5};

std::string NewTargetId() {
  std::random_device rd;
  std::uniform_int_distribution<int> byte(0, 255);
  unsigned char b[16];
  for (auto& x : b) x = static_cast<unsigned char>(byte(rd));
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant 1
  static const char* kHex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
    id.push_back(kHex[b[i] >> 4]);
    id.push_back(kHex[b[i] & 0x0F]);
  }
  return id;
}

// V8's 8-bit strings are Latin-1; its JSON output is plain ASCII in
// practice, but anything else is converted rather than sent as bad UTF-8.
std::string Latin1ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

struct InspectorServer::Connection {
  enum class State { Http, WebSocket, Closing };

  explicit Connection(int f) : fd(f), accepted(std::chrono::steady_clock::now()) {}

  int fd;
  std::chrono::steady_clock::time_point accepted;
  State state = State::Http;
  bool dead = false;
  bool shut = false;   // answer written and our side shut; draining the peer
  size_t drained = 0;  // bytes read and dropped since the answer
  std::string head;    // request bytes while in the HTTP state
  ws::WsReader reader;
  std::deque<std::u16string> inbox;  // protocol messages waiting for dispatch
  std::string out;
  size_t out_pos = 0;
};

class InspectorServer::Channel final : public v8_inspector::V8Inspector::Channel {
 public:
  explicit Channel(InspectorServer* server) : server_(server) {}
  void sendResponse(int, std::unique_ptr<v8_inspector::StringBuffer> message) override {
    server_->SendToFrontend(message->string());
  }
  void sendNotification(std::unique_ptr<v8_inspector::StringBuffer> message) override {
    server_->SendToFrontend(message->string());
  }
  void flushProtocolNotifications() override {}

 private:
  InspectorServer* server_;
};

InspectorServer::InspectorServer(v8::Platform* platform, v8::Isolate* isolate, v8::Local<v8::Context> context,
                                 int port, std::string title)
    : platform_(platform),
      isolate_(isolate),
      context_(isolate, context),
      title_(std::move(title)),
      id_(NewTargetId()) {
  inspector_ = v8_inspector::V8Inspector::create(isolate_, this);
  channel_ = std::make_unique<Channel>(this);
  {
    // V8 reads 8-bit views as Latin-1; the title is UTF-8.
    std::u16string name;
    if (!ws::Utf8ToUtf16(title_, &name)) name = u"script";
    v8::HandleScope scope(isolate_);
    v8_inspector::V8ContextInfo info(
        context, kContextGroupId,
        v8_inspector::StringView(reinterpret_cast<const uint16_t*>(name.data()), name.size()));
    inspector_->contextCreated(info);
  }

  if (port < 0 || port > 65535) {
    LogError("Script debugger: port " + std::to_string(port) + " is out of range");
    return;
  }
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    LogError(std::string("Script debugger: socket failed: ") + std::strerror(errno));
    return;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from other machines
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, SOMAXCONN) != 0) {
    LogError("Script debugger: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
             std::strerror(errno));
    close(fd);
    return;
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  listen_fd_ = fd;
  port_ = ntohs(addr.sin_port);
  LogInfo("Script debugger listening on " + WebSocketUrl());
}

InspectorServer::~InspectorServer() {
  assert(dispatch_depth_ == 0 && !paused_);
  for (auto& c : connections_) {
    if (!c->dead && c->state == Connection::State::WebSocket) {
      c->out += ws::EncodeClose(1001);
      WriteTo(*c);
    }
    close(c->fd);
  }
  connections_.clear();
  session_conn_ = nullptr;
  {
    v8::Isolate::Scope isolate_scope(isolate_);
    v8::HandleScope scope(isolate_);
    session_.reset();
    inspector_->contextDestroyed(context_.Get(isolate_));
    inspector_.reset();
  }
  context_.Reset();
  if (listen_fd_ >= 0) close(listen_fd_);
}

std::string InspectorServer::WebSocketUrl() const {
  return "ws://127.0.0.1:" + std::to_string(port_) + "/" + id_;
}

bool InspectorServer::HasSession() const { return session_ != nullptr && session_conn_ != nullptr; }

/* FRAME LOOP */

void InspectorServer::Poll() {
  if (listen_fd_ < 0) return;
  Pump(0);
}

bool InspectorServer::WaitForSession(const std::function<bool()>& stop) {
  if (listen_fd_ < 0) {
    LogWarning("Script debugger: not listening, not waiting for a debugger");
    return false;
  }
  if (HasSession() && run_requested_) return true;
  LogInfo("Script debugger: waiting for a debugger on " + WebSocketUrl());
  while (!(HasSession() && run_requested_)) {
    if (stop && stop()) return false;
    Pump(100);
    if (platform_) {
      while (v8::platform::PumpMessageLoop(platform_, isolate_)) {
      }
    }
  }
  return true;
}

void InspectorServer::Pump(int timeout_ms) {
  ExpireHeads();
  std::vector<pollfd> fds;
  fds.reserve(connections_.size() + 1);
  // With every slot taken, new peers wait in the listen backlog.
  fds.push_back({HasRoom() ? listen_fd_ : -1, POLLIN, 0});
  size_t count = connections_.size();
  for (size_t i = 0; i < count; ++i) {
    Connection& c = *connections_[i];
    short ev = 0;
    if (!c.dead) {
      ev = POLLIN;
      if (c.out_pos < c.out.size()) ev |= POLLOUT;
    }
    fds.push_back({c.dead ? -1 : c.fd, ev, 0});
  }
  int n = poll(fds.data(), fds.size(), timeout_ms);
  if (n > 0) {
    if (fds[0].revents & POLLIN) Accept();
    for (size_t i = 0; i < count; ++i) {
      Connection& c = *connections_[i];
      short re = fds[i + 1].revents;
      if (c.dead || re == 0) continue;
      if (re & (POLLIN | POLLHUP | POLLERR)) ReadFrom(c);
      if (!c.dead && (re & POLLOUT)) WriteTo(c);
    }
  }
  DispatchPending();
  for (size_t i = 0; i < connections_.size(); ++i) {
    Connection& c = *connections_[i];
    if (!c.dead && c.out_pos < c.out.size()) WriteTo(c);
  }
  Reap();
}

bool InspectorServer::HasRoom() const {
  size_t live = 0;
  for (auto& c : connections_) {
    if (c->dead) continue;
    if (c->shut) return true;  // an answered peer that never closed can make room
    ++live;
  }
  return live < kMaxConnections;
}

void InspectorServer::ExpireHeads() {
  auto now = std::chrono::steady_clock::now();
  for (auto& c : connections_)
    if (!c->dead && c->state == Connection::State::Http && now - c->accepted > kHeadTimeout) c->dead = true;
}

// Takes every pending peer there is room for; the rest stay in the backlog
// until a slot frees.
void InspectorServer::Accept() {
  while (HasRoom()) {
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN, or an error the next poll retries
    size_t live = 0;
    Connection* lingering = nullptr;
    for (auto& c : connections_) {
      live += c->dead ? 0 : 1;
      if (!c->dead && c->shut) lingering = c.get();
    }
    if (live >= kMaxConnections && lingering) lingering->dead = true;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    connections_.push_back(std::make_unique<Connection>(fd));
  }
}

void InspectorServer::ReadFrom(Connection& c) {
  char buf[kReadChunk];
  size_t total = 0;
  while (!c.dead && total < kMaxReadPerPump) {
    ssize_t r = recv(c.fd, buf, sizeof buf, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        c.dead = true;
        if (&c == session_conn_) EndSession();
      }
      return;
    }
    if (r == 0) {
      c.dead = true;
      if (&c == session_conn_) EndSession();
      return;
    }
    total += static_cast<size_t>(r);
    std::string_view data(buf, static_cast<size_t>(r));
    switch (c.state) {
      case Connection::State::Http:
        c.head.append(data);
        HandleHttp(c);
        break;
      case Connection::State::WebSocket:
        c.reader.Append(data);
        HandleFrames(c);
        break;
      case Connection::State::Closing:
        // Answer given: drop what still comes, so closing does not reset
        // the connection before the peer has read the answer.
        c.drained += static_cast<size_t>(r);
        if (c.drained > kMaxDrain) c.dead = true;
        break;
    }
  }
}

void InspectorServer::HandleHttp(Connection& c) {
  ws::HttpRequest req;
  size_t used = 0;
  switch (ws::ParseHttpRequest(c.head, &req, &used)) {
    case ws::HttpParse::NeedMore:
      return;
    case ws::HttpParse::TooLarge:
      SendHttp(c, 431, "Request Header Fields Too Large", "request head too large\n", "text/plain");
      return;
    case ws::HttpParse::Bad:
      SendHttp(c, 400, "Bad Request", "malformed request\n", "text/plain");
      return;
    case ws::HttpParse::Done:
      break;
  }
  std::string rest = c.head.substr(used);
  c.head.clear();
  c.head.shrink_to_fit();

  const std::string* host = req.Header("Host");
  if (host && !ws::IsLocalHostHeader(*host)) {
    SendHttp(c, 403, "Forbidden", "host must be localhost or an IP address\n", "text/plain");
    return;
  }
  if (req.method != "GET") {
    SendHttp(c, 405, "Method Not Allowed", "only GET is served\n", "text/plain");
    return;
  }
  std::string path = req.target.substr(0, req.target.find('?'));

  if (req.HeaderHasToken("Upgrade", "websocket")) {
    if (path != "/" + id_) {
      SendHttp(c, 404, "Not Found", "unknown target\n", "text/plain");
      return;
    }
    const std::string* version = req.Header("Sec-WebSocket-Version");
    const std::string* key = req.Header("Sec-WebSocket-Key");
    if (!req.HeaderHasToken("Connection", "upgrade") || !key || key->size() != 24) {
      SendHttp(c, 400, "Bad Request", "bad WebSocket handshake\n", "text/plain");
      return;
    }
    if (!version || *version != "13") {
      c.out +=
          "HTTP/1.1 426 Upgrade Required\r\nSec-WebSocket-Version: 13\r\nContent-Length: 0\r\n"
          "Connection: close\r\n\r\n";
      c.state = Connection::State::Closing;
      return;
    }
    if (session_ || session_conn_) {
      SendHttp(c, 409, "Conflict", "a debugger is already attached\n", "text/plain");
      return;
    }
    c.out +=
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        ws::WebSocketAccept(*key) + "\r\n\r\n";
    c.state = Connection::State::WebSocket;
    StartSession(c);
    if (!rest.empty()) {
      c.reader.Append(rest);
      HandleFrames(c);
    }
    return;
  }

  if (path == "/json" || path == "/json/list" || path == "/json/list/") {
    SendHttp(c, 200, "OK", TargetListJson());
  } else if (path == "/json/version") {
    nlohmann::ordered_json v;
    v["Browser"] = std::string("client/v8 ") + v8::V8::GetVersion();
    v["Protocol-Version"] = "1.3";
    SendHttp(c, 200, "OK", v.dump(2) + "\n");
  } else {
    SendHttp(c, 404, "Not Found", "not found\n", "text/plain");
  }
}

void InspectorServer::SendHttp(Connection& c, int status, const char* reason, const std::string& body,
                               const char* content_type) {
  c.out += "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + content_type +
           "\r\nCache-Control: no-cache\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  c.state = Connection::State::Closing;
  c.head.clear();
}

std::string InspectorServer::TargetListJson() const {
  std::string hostport = "127.0.0.1:" + std::to_string(port_);
  nlohmann::ordered_json t;
  t["description"] = "client script";
  t["devtoolsFrontendUrl"] =
      "devtools://devtools/bundled/js_app.html?experiments=true&v8only=true&ws=" + hostport + "/" + id_;
  t["devtoolsFrontendUrlCompat"] =
      "devtools://devtools/bundled/inspector.html?experiments=true&v8only=true&ws=" + hostport + "/" + id_;
  t["faviconUrl"] = "";
  t["id"] = id_;
  t["title"] = title_;
  t["type"] = "node";
  t["url"] = "file://";
  t["webSocketDebuggerUrl"] = WebSocketUrl();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  list.push_back(std::move(t));
  // Titles come from the embedder; never let a bad byte throw here.
  return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void InspectorServer::HandleFrames(Connection& c) {
  for (;;) {
    ws::WsEvent ev = c.reader.Next();
    switch (ev.kind) {
      case ws::WsEvent::Kind::None:
        return;
      case ws::WsEvent::Kind::Message: {
        std::u16string text;
        if (!ws::Utf8ToUtf16(ev.payload, &text)) {
          c.out += ws::EncodeClose(ws::kCloseInvalidData);
          c.state = Connection::State::Closing;
          if (&c == session_conn_) EndSession();
          return;
        }
        if (&c == session_conn_) c.inbox.push_back(std::move(text));
        break;
      }
      case ws::WsEvent::Kind::Ping:
        c.out += ws::EncodeFrame(ws::Opcode::Pong, ev.payload);
        break;
      case ws::WsEvent::Kind::Pong:
        break;
      case ws::WsEvent::Kind::Close:
        c.out += ws::EncodeClose(ws::kCloseNormal);
        c.state = Connection::State::Closing;
        if (&c == session_conn_) EndSession();
        return;
      case ws::WsEvent::Kind::Error:
        LogWarning("Script debugger: closing a connection after a bad frame (" + std::to_string(ev.code) +
                   ")");
        c.out += ws::EncodeClose(ev.code);
        c.state = Connection::State::Closing;
        if (&c == session_conn_) EndSession();
        return;
    }
  }
}

void InspectorServer::WriteTo(Connection& c) {
  while (c.out_pos < c.out.size()) {
    ssize_t w = send(c.fd, c.out.data() + c.out_pos, c.out.size() - c.out_pos, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      c.dead = true;
      if (&c == session_conn_) EndSession();
      return;
    }
    c.out_pos += static_cast<size_t>(w);
  }
  if (c.out_pos == c.out.size()) {
    c.out.clear();
    c.out_pos = 0;
    if (c.state == Connection::State::Closing && !c.shut) {
      shutdown(c.fd, SHUT_WR);
      c.shut = true;
    }
  } else if (c.out_pos > c.out.size() / 2) {
    c.out.erase(0, c.out_pos);
    c.out_pos = 0;
  }
}

/* SESSION */

void InspectorServer::StartSession(Connection& c) {
  v8::Isolate::Scope isolate_scope(isolate_);
  v8::HandleScope scope(isolate_);
  session_ = inspector_->connect(kContextGroupId, channel_.get(), v8_inspector::StringView());
  session_conn_ = &c;
  run_requested_ = false;
  drop_session_ = false;
  LogInfo("Script debugger: client attached");
}

// Called when the session's client leaves, however it leaves. Destroying the
// session is deferred while V8 is on the stack.
void InspectorServer::EndSession() {
  if (!session_conn_) return;
  session_conn_ = nullptr;
  drop_session_ = true;
  run_requested_ = false;
  if (paused_ && session_) {
    v8::Isolate::Scope isolate_scope(isolate_);
    v8::HandleScope scope(isolate_);
    session_->resume();
  }
  LogInfo("Script debugger: client detached");
}

void InspectorServer::DispatchPending() {
  while (session_ && session_conn_ && !drop_session_ && !session_conn_->inbox.empty()) {
    std::u16string msg = std::move(session_conn_->inbox.front());
    session_conn_->inbox.pop_front();
    v8::Isolate::Scope isolate_scope(isolate_);
    v8::HandleScope scope(isolate_);
    ++dispatch_depth_;
    session_->dispatchProtocolMessage(
        v8_inspector::StringView(reinterpret_cast<const uint16_t*>(msg.data()), msg.size()));
    --dispatch_depth_;
  }
}

void InspectorServer::SendToFrontend(const v8_inspector::StringView& view) {
  Connection* c = session_conn_;
  if (!c || c->dead || c->state != Connection::State::WebSocket) return;
  std::string text;
  if (view.is8Bit()) {
    std::string_view bytes(reinterpret_cast<const char*>(view.characters8()), view.length());
    bool ascii = true;
    for (char ch : bytes) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    text = ascii ? std::string(bytes) : Latin1ToUtf8(bytes);
  } else {
    text = ws::Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(view.characters16()), view.length()));
  }
  if (c->out.size() - c->out_pos + text.size() > kMaxPendingOutput) {
    LogWarning("Script debugger: client is not reading; dropping it");
    c->dead = true;
    EndSession();
    return;
  }
  c->out += ws::EncodeFrame(ws::Opcode::Text, text);
}

void InspectorServer::Reap() {
  if (dispatch_depth_ > 0 || paused_) return;
  if (drop_session_) {
    v8::Isolate::Scope isolate_scope(isolate_);
    v8::HandleScope scope(isolate_);
    session_.reset();
    drop_session_ = false;
  }
  for (size_t i = 0; i < connections_.size();) {
    if (connections_[i]->dead) {
      close(connections_[i]->fd);
      connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

/* V8InspectorClient */

void InspectorServer::runMessageLoopOnPause(int) {
  if (paused_) return;
  paused_ = true;
  quit_pause_ = false;
  while (!quit_pause_ && session_ && session_conn_) {
    Pump(50);
    if (platform_) {
      while (v8::platform::PumpMessageLoop(platform_, isolate_)) {
      }
    }
  }
  paused_ = false;
}

void InspectorServer::quitMessageLoopOnPause() { quit_pause_ = true; }

void InspectorServer::runIfWaitingForDebugger(int) { run_requested_ = true; }

// Runtime.evaluate without a context id runs in the embedder's context.
v8::Local<v8::Context> InspectorServer::ensureDefaultContextInGroup(int) { return context_.Get(isolate_); }

double InspectorServer::currentTimeMS() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) /
         1000.0;
}

}  // namespace engine::js
