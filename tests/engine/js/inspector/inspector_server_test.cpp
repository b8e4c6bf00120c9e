// The debugger server against a raw socket peer in the same thread: hostile
// and malformed HTTP and WebSocket input, one session at a time, shutdown.
// The server is polled between the peer's reads, as the frame loop does.
#include "engine/js/inspector/inspector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <libplatform/libplatform.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/js/inspector/inspector_ws.h"

namespace ws = engine::js::ws;

namespace {

// Starts V8 once per process and keeps the platform until exit, because V8 cannot be initialised
// again after it has been disposed and holds only a raw pointer to the platform.
v8::Platform* Platform() {
  static std::unique_ptr<v8::Platform> platform = [] {
    auto p = v8::platform::NewDefaultPlatform();
    v8::V8::InitializePlatform(p.get());
    v8::V8::Initialize();
    return p;
  }();
  return platform.get();
}

// Server and peers share one thread, so nothing is accepted, read or answered unless someone calls
// Poll. The helpers therefore poll between their own socket calls; a peer that simply blocked in a
// read would wait for a server that cannot run.
class InspectorServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform();
    allocator_.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = allocator_.get();
    isolate_ = v8::Isolate::New(params);
    // Entered by hand rather than with a scope object, because the isolate has to stay entered
    // through the test body until TearDown.
    isolate_->Enter();
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Context> context = v8::Context::New(isolate_);
    // The local handle ends with this function; the Global keeps the context for the rest of the
    // test.
    context_.Reset(isolate_, context);
    // Port 0 lets the system choose a free port, which Port() then reports.
    server_ = std::make_unique<engine::js::InspectorServer>(Platform(), isolate_, context, 0, "test");
    ASSERT_TRUE(server_->Listening());
  }
  void TearDown() override {
    // The order matters: the server goes while its isolate and context still exist, then the
    // context handle is dropped, and the isolate is disposed last, after Exit, since it must not
    // be disposed while entered.
    for (int fd : fds_) close(fd);
    server_.reset();
    context_.Reset();
    isolate_->Exit();
    isolate_->Dispose();
  }

  // The kernel completes the connection from the listen backlog, so the blocking connect returns
  // before the server has accepted. The Poll afterwards lets it do so. TearDown closes the socket,
  // so callers must not.
  int Connect() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(server_->Port()));
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    fds_.push_back(fd);
    server_->Poll();
    return fd;
  }

  void Send(int fd, std::string_view data) {
    // Interleaved with polls so writes larger than the socket buffer finish.
    size_t off = 0;
    for (int i = 0; off < data.size() && i < 100000; ++i) {
      // A full buffer gives EAGAIN, and the Poll below then drains the server's side. MSG_NOSIGNAL
      // turns a write to a closed connection into an error instead of a signal that would end the
      // process.
      ssize_t w = send(fd, data.data() + off, data.size() - off, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (w > 0) off += static_cast<size_t>(w);
      if (w < 0 && errno != EAGAIN) break;
      server_->Poll();
    }
  }

  // Reads until `done(received)` holds or the server closed the socket.
  // Answers true when the peer saw EOF or a reset.
  bool Receive(int fd, std::string* got, const std::function<bool(const std::string&)>& done) {
    char buf[65536];
    // Each idle round waits up to 1 ms, so a missing answer is reported after some 20 seconds.
    for (int i = 0; i < 20000; ++i) {
      server_->Poll();
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 1) <= 0) continue;
      ssize_t r = recv(fd, buf, sizeof buf, 0);
      if (r <= 0) return true;
      // The text is appended and the predicate sees all of it, so an answer split over several
      // reads is still recognised.
      got->append(buf, static_cast<size_t>(r));
      if (done(*got)) return false;
    }
    ADD_FAILURE() << "no answer; got " << got->size() << " bytes";
    return false;
  }

  // The predicate never holds, so this reads until the server closes the connection. It suits
  // plain HTTP requests, not an upgrade that succeeds.
  std::string Request(std::string_view req) {
    int fd = Connect();
    Send(fd, req);
    std::string got;
    Receive(fd, &got, [](const std::string&) { return false; });
    return got;
  }

  // Returns the open socket once the response head is complete. The status is not checked here,
  // since a refusal is also an expected answer; the caller looks at it.
  int Upgrade(std::string* response) {
    int fd = Connect();
    Send(fd, "GET /" + server_->TargetId() +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    Receive(fd, response, [](const std::string& s) { return s.find("\r\n\r\n") != std::string::npos; });
    return fd;
  }

  // The isolate keeps only a raw pointer to this, so it has to live until the isolate is disposed
  // in TearDown.
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator_;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
  std::unique_ptr<engine::js::InspectorServer> server_;
  std::vector<int> fds_;
};

