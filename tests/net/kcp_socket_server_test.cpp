// The KCP socket server against the Go peer (kcp-go's core), directly or
// through the in-process lossy relay, and the socket manager holding it
// beside TCP servers.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/core/dispatcher.h"
#include "src/net/kcp_socket_server.h"
#include "tests/net/net_fixture.h"
#include "tests/net/udp_relay.h"

namespace net_test {
namespace {

using Kcp = KcpSocketServer;

engine::ByteArray Bytes(std::vector<uint8_t> b) { return engine::MakeBytes(engine::Bytes(std::move(b))); }

// One KCP data segment, appended to `out`: conv, cmd 81, frg 0, window 256,
// ts 0, sn, una 0, the length, the data.
void PutSegment(std::vector<uint8_t>& out, uint32_t conv, uint32_t sn, const std::vector<uint8_t>& data) {
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(conv);
  out.insert(out.end(), {81, 0, 0, 1});
  put32(0);
  put32(sn);
  put32(0);
  put32(static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

class KcpServerTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
#ifndef KCP_PEER_PATH
    GTEST_SKIP() << "the Go KCP peer was not built (no go)";
#endif
  }

  static std::unique_ptr<PeerProcess> Peer(std::vector<std::string> args) {
#ifdef KCP_PEER_PATH
    auto p = std::make_unique<PeerProcess>(std::vector<std::string>{KCP_PEER_PATH}, args);
    EXPECT_GT(p->port(), 0) << "the KCP peer did not start";
    return p;
#else
    (void)args;
    return nullptr;
#endif
  }

  /// Steps frames of the wall time that passed, so step-driven countdowns
  /// (the heartbeat) run at the pace of the real peer.
  template <class F>
  static bool StepRealUntil(F&& pred, double seconds) {
    using C = std::chrono::steady_clock;
    auto start = C::now(), last = start;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      auto now = C::now();
      float dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
      last = now;
      engine::Application::Get().Step(dt);
      if (pred()) return true;
      if (now - start > std::chrono::duration<double>(seconds)) return false;
    }
  }

