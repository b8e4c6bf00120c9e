// The TCP socket server against the Python game-server peer.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include "tests/net/net_fixture.h"

namespace net_test {
namespace {

// Runs the socket server over real loopback connections and checks the order of recorded events,
// the log texts and what the peer saw. The usual test starts a peer whose arguments say how it
// behaves, connects through NetMgr, and steps frames until the recorder shows the wanted open,
// message or close. The peer's own lines come through a pipe on another thread, so they are waited
// for separately. Tests that loop over cases clear the recorder and let retired servers end before
// the next round, so that no late event lands in the wrong case.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Hex(const std::string& s) {
  static const char* k = "0123456789abcdef";
  std::string out;
  // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index outside the table.
  // 'h' is 0x68 and gives "68".
  for (unsigned char c : s) {
    out.push_back(k[c >> 4]);
    out.push_back(k[c & 15]);
  }
  return out;
}

// Takes the number after "HB ", so "HB 12.5" gives 12.5. The tests subtract these stamps from
// Now() and the other way round, so the peer has to use the same clock.
std::vector<double> HeartbeatTimes(const PeerProcess& peer) {
  std::vector<double> t;
  for (auto& l : peer.Lines())
    if (l.rfind("HB ", 0) == 0) t.push_back(std::stod(l.substr(3)));
  return t;
}

class SocketServerTest : public NetFixture {
 protected:
  void Connect(const PeerProcess& peer, GameSocketType type = GameSocketType::Main) {
    // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
    ASSERT_GT(peer.port(), 0) << "peer did not start";
    NetMgr::Instance()->Connect(type, "127.0.0.1", peer.port());
  }
  // Counts opens since the recorder was last cleared, not since this call; an earlier open would
  // end the wait at once. WaitClose works the same way.
  bool WaitOpen(double s = 5) {
    return StepUntil([&] { return rec_->Count("open:") > 0; }, s);
  }
  bool WaitClose(double s = 5) {
    return StepUntil([&] { return rec_->Count("close:") > 0; }, s);
  }
  // n is the total in the recorder, so a test that already has messages must include them.
  bool WaitMessages(int n, double s = 5) {
    return StepUntil([&] { return rec_->Count("msg:") >= n; }, s);
  }
};

TEST_F(SocketServerTest, HandshakeEchoAndDisconnectWithoutHeartbeat) {
  engine::LogCapture log;
  PeerProcess peer("game_server_peer.py", PeerArgs({"--heartbeat", "0"}));
  Connect(peer);
  EXPECT_TRUE(NetMgr::Instance()->HasSocket(GameSocketType::Main));
  // Sent before the connection is open: held until the handshake has gone out.
  std::string text = "a payload long enough to be scrambled over its first bytes";
  // 258 is 1 * 256 + 2, so a main key cut to one byte would come back as 2.
  NetMgr::Instance()->SendMessage(GameSocketType::Main, 258, 1, Text(text));
  ASSERT_TRUE(WaitOpen());
  ASSERT_TRUE(WaitMessages(1));
  // The open comes first although the message was handed over before it.
  EXPECT_EQ(rec_->events[0], "open:1");
  EXPECT_EQ(rec_->events[1], "msg:258:1:" + text);
  // The peer's lines come through a pipe and may trail its echo.
  EXPECT_TRUE(peer.WaitFor([&] { return peer.Count("MSG") > 0; }, 5));
  auto lines = peer.Lines();
  // lines[0] is the PORT line, so the connection's own lines start at index 1.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "CONNECTED");
  EXPECT_EQ(lines[2], R"(HANDSHAKE {"md5":null})");
  EXPECT_EQ(lines[3], "MSG 258 1 " + Hex(text));  // the peer unscrambles with the same key
  EXPECT_EQ(NetMgr::Instance()->Find(GameSocketType::Main)->MD5(), "peer-md5");

  StepFor(1.0);
  EXPECT_EQ(peer.Count("HB"), 0) << "heartbeat 0: no heartbeat is ever sent";

  NetMgr::Instance()->Disconnect(GameSocketType::Main);
  // The entry is gone at once, while the close event needs the frames stepped by WaitClose.
  EXPECT_FALSE(NetMgr::Instance()->HasSocket(GameSocketType::Main));
  ASSERT_TRUE(WaitClose());
  EXPECT_EQ(rec_->events.back(), "close:1");
  EXPECT_TRUE(log.Contains("Socket线程开始"));
  EXPECT_TRUE(log.Contains("Disconnect! SocketType = Main"));
  EXPECT_TRUE(log.Contains("主线程断开连接"));
  // A few more frames leave time for the thread's last log line, which may come after the close
  // event.
  StepUntil([] { return false; }, 0.1);
  EXPECT_TRUE(log.Contains("Socket线程结束"));
  EXPECT_TRUE(peer.WaitFor([&] { return peer.Count("CLOSED") == 1; }, 5));
}

// Frames that arrive whole, two in one write, or one byte per write are read alike.
TEST_F(SocketServerTest, FramesInAnySplit) {
  for (bool split : {false, true}) {
    SCOPED_TRACE(split ? "split at every byte" : "several frames per write");
    // Both rounds share one recorder, and the full list is compared below.
    rec_->events.clear();
    std::vector<std::string> args{"--heartbeat", "0", "--after-handshake", "two,hb,type9,msgs:3"};
    if (split) args.push_back("--split");
    PeerProcess peer("game_server_peer.py", PeerArgs(args));
    Connect(peer);
    std::string big(100, 'x');
    // Cycling letters make a lost or shifted byte visible: index 25 is 'z' and index 26 is 'a'
    // again.
    for (int i = 0; i < 100; ++i) big[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
    NetMgr::Instance()->SendMessage(GameSocketType::Main, 3, 4, Text(big));
    // Two from "two", three from "msgs:3" and the echo make six. The "hb" and "type9" frames must
    // not reach the script.
    ASSERT_TRUE(WaitMessages(6, 10));
    std::vector<std::string> want{
        "open:1",     "msg:7:1:first-message", "msg:7:2:second-message", "msg:9:0:m0", "msg:9:1:m1",
        "msg:9:2:m2", "msg:3:4:" + big};
    EXPECT_EQ(rec_->events, want);
    NetMgr::Instance()->Disconnect(GameSocketType::Main);
    ASSERT_TRUE(WaitClose());
    StepUntil([] { return NetMgr::Instance()->RetiredCount() == 0; }, 5);
  }
}

TEST_F(SocketServerTest, MessagesOfTheLastStepComeBeforeTheClose) {
  engine::LogCapture log;
  PeerProcess peer("game_server_peer.py", PeerArgs({"--heartbeat", "0", "--after-handshake", "two,close"}));
  Connect(peer);
  // Waits for the close alone: both messages must already be recorded by then, since nothing waits
  // for them.
  ASSERT_TRUE(WaitClose());
  std::vector<std::string> want{"open:1", "msg:7:1:first-message", "msg:7:2:second-message", "close:1"};
  EXPECT_EQ(rec_->events, want);
  EXPECT_TRUE(log.Contains("接收0字节，Socket关闭"));
  EXPECT_TRUE(log.Contains("向主线压入Socket关闭消息"));
  EXPECT_TRUE(log.Contains("断开链接啊"));
  // The test never called Disconnect; the server's own close request removed the entry.
  EXPECT_FALSE(NetMgr::Instance()->HasSocket(GameSocketType::Main));
}

// Each fault ends in "SocketOnClose" and leaves nothing running (the fixture checks).
TEST_F(SocketServerTest, FaultMatrix) {
  // opens tells whether the fault comes after a good handshake. The four "--after-handshake" cases
  // open first and then close; the two with a bad handshake answer close without ever opening. log
  // is a piece of text to look for, not a whole line.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool opens;
    const char* log;
  };
  std::vector<Case> cases{
      {"peer close", {"--heartbeat", "0", "--after-handshake", "close"}, true, "接收0字节，Socket关闭"},
      {"oversized length",
       {"--heartbeat", "0", "--after-handshake", "oversize"},
       true,
       "接收消息时发生了异常。bad frame length"},
      {"message length below its keys",
       {"--heartbeat", "0", "--after-handshake", "badlen"},
       true,
       "bad frame length 3"},
      {"zero length", {"--heartbeat", "0", "--after-handshake", "zerolen"}, true, "bad frame length 0"},
      {"bad handshake", {"--handshake-raw", "{not json"}, false, "bad handshake payload"},
      {"handshake not an object", {"--handshake-raw", "[1,2]"}, false, "bad handshake payload"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture per case keeps an earlier case's text, such as another "bad frame length",
    // from matching.
    engine::LogCapture log;
    rec_->events.clear();
    PeerProcess peer("game_server_peer.py", PeerArgs(c.args));
    Connect(peer);
    ASSERT_TRUE(WaitClose());
    EXPECT_EQ(rec_->Count("open:"), c.opens ? 1 : 0);
    EXPECT_EQ(rec_->Count("close:"), 1);
    EXPECT_TRUE(log.Contains(c.log));
    // The old server must be gone before the next case clears the event list and connects again.
    EXPECT_TRUE(StepUntil([] { return NetMgr::Instance()->RetiredCount() == 0; }, 5));
  }
}

TEST_F(SocketServerTest, ConnectionRefused) {
  // A port that was free a moment ago.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in a is still zero, so the system picks a free one; getsockname then reads which.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  // The socket never listened and is now closed, so a connect to its port is refused.
  close(fd);
  engine::LogCapture log;
  NetMgr::Instance()->Connect(GameSocketType::Chat, "127.0.0.1", port);
  EXPECT_TRUE(NetMgr::Instance()->HasSocket(GameSocketType::Chat)) << "held while the connect is pending";
  ASSERT_TRUE(WaitClose());
  EXPECT_FALSE(NetMgr::Instance()->HasSocket(GameSocketType::Chat))
      << "removed once the close request was carried out";
  // A close without an open before it: the script hears of the failure only through this event.
  EXPECT_EQ(rec_->events, std::vector<std::string>{"close:2"});
  EXPECT_TRUE(log.Contains("SocketServer Chat 握手时发生了异常。"));
}

TEST_F(SocketServerTest, BadPortAndUnknownHostClose) {
  engine::LogCapture log;
  // 70000 is above 65535, the highest TCP port. This fails at an earlier stage than the name
  // lookup below, hence the different log texts.
  NetMgr::Instance()->Connect(GameSocketType::Main, "127.0.0.1", 70000);
  ASSERT_TRUE(WaitClose());
  EXPECT_TRUE(log.Contains("SocketServer Main 连接时发生了异常。"));
  // Otherwise the first close would satisfy the next WaitClose at once.
  rec_->events.clear();
  // The .invalid domain is reserved and never resolves. The wait is longer because a failing
  // lookup can be slow.
  NetMgr::Instance()->Connect(GameSocketType::Main, "no-such-host.invalid", 80);
  ASSERT_TRUE(WaitClose(10));
  EXPECT_TRUE(log.Contains("SocketServer Main 握手时发生了异常。"));
}

TEST_F(SocketServerTest, FakeDisconnectNeverOpensASocket) {
  engine::LogCapture log;
  PeerProcess peer("game_server_peer.py", PeerArgs({"--heartbeat", "0"}));
  // Has to be set before Connect; TearDown sets it back.
  GlobalVar::FakeDisconnect = true;
  Connect(peer);
  ASSERT_TRUE(WaitClose());
  EXPECT_EQ(rec_->events, std::vector<std::string>{"close:1"});
  EXPECT_TRUE(log.Contains("SocketServer Main 假断连！"));
  // The peer runs and listens, yet saw no connection: the close comes from the client alone.
  EXPECT_EQ(peer.Count("CONNECTED"), 0);
}

TEST_F(SocketServerTest, SendCopiesTheBufferAndKeepsOrder) {
  PeerProcess peer("game_server_peer.py", PeerArgs({"--heartbeat", "0"}));
  Connect(peer);
  ASSERT_TRUE(WaitOpen());
  engine::ByteArray buf = Text("original bytes of the message");
  NetMgr::Instance()->SendMessage(GameSocketType::Main, 1, 1, buf);
  EXPECT_EQ(std::string(buf->begin(), buf->end()), "original bytes of the message")
      << "never scrambled in place";
  // The echo checked below must still carry the original text, which holds only if the send took
  // its own copy.
  std::fill(buf->begin(), buf->end(), 'z');  // the script reuses its buffer at once
  // Many large sends in a row: frames must not interleave on the wire.
  const int n = 200;
  // About 300,000 bytes are queued with no frame stepped in between. The son key and the letter
  // identify each message: i = 27 carries 'B'.
  for (int i = 0; i < n; ++i) {
    std::string s(1500, static_cast<char>('A' + i % 26));
    NetMgr::Instance()->SendMessage(GameSocketType::Main, 2, i, Text(s));
  }
  // 201 messages: the 200 large ones and the one sent before them.
  ASSERT_TRUE(WaitMessages(n + 1, 20));
  EXPECT_EQ(rec_->events[1], "msg:1:1:original bytes of the message");
  // events[0] is the open and events[1] the first echo, so message i sits at i + 2.
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(rec_->events[static_cast<size_t>(i) + 2],
              "msg:2:" + std::to_string(i) + ":" + std::string(1500, static_cast<char>('A' + i % 26)));
  // An absent buffer is an error of that send only.
  engine::LogCapture log;
  NetMgr::Instance()->SendMessage(GameSocketType::Main, 5, 5, nullptr);
  NetMgr::Instance()->SendMessage(GameSocketType::Main, 5, 6, Text("after"));
  // Only "after" adds to the count, giving 202; the null send yields no message and does not close
  // the connection.
  ASSERT_TRUE(WaitMessages(n + 2));
  EXPECT_EQ(rec_->events.back(), "msg:5:6:after");
  EXPECT_TRUE(log.Contains("SendMessage: data is null"));
  EXPECT_EQ(rec_->Count("close:"), 0);
}

TEST_F(SocketServerTest, AThrowingHandlerDoesNotGetTheSameMessageAgain) {
  PeerProcess peer("game_server_peer.py", PeerArgs({"--heartbeat", "0", "--after-handshake", "two"}));
  auto rec = rec_;
  int calls = 0;
  CallTS::HandleProtoReceive = [rec, &calls](int mainKey, int sonKey, engine::ByteArray b) {
    ++calls;
    // Recorded before the throw, so the failed call is counted too.
    rec->events.push_back("msg:" + std::to_string(mainKey) + ":" + std::to_string(sonKey) + ":" +
                          std::string(b->begin(), b->end()));
    // Only the first of the peer's two messages fails; the second must still be delivered.
    if (sonKey == 1) throw std::runtime_error("script handler failed");
  };
  engine::LogCapture log;
  Connect(peer);
  ASSERT_TRUE(WaitMessages(2));
  // Gives a wrong repeat of the failed message time to arrive.
  StepFor(0.2);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(rec_->Count("msg:7:1:"), 1);
  EXPECT_EQ(rec_->Count("msg:7:2:"), 1);
  EXPECT_TRUE(log.Contains("script handler failed"));
}

TEST_F(SocketServerTest, HeartbeatAnsweredKeepsTheConnection) {
  PeerProcess peer("game_server_peer.py", PeerArgs({"--heartbeat", "2"}));
  Connect(peer);
  ASSERT_TRUE(WaitOpen());
  // Taken after the open was seen, so a little later than the real opening; the 1.5 s bound below
  // leaves room for that in a 2 s interval.
  double opened = Now();
  // Long enough for several answered heartbeats and a would-be time-out.
  ASSERT_TRUE(StepUntil([&] { return peer.Count("HB") >= 3; }, 12));
  StepFor(0.5);
  EXPECT_EQ(rec_->Count("close:"), 0);
  // Lower bounds only (peer-side receive times jitter under load).
  auto t = HeartbeatTimes(peer);
  EXPECT_GE(t[0] - opened, 1.5);
  for (size_t i = 1; i < t.size(); ++i) EXPECT_GE(t[i] - t[i - 1], 1.5) << "interval " << i;
}

// The answer countdown starts at the first unanswered heartbeat only, so a
// silent server is closed about 5 s after it, whatever the interval.
TEST_F(SocketServerTest, SilentServerTimesOut) {
  // With 2 s, more heartbeats go out during the 5 s countdown, and one that restarted each time
  // would never run out. With 10 s, the close must come before a second heartbeat is due. Expected
  // closes are about 7 s and 15 s after the open.
  for (const char* interval : {"2", "10"}) {
    SCOPED_TRACE(std::string("heartbeat ") + interval);
    rec_->events.clear();
    engine::LogCapture log;
    PeerProcess peer("game_server_peer.py", PeerArgs({"--heartbeat", interval, "--no-hb-answer"}));
    Connect(peer);
    ASSERT_TRUE(WaitOpen());
    // Allows 17 s and 25 s, well past those times.
    ASSERT_TRUE(WaitClose(std::atof(interval) + 15));
    double closed = Now();
    auto t = HeartbeatTimes(peer);
    ASSERT_GE(t.size(), 1u);
    EXPECT_GE(closed - t[0], 4.5);  // 5 s from our send; the peer saw it a little later
    EXPECT_TRUE(log.Contains("心跳超时！！5_"));
    EXPECT_TRUE(log.Contains("_Main"));
    EXPECT_TRUE(StepUntil([] { return NetMgr::Instance()->RetiredCount() == 0; }, 5));
  }
}

TEST_F(SocketServerTest, ConnectTimeoutFromSettings) {
  // The key is given again because this section takes the place of the one from SetUp.
  BuildConfig::SetSection({{"SocketScrambleKey", kScrambleKey}, {"SocketConnectTimeout", 0.5}});
  // A listener whose backlog is full leaves further connects pending.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  listen(fd, 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, so connect returns at once and the fillers take up the queue; nothing ever
    // accepts them.
    int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(c);
  }
  engine::LogCapture log;
  NetMgr::Instance()->Connect(GameSocketType::Main, "127.0.0.1", ntohs(a.sin_port));
  // Kept in a variable so that the sockets are closed before a failed ASSERT can leave the test.
  bool closed = WaitClose(10);
  for (int c : fillers) close(c);
  close(fd);
  ASSERT_TRUE(closed);
  EXPECT_EQ(rec_->Count("open:"), 0);
  // Either our time-out fired or the system refused outright.
  EXPECT_TRUE(log.Contains("connect timed out") || log.Contains("握手时发生了异常"));
}

}  // namespace
}  // namespace net_test