// Builds a client frame, which the protocol requires to be masked. The first byte is passed whole:
// 0x80 marks the final fragment and the low four bits are the opcode, so 0x81 is a complete text
// message and 0x01 the start of a fragmented one.
std::string Masked(uint8_t first, std::string_view payload) {
  std::string f(1, static_cast<char>(first));
  size_t n = payload.size();
  // Up to 125 bytes the length fits into the second byte. Beyond that the byte holds 126 and two
  // big-endian bytes follow: 300 becomes 0x01 0x2C. The eight-byte form is not built, so a payload
  // must stay below 65536.
  if (n < 126) {
    f.push_back(static_cast<char>(0x80 | n));
  } else {
    f.push_back(static_cast<char>(0x80 | 126));
    f.push_back(static_cast<char>(n >> 8));
    f.push_back(static_cast<char>(n & 0xFF));
  }
  const char key[4] = {0x11, 0x22, 0x33, 0x44};
  f.append(key, 4);
  for (size_t i = 0; i < n; ++i) f.push_back(static_cast<char>(payload[i] ^ key[i & 3]));
  return f;
}

// Server frames as (opcode, payload); stops at an incomplete frame.
std::vector<std::pair<int, std::string>> ServerFrames(std::string_view s) {
  std::vector<std::pair<int, std::string>> out;
  size_t i = 0;
  while (i + 2 <= s.size()) {
    int op = static_cast<unsigned char>(s[i]) & 0x0F;
    // The low seven bits are the length itself, or 126 or 127 to say that two or eight length
    // bytes follow.
    uint64_t len = static_cast<unsigned char>(s[i + 1]) & 0x7F;
    size_t head = 2;
    if (len == 126 && i + 4 <= s.size()) {
      len = (static_cast<unsigned char>(s[i + 2]) << 8) | static_cast<unsigned char>(s[i + 3]);
      head = 4;
    } else if (len == 127 && i + 10 <= s.size()) {
      len = 0;
      for (int k = 0; k < 8; ++k)
        len = (len << 8) | static_cast<unsigned char>(s[i + 2 + static_cast<size_t>(k)]);
      head = 10;
    } else if (len >= 126) {
      // The length bytes have not all arrived, so the frame cannot be measured.
      break;
    }
    if (i + head + len > s.size()) break;
    out.emplace_back(op, std::string(s.substr(i + head, static_cast<size_t>(len))));
    i += head + static_cast<size_t>(len);
  }
  return out;
}

// A close frame has opcode 8 and begins its payload with the code in big-endian order: 0x03 0xE8
// is 1000. A close frame without a code does not match.
bool HasClose(const std::string& body, uint16_t code) {
  for (auto& [op, payload] : ServerFrames(body)) {
    if (op == 8 && payload.size() >= 2 &&
        ((static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1])) == code)
      return true;
  }
  return false;
}

}  // namespace

TEST_F(InspectorServerTest, HttpRequestsGetTheirStatus) {
  const std::string id = server_->TargetId();
  // Starts with the line break that ends the request line and leaves the version header out, so a
  // case can add an accepted or a refused version.
  const std::string upgrade =
      "\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  struct Case {
    std::string request;
    std::string status;
  };
  // Loopback names pass with or without a port, and so does a missing Host, while another host
  // name gets 403. The binary row gives its length of 15 because the zero bytes would otherwise
  // cut it short. The last row never ends its head, so 431 has to come from the size alone.
  const Case cases[] = {
      {"GET /json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET /json/list HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET /json/version HTTP/1.1\r\nHost: localhost:1\r\n\r\n", "HTTP/1.1 200 OK"},
      {"GET /json HTTP/1.1\r\nHost: attacker.example:46000\r\n\r\n", "HTTP/1.1 403"},
      {"POST /json HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405"},
      {"GET /etc/passwd HTTP/1.1\r\n\r\n", "HTTP/1.1 404"},
      {"GET /wrong-id HTTP/1.1" + upgrade + "Sec-WebSocket-Version: 13\r\n\r\n", "HTTP/1.1 404"},
      {"GET /" + id + " HTTP/1.1" + upgrade + "Sec-WebSocket-Version: 8\r\n\r\n", "HTTP/1.1 426"},
      {"GET /" + id +
           " HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n\r\n",
       "HTTP/1.1 400"},
      {"HELLO\r\n\r\n", "HTTP/1.1 400"},
      {std::string("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n", 15), "HTTP/1.1 400"},
      {"GET /json HTTP/1.1\r\nX-Pad: " + std::string(20000, 'a'), "HTTP/1.1 431"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 60));
    std::string got = Request(c.request);
    EXPECT_EQ(got.substr(0, c.status.size()), c.status) << got.substr(0, 200);
  }
  // None of the refused upgrades may leave a session behind.
  EXPECT_FALSE(server_->HasSession());

  std::string list = Request("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_NE(list.find("\"webSocketDebuggerUrl\": \"" + server_->WebSocketUrl() + "\""), std::string::npos);
  EXPECT_NE(list.find("ws=127.0.0.1:" + std::to_string(server_->Port()) + "/" + id), std::string::npos);
}