  int Opens() const { return rec_->Count("open:"); }
  int Closes() const { return rec_->Count("close:"); }
  static NetMgr* Mgr() { return NetMgr::Instance(); }
  static void ConnectKcp(int port, GameSocketType t = GameSocketType::Main, Kcp::Options o = {}) {
    Mgr()->ConnectKcp(t, "127.0.0.1", port, std::move(o));
  }
  static void Send(int mainKey, int sonKey, std::vector<uint8_t> b, GameSocketType t = GameSocketType::Main) {
    Mgr()->SendMessage(t, mainKey, sonKey, Bytes(std::move(b)));
  }
  // Control messages the peer understands (main key 65535).
  static void AskServerClose() { Send(65535, 1, {}); }
  static void AskRaw(std::vector<uint8_t> raw) { Send(65535, 2, std::move(raw)); }
};

/* THE RELAY TABLE */

class KcpRelayTest : public KcpServerTest, public ::testing::WithParamInterface<double> {};

// Open, the handshake and message bytes, 200 messages of 1 B to 64 KiB echoed
// in order, answered heartbeats that keep the link, then a server close after
// the messages before it.
TEST_P(KcpRelayTest, EchoHeartbeatAndServerClose) {
  const double loss = GetParam();
  engine::LogCapture log;
  auto peer = Peer({"-heartbeat", "0.2"});
  UdpRelay relay(peer->port(), {loss, loss, 42});
  ConnectKcp(relay.port());
  Kcp* server = Mgr()->FindKcp(GameSocketType::Main);
  ASSERT_NE(server, nullptr);
  EXPECT_GE(server->LocalPort(), 18800);
  EXPECT_LE(server->LocalPort(), 19800);
  EXPECT_EQ(server->Conv(), static_cast<uint32_t>(server->LocalPort()));
  // Sent before the answer: its echo is taken after it, so it follows the open event.
  Send(1, 2, {0x41, 0x42});
  ASSERT_TRUE(StepRealUntil([&] { return rec_->Count("msg:") >= 1; }, 30));
  ASSERT_GE(rec_->events.size(), 2u);
  EXPECT_EQ(rec_->events[0], "open:1");
  EXPECT_EQ(rec_->events[1], "msg:1:2:AB");
  EXPECT_EQ(Opens(), 1);
  EXPECT_EQ(server->MD5(), "peer-md5");
  ASSERT_TRUE(peer->WaitFor([&] { return peer->Count("MSG 7") > 0; }, 10));
  EXPECT_EQ(peer->Count(R"(HANDSHAKE {"md5":null})"), 1);
  EXPECT_EQ(peer->Count("MSG 7 01000100024142"), 1);
  std::string port = std::to_string(server->LocalPort());
  EXPECT_EQ(peer->Count("CONV " + port + " "), 1) << "conv = the local port";

  std::vector<std::vector<uint8_t>> sent;
  for (int i = 0; i < 200; ++i) {
    size_t size = static_cast<size_t>(std::lround(std::exp(std::log(65536.0) * i / 199.0)));
    std::vector<uint8_t> b(size);
    for (size_t j = 0; j < size; ++j) b[j] = static_cast<uint8_t>(i * 31 + j);
    sent.push_back(b);
    Send(100, i, b);
  }
  ASSERT_TRUE(StepRealUntil([&] { return rec_->messages.size() >= 201 || Closes() > 0; }, 120))
      << rec_->messages.size() << " messages";
  ASSERT_EQ(Closes(), 0);
  ASSERT_EQ(rec_->messages.size(), 201u);
  for (int i = 0; i < 200; ++i) {
    const auto& m = rec_->messages[static_cast<size_t>(i) + 1];
    ASSERT_EQ(m.mainKey, 100);
    ASSERT_EQ(m.sonKey, i);
    ASSERT_EQ(*m.content, sent[static_cast<size_t>(i)]) << "message " << i;
  }
  EXPECT_EQ(peer->Count("SENDFAIL"), 0);

  int beats = peer->Count("HB");
  StepRealUntil([] { return false; }, 1.5);
  EXPECT_GE(peer->Count("HB"), beats + 3) << "heartbeats go on";
  EXPECT_EQ(Closes(), 0) << "answered heartbeats keep the link";

  rec_->events.clear();
  for (int i = 1; i <= 3; ++i) Send(5, i, {static_cast<uint8_t>('0' + i)});
  AskServerClose();
  ASSERT_TRUE(StepRealUntil([&] { return Closes() > 0; }, 30));
  StepUntil([] { return false; }, 0.2);
  std::vector<std::string> want{"msg:5:1:1", "msg:5:2:2", "msg:5:3:3", "close:1"};
  EXPECT_EQ(rec_->events, want);
  EXPECT_FALSE(Mgr()->HasSocket(GameSocketType::Main));
  EXPECT_EQ(log.Count("Disconnect! SocketType = Main,False"), 1);
  if (loss > 0) {
    EXPECT_GT(relay.dropped(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Loss, KcpRelayTest, ::testing::Values(0.0, 0.1, 0.3),
                         [](const ::testing::TestParamInfo<double>& i) {
                           return "percent" + std::to_string(static_cast<int>(i.param * 100 + 0.5));
                         });

/* HEARTBEAT */

// A silent server times out 5 s after the first unanswered heartbeat, also
// when the interval is shorter than that.
TEST_F(KcpServerTest, SilentServerTimesOut) {
  for (float interval : {2.0f, 10.0f}) {
    SCOPED_TRACE(interval);
    rec_->events.clear();
    engine::LogCapture log;
    auto peer = Peer({"-silent", "-heartbeat", std::to_string(interval)});
    ConnectKcp(peer->port());
    ASSERT_TRUE(StepUntil([&] { return Opens() > 0; }, 20));
    float opened = engine::Time::fixedTime;
    // Virtual time: nothing the silent peer does depends on it.
    ASSERT_TRUE(
        StepUntil([&] { return Closes() > 0 || engine::Time::fixedTime > opened + interval + 15; }, 60));
    ASSERT_EQ(Closes(), 1);
    EXPECT_NEAR(engine::Time::fixedTime - opened, interval + 5, 0.1);
    EXPECT_EQ(log.Count("心跳超时！！Main"), 1);
    EXPECT_TRUE(peer->WaitFor([&] { return peer->Count("HB") > 0; }, 10));
    StepUntil([] { return Mgr()->RetiredCount() == 0; }, 5);
  }
}

/* LIFECYCLE */

TEST_F(KcpServerTest, DisconnectClosesAtOnceAndOnlyOnce) {
  engine::LogCapture log;
  auto peer = Peer({});
  ConnectKcp(peer->port());
  ASSERT_TRUE(StepUntil([&] { return Opens() > 0; }, 20));
  Kcp* server = Mgr()->FindKcp(GameSocketType::Main);
  Mgr()->Disconnect(GameSocketType::Main);
  EXPECT_EQ(Closes(), 1) << "dispatched inside the manager's Disconnect";
  server->Disconnect();  // still alive: freed only by the posted prune
  EXPECT_EQ(Closes(), 1);
  EXPECT_EQ(log.Count("Disconnect! SocketType = Main,False"), 1);
  EXPECT_EQ(log.Count("Disconnect! SocketType = Main,True"), 1);
  EXPECT_EQ(Mgr()->RetiredCount(), 1u);
  StepUntil([] { return false; }, 0.1);
  EXPECT_EQ(Mgr()->RetiredCount(), 0u);
}

TEST_F(KcpServerTest, TwoServersBindPortsOfTheRangeWithConvEqualToPort) {
  auto peer = Peer({});
  ConnectKcp(peer->port(), GameSocketType::Main);
  ConnectKcp(peer->port(), GameSocketType::Chat);
  ASSERT_TRUE(StepUntil([&] { return Opens() == 2; }, 20));
  Kcp* a = Mgr()->FindKcp(GameSocketType::Main);
  Kcp* b = Mgr()->FindKcp(GameSocketType::Chat);
  EXPECT_NE(a->LocalPort(), b->LocalPort());
  for (Kcp* s : {a, b}) {
    EXPECT_GE(s->LocalPort(), 18800);
    EXPECT_LE(s->LocalPort(), 19800);
    std::string p = std::to_string(s->LocalPort());
    EXPECT_EQ(peer->Count("CONV " + p + " " + p), 1) << "conv and source port " << p;
  }
}

// The socket is connected to the end point: a datagram from anyone else,
// even a well-formed server close with the right conv, never arrives.
TEST_F(KcpServerTest, DatagramFromAThirdSocketIsIgnored) {
  auto peer = Peer({});
  ConnectKcp(peer->port());
  ASSERT_TRUE(StepUntil([&] { return Opens() > 0; }, 20));
  Kcp* server = Mgr()->FindKcp(GameSocketType::Main);
  std::vector<uint8_t> seg;
  PutSegment(seg, server->Conv(), 1, {4});  // the sn after the handshake answer: a server close
  int third = UdpRelay::BindUdp(0);
  ASSERT_GE(third, 0);
  sockaddr_in to = UdpRelay::Loopback(server->LocalPort());
  for (int i = 0; i < 5; ++i)
    sendto(third, seg.data(), seg.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  close(third);
  StepRealUntil([] { return false; }, 0.5);
  EXPECT_EQ(Closes(), 0);
  Send(1, 1, {'o', 'k'});
  EXPECT_TRUE(StepUntil([&] { return rec_->Count("msg:1:1:ok") == 1; }, 20));
}

// Refused datagrams before the end point listens do not end the receive.
TEST_F(KcpServerTest, EndPointListeningLateStillOpens) {
  int port = 0;
  int probe = UdpRelay::BindUdp(0, &port);
  ASSERT_GE(probe, 0);
  close(probe);
  ConnectKcp(port);
  StepRealUntil([] { return false; }, 0.5);
  EXPECT_EQ(Closes(), 0);
  auto peer = Peer({"-port", std::to_string(port)});
  ASSERT_EQ(peer->port(), port);
  EXPECT_TRUE(StepRealUntil([&] { return Opens() > 0 || Closes() > 0; }, 30));
  EXPECT_EQ(Opens(), 1);
  EXPECT_EQ(Closes(), 0);
}

TEST_F(KcpServerTest, TakenPortIsRetriedWithOtherPicks) {
  // Two ports of the range, one held here and one free.
  int taken_fd = -1, taken = 0, free_port = 0;
  for (int p = 19800; p >= 18800 && !free_port; --p) {
    int fd = UdpRelay::BindUdp(p);
    if (fd < 0) continue;
    if (taken_fd < 0) {
      taken_fd = fd;
      taken = p;
    } else {
      close(fd);
      free_port = p;
    }
  }
  ASSERT_GT(free_port, 0);
  auto r = [](int port) { return (port - 18800) / 1000.0; };
  auto peer = Peer({});
  struct Case {
    const char* name;
    std::vector<double> picks;
    bool opens;
  };
  std::vector<Case> cases{{"one other pick", {r(taken), r(taken), r(free_port)}, true},
                          {"every pick taken", std::vector<double>(11, r(taken)), false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    rec_->events.clear();
    engine::LogCapture log;
    size_t calls = 0;
    Kcp::Options o;
    o.random = [&] { return c.picks[std::min(calls++, c.picks.size() - 1)]; };
    ConnectKcp(peer->port(), GameSocketType::Main, o);
    if (c.opens) {
      ASSERT_TRUE(StepUntil([&] { return Opens() > 0; }, 20));
      Kcp* s = Mgr()->FindKcp(GameSocketType::Main);
      EXPECT_EQ(s->LocalPort(), free_port);
      EXPECT_EQ(s->Conv(), static_cast<uint32_t>(free_port));
      EXPECT_EQ(calls, 3u);
      Mgr()->Disconnect(GameSocketType::Main);
    } else {
      EXPECT_EQ(calls, 11u) << "the first pick and 10 others";
      EXPECT_EQ(Closes(), 1);
      EXPECT_EQ(log.Count("SocketServer Main 连接时发生了异常。"), 1);
      EXPECT_FALSE(Mgr()->HasSocket(GameSocketType::Main));
    }
    StepUntil([] { return Mgr()->RetiredCount() == 0; }, 5);
  }
  close(taken_fd);
}

/* BAD INPUT */

TEST_F(KcpServerTest, ShortMessagesAreDropped) {
  auto peer = Peer({});
  ConnectKcp(peer->port());
  ASSERT_TRUE(StepUntil([&] { return Opens() > 0; }, 20));
  struct Case {
    std::vector<uint8_t> raw;
    const char* delivered;  // null: dropped with a log line
  };
  std::vector<Case> cases{
      {{1}, nullptr}, {{1, 0, 7, 0}, nullptr}, {{1, 0, 7, 0, 9}, "msg:7:9:"}, {{9, 1, 2}, nullptr}};
  int marker = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.raw.size());
    engine::LogCapture log;
    rec_->events.clear();
    AskRaw(c.raw);
    Send(2, ++marker, {'m'});
    std::string mark = "msg:2:" + std::to_string(marker) + ":m";
    ASSERT_TRUE(StepUntil([&] { return rec_->Count(mark) > 0; }, 20));
    std::vector<std::string> want;
    if (c.delivered) want.push_back(c.delivered);
    want.push_back(mark);
    EXPECT_EQ(rec_->events, want);
    if (!c.delivered && c.raw.size() != 3) {
      EXPECT_EQ(log.Count("SocketServer Main 接收消息时发生了异常。"), 1);
    }
  }
  EXPECT_EQ(Closes(), 0);
  EXPECT_EQ(peer->Count("SENDFAIL"), 0);
}

// kcp-go sends no empty message: this server is a plain socket that answers
// with hand-made segments (the end point itself, so they get through).
TEST_F(KcpServerTest, EmptyMessageIsDropped) {
  engine::LogCapture log;
  int port = 0;
  int fake = UdpRelay::BindUdp(0, &port);
  ASSERT_GE(fake, 0);
  ConnectKcp(port);
  Kcp* server = Mgr()->FindKcp(GameSocketType::Main);
  std::vector<uint8_t> d;
  PutSegment(d, server->Conv(), 0, {2, '{', '}'});
  PutSegment(d, server->Conv(), 1, {});
  PutSegment(d, server->Conv(), 2, {1, 0, 7, 0, 9});
  sockaddr_in to = UdpRelay::Loopback(server->LocalPort());
  sendto(fake, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  ASSERT_TRUE(StepUntil([&] { return rec_->Count("msg:") > 0 || Closes() > 0; }, 20));
  std::vector<std::string> want{"open:1", "msg:7:9:"};
  EXPECT_EQ(rec_->events, want);
  EXPECT_EQ(log.Count("SocketServer Main 接收消息时发生了异常。empty message"), 1);
  close(fake);
}

TEST_F(KcpServerTest, HandshakeThatDoesNotParseCloses) {
  engine::LogCapture log;
  auto peer = Peer({"-handshake", "not json"});
  ConnectKcp(peer->port());
  ASSERT_TRUE(StepUntil([&] { return Closes() > 0; }, 20));
  EXPECT_EQ(Opens(), 0);
  EXPECT_EQ(log.Count("SocketServer Main 接收消息时发生了异常。bad handshake payload"), 1);
  EXPECT_FALSE(Mgr()->HasSocket(GameSocketType::Main));
}

// A failing message handler leaves the tick (the engine logs it); the
// message is not handed over again and the next ones follow at later steps.
TEST_F(KcpServerTest, FailingMessageHandlerLeavesTheTick) {
  engine::LogCapture log;
  auto peer = Peer({});
  ConnectKcp(peer->port());
  ASSERT_TRUE(StepUntil([&] { return Opens() > 0; }, 20));
  std::vector<int> seen;
  CallTS::HandleProtoReceive = [&](int, int sonKey, engine::ByteArray) {
    seen.push_back(sonKey);
    if (sonKey == 1) throw std::runtime_error("handler failed");
  };
  for (int i = 1; i <= 3; ++i) Send(4, i, {'x'});
  ASSERT_TRUE(StepUntil([&] { return seen.size() >= 3; }, 20));
  StepUntil([] { return false; }, 0.2);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(log.Count("handler failed"), 1);
  EXPECT_EQ(Closes(), 0);
}

/* TIME AND THREADS */

// The control object runs on the clock passed in: frozen, it never resends,
// however much real time passes; moved on, it does.
TEST_F(KcpServerTest, KcpTimeIsTheClockPassedIn) {
  int port = 0;
  int sink = UdpRelay::BindUdp(0, &port);
  ASSERT_GE(sink, 0);
  uint32_t now = 4000000000u;  // near the wrap
  Kcp::Options o;
  o.clock = [&] { return now; };
  ConnectKcp(port, GameSocketType::Main, o);
  auto count = [&] {
    int n = 0;
    uint8_t buf[2048];
    while (recv(sink, buf, sizeof buf, MSG_DONTWAIT) > 0) ++n;
    return n;
  };
  StepRealUntil([] { return false; }, 0.6);
  EXPECT_EQ(count(), 1) << "the handshake, sent once";
  now += 400000000u;  // across the wrap
  StepUntil([] { return false; }, 0.1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GE(count(), 1) << "resent once the clock moved";
  close(sink);
}

TEST_F(KcpServerTest, CoreIsDrivenOnTheMainThreadOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ConnectKcp(9);
        std::thread t([] { Mgr()->FindKcp(GameSocketType::Main)->FixedUpdate(0.02f); });
        t.join();
      },
      "IsMainThread");
}

/* THE MANAGER */

TEST_F(KcpServerTest, ConnectKcpReplacesTcpServerOfTheType) {
  PeerProcess tcp("game_server_peer.py", PeerArgs({"--heartbeat", "0"}));
  auto peer = Peer({});
  Mgr()->Connect(GameSocketType::Main, "127.0.0.1", tcp.port());
  ASSERT_TRUE(StepUntil([&] { return Opens() == 1; }, 20));
  ConnectKcp(peer->port());
  EXPECT_EQ(Mgr()->Find(GameSocketType::Main), nullptr);
  ASSERT_NE(Mgr()->FindKcp(GameSocketType::Main), nullptr);
  ASSERT_TRUE(StepUntil([&] { return Opens() == 2 && Closes() == 1; }, 20));
  Send(1, 1, {'k'});
  EXPECT_TRUE(StepUntil([&] { return rec_->Count("msg:1:1:k") == 1; }, 20));
  EXPECT_TRUE(Mgr()->HasSocket(GameSocketType::Main));
}

// A KCP server's close reaches that very server: neither the TCP server the
// table holds for its type nor one of another type.
TEST_F(KcpServerTest, KcpCloseLeavesTcpServersAlone) {
  PeerProcess tcp("game_server_peer.py", PeerArgs({"--heartbeat", "0"}));
  auto peer = Peer({});
  Mgr()->Connect(GameSocketType::Main, "127.0.0.1", tcp.port());
  Mgr()->Connect(GameSocketType::Chat, "127.0.0.1", tcp.port());
  ASSERT_TRUE(StepUntil([&] { return Opens() == 2; }, 20));
  SocketServer* tcpMain = Mgr()->Find(GameSocketType::Main);
  SocketServer* tcpChat = Mgr()->Find(GameSocketType::Chat);
  auto loose = std::make_shared<Kcp>(GameSocketType::Main);  // outside the table
  loose->Connect("127.0.0.1", peer->port());
  ASSERT_TRUE(StepUntil([&] { return Opens() == 3; }, 20));
  loose->SendMessage(65535, 1, nullptr);
  ASSERT_TRUE(StepUntil([&] { return Closes() == 1; }, 20));
  EXPECT_TRUE(loose->IsDead());
  StepUntil([] { return false; }, 0.3);
  EXPECT_EQ(Closes(), 1);
  EXPECT_EQ(Mgr()->Find(GameSocketType::Main), tcpMain);
  EXPECT_EQ(Mgr()->Find(GameSocketType::Chat), tcpChat);
  Mgr()->SendMessage(GameSocketType::Chat, 3, 3, Text("still"));
  EXPECT_TRUE(StepUntil([&] { return rec_->Count("msg:3:3:still") == 1; }, 20));
}

// A "SocketOnClose" handler that connects again keeps its new server, on
// every way a KCP server closes.
TEST_F(KcpServerTest, CloseHandlerThatReconnectsKeepsItsServer) {
  auto peer = Peer({});
  int port = peer->port();
  // Each server a port of its own: the peer would take a reused one for the old conversation.
  Kcp::Options o;
  o.random = [n = std::make_shared<int>(0)] { return (*n)++ % 1000 / 1000.0; };
  auto keeper = std::make_shared<Recorder>();
  EventCenter::Bind(TSEvent::SocketOnClose, engine::Object(keeper),
                    [keeper, port, o](const engine::Object&, const engine::ObjectArray&) {
                      if (keeper->events.empty()) {
                        keeper->events.push_back("reconnect");
                        NetMgr::Instance()->ConnectKcp(GameSocketType::Main, "127.0.0.1", port, o);
                      }
                    });
  struct Case {
    const char* name;
    std::function<void()> close;
  };
  std::vector<Case> cases{{"manager Disconnect", [] { Mgr()->Disconnect(GameSocketType::Main); }},
                          {"DisconnectAll", [] { Mgr()->DisconnectAll(); }},
                          {"server close in its own tick", [] { AskServerClose(); }}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    keeper->events.clear();
    rec_->events.clear();
    ConnectKcp(port, GameSocketType::Main, o);
    ASSERT_TRUE(StepUntil([&] { return Opens() == 1; }, 20));
    Kcp* first = Mgr()->FindKcp(GameSocketType::Main);
    c.close();
    ASSERT_TRUE(StepUntil([&] { return Closes() == 1; }, 20));
    Kcp* second = Mgr()->FindKcp(GameSocketType::Main);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->IsDead());
    ASSERT_TRUE(StepUntil([&] { return Opens() == 2; }, 20));
    EXPECT_EQ(Mgr()->FindKcp(GameSocketType::Main), second);
    Mgr()->Disconnect(GameSocketType::Main);
    StepUntil([] { return Mgr()->RetiredCount() == 0; }, 5);
  }
}

// DisconnectAll closes both kinds; a close handler's error is logged and the
// walk goes on.
TEST_F(KcpServerTest, DisconnectAllClosesBothKinds) {
  engine::LogCapture log;
  PeerProcess tcp("game_server_peer.py", PeerArgs({"--heartbeat", "0"}));
  auto peer = Peer({});
  ConnectKcp(peer->port(), GameSocketType::Main);
  Mgr()->Connect(GameSocketType::Chat, "127.0.0.1", tcp.port());
  ASSERT_TRUE(StepUntil([&] { return Opens() == 2; }, 20));
  auto thrower = std::make_shared<Recorder>();
  EventCenter::Bind(TSEvent::SocketOnClose, engine::Object(thrower),
                    [](const engine::Object&, const engine::ObjectArray&) {
                      throw std::runtime_error("close handler failed");
                    });
  Mgr()->DisconnectAll();
  EXPECT_EQ(rec_->Count("close:1"), 1) << "the KCP close is dispatched at once";
  EXPECT_FALSE(Mgr()->HasSocket(GameSocketType::Main));
  EXPECT_FALSE(Mgr()->HasSocket(GameSocketType::Chat));
  ASSERT_TRUE(StepUntil([&] { return rec_->Count("close:2") == 1; }, 20));
  EXPECT_GE(log.Count("close handler failed"), 1);
}

}  // namespace
}  // namespace net_test