TEST_F(InspectorServerTest, SessionOverRawFrames) {
  std::string hs;
  int fd = Upgrade(&hs);
  ASSERT_EQ(hs.substr(0, 12), "HTTP/1.1 101") << hs;
  // The protocol derives this value from the key that Upgrade sends, so the two constants can only
  // change together.
  EXPECT_NE(hs.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
  EXPECT_TRUE(server_->HasSession());

  // Only one debugger at a time.
  std::string second;
  Upgrade(&second);
  EXPECT_EQ(second.substr(0, 12), "HTTP/1.1 409") << second;

  // One command in three fragments with a ping between them.
  std::string cmd = R"({"id":7,"method":"Runtime.evaluate","params":{"expression":"6*7"}})";
  // 0x01 opens the text message, 0x00 continues it and 0x80 ends it, with 10 bytes, 20 bytes and
  // the rest of the command. 0x89 is a ping, which may stand between fragments because control
  // frames are not part of the message.
  Send(fd, Masked(0x01, cmd.substr(0, 10)) + Masked(0x89, "hb") + Masked(0x00, cmd.substr(10, 20)) +
               Masked(0x80, cmd.substr(30)));
  std::string got;
  Receive(fd, &got, [](const std::string& s) { return s.find("\"id\":7") != std::string::npos; });
  auto frames = ServerFrames(got);
  ASSERT_GE(frames.size(), 2u);
  // Opcode 10 is the pong, which repeats the ping's payload. It comes first because the command is
  // complete only with the last fragment.
  EXPECT_EQ(frames[0], (std::pair<int, std::string>(10, "hb")));
  EXPECT_NE(frames.back().second.find("\"value\":42"), std::string::npos) << frames.back().second;

  // An unmasked frame ends the session with a protocol error.
  Send(fd, std::string("\x81\x02{}", 4));
  got.clear();
  EXPECT_TRUE(Receive(fd, &got, [](const std::string&) { return false; }));
  EXPECT_TRUE(HasClose(got, ws::kCloseProtocolError));
  EXPECT_FALSE(server_->HasSession());

  // The next client may attach.
  std::string again;
  Upgrade(&again);
  EXPECT_EQ(again.substr(0, 12), "HTTP/1.1 101");
  EXPECT_TRUE(server_->HasSession());
}

TEST_F(InspectorServerTest, HostileFramesCloseWithoutAllocating) {
  struct Case {
    const char* what;
    std::string wire;
    uint16_t code;
  };
  // 0xFF is the mask bit plus 127, so eight length bytes follow, here 2 to the power of 40. Only
  // the header and the four mask bytes are sent, so the server must decide from the announced
  // length without waiting for the payload.
  std::string terabyte = "\x81\xff";
  terabyte += std::string("\x00\x00\x01\x00\x00\x00\x00\x00", 8) + "mask";
  // Each frame has its own close code. 0xC0 cannot occur in valid UTF-8, 0x82 is a complete binary
  // message, and 0x8B carries opcode 11, which the protocol reserves.
  const Case cases[] = {
      {"a terabyte length", terabyte, ws::kCloseTooBig},
      {"invalid UTF-8", Masked(0x81, "{\"id\":1,\"method\":\"\xC0\xAF\"}"), ws::kCloseInvalidData},
      {"binary message", Masked(0x82, "\xd8\x5a\x00\x00"), ws::kCloseUnsupported},
      {"reserved opcode", Masked(0x8B, "x"), ws::kCloseProtocolError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string hs;
    // A new session for each case, which succeeds only if the one before was dropped.
    int fd = Upgrade(&hs);
    ASSERT_EQ(hs.substr(0, 12), "HTTP/1.1 101");
    Send(fd, c.wire);
    std::string got;
    EXPECT_TRUE(Receive(fd, &got, [](const std::string&) { return false; }));
    EXPECT_TRUE(HasClose(got, c.code));
    EXPECT_FALSE(server_->HasSession());
  }
  // Junk that is not JSON gets a protocol error answer, not a crash.
  std::string hs;
  int fd = Upgrade(&hs);
  Send(fd, Masked(0x81, "not json at all"));
  std::string got;
  Receive(fd, &got, [](const std::string& s) { return s.find("error") != std::string::npos; });
  // The frame itself was well formed, so unlike the cases above the session stays open.
  EXPECT_TRUE(server_->HasSession());
}

TEST_F(InspectorServerTest, CloseHandshakeAndShutdown) {
  std::string hs;
  int fd = Upgrade(&hs);
  ASSERT_TRUE(server_->HasSession());
  // 0x88 is a close frame and its two bytes are the code 1000. The server has to answer with a
  // close frame of its own before it ends the connection.
  Send(fd, Masked(0x88, std::string("\x03\xe8", 2)));
  std::string got;
  EXPECT_TRUE(Receive(fd, &got, [](const std::string&) { return false; }));
  EXPECT_TRUE(HasClose(got, ws::kCloseNormal));
  EXPECT_FALSE(server_->HasSession());

  // Destroying the server with a client attached says "going away".
  int fd2 = Upgrade(&hs);
  ASSERT_TRUE(server_->HasSession());
  server_.reset();
  got.clear();
  char buf[256];
  // No Poll is possible any more. The destructor has already sent its frame and closed the socket,
  // so a blocking read ends at EOF.
  for (ssize_t r; (r = recv(fd2, buf, sizeof buf, 0)) > 0;) got.append(buf, static_cast<size_t>(r));
  EXPECT_TRUE(HasClose(got, 1001));
}

TEST_F(InspectorServerTest, BusyPortLeavesTheServerInert) {
  engine::LogCapture log;
  v8::HandleScope scope(isolate_);
  // Asks for the very port on which the fixture's server is listening.
  engine::js::InspectorServer other(Platform(), isolate_, context_.Get(isolate_), server_->Port(), "other");
  EXPECT_FALSE(other.Listening());
  EXPECT_EQ(other.Port(), -1);
  EXPECT_TRUE(log.Contains("cannot listen on 127.0.0.1:" + std::to_string(server_->Port())));
  // There is no socket to wait on, so this must return false instead of blocking, and Poll must do
  // nothing.
  EXPECT_FALSE(other.WaitForSession());
  other.Poll();
}

// Peers that connect and never send a head are closed after a while; they do
// not keep a real request out.
TEST_F(InspectorServerTest, IdleConnectionsDoNotLockOthersOut) {
  // These sockets stay open and silent until TearDown closes them.
  for (int i = 0; i < 20; ++i) Connect();
  std::string got = Request("GET /json/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(got.substr(0, 15), "HTTP/1.1 200 OK") << got;
}

// A burst of connections waits in the backlog and every one is answered.
TEST_F(InspectorServerTest, BurstOfConnectionsIsServed) {
  constexpr int kPeers = 500;
  const std::string request = "GET /json/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  struct Peer {
    int fd;
    bool sent = false, done = false;
    std::string got;
  };
  std::vector<Peer> peers;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(server_->Port()));
  for (int i = 0; i < kPeers; ++i) {
    // Nonblocking, because this thread also runs the server: a connect that waited for room in the
    // backlog would keep the server from making any.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    fds_.push_back(fd);
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ASSERT_TRUE(rc == 0 || errno == EINPROGRESS) << std::strerror(errno);
    peers.push_back(Peer{fd, false, false, {}});
  }
  // A generous bound only so a broken server cannot hang the suite.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int done = 0;
  while (done < kPeers && std::chrono::steady_clock::now() < deadline) {
    server_->Poll();
    std::vector<pollfd> p;
    // poll skips an entry with a negative descriptor, so finished peers keep their place and p[i]
    // still belongs to peers[i]. A peer waits to become writable until its request is out, then
    // for the answer.
    for (auto& peer : peers) p.push_back({peer.done ? -1 : peer.fd, short(peer.sent ? POLLIN : POLLOUT), 0});
    if (poll(p.data(), p.size(), 1) <= 0) continue;
    for (size_t i = 0; i < peers.size(); ++i) {
      Peer& peer = peers[i];
      if (peer.done || p[i].revents == 0) continue;
      if (!peer.sent) {
        int err = 0;
        socklen_t len = sizeof err;
        // A socket also reports an event when its connect has failed, and SO_ERROR tells the two
        // apart. A peer that failed to connect or send is counted as done without an answer, so
        // the loop still ends.
        getsockopt(peer.fd, SOL_SOCKET, SO_ERROR, &err, &len);
        peer.sent = err == 0 && send(peer.fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                                    static_cast<ssize_t>(request.size());
        if (!peer.sent) peer.done = true, ++done;
        continue;
      }
      char buf[4096];
      ssize_t r = recv(peer.fd, buf, sizeof buf, 0);
      if (r > 0) {
        peer.got.append(buf, static_cast<size_t>(r));
      } else if (r == 0 || errno != EAGAIN) {
        // EOF and a real error both end the peer; EAGAIN only means that there is nothing to read
        // yet.
        peer.done = true;
        ++done;
      }
    }
  }
  int answered = 0;
  // Being done is not enough: a peer closed without an answer has no status line and is missing
  // from this count.
  for (auto& peer : peers) answered += peer.got.rfind("HTTP/1.1 200 OK", 0) == 0 ? 1 : 0;
  EXPECT_EQ(answered, kPeers);
}
