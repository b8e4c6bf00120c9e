// The socket manager: one server per type, replacement, close requests.
#include <gtest/gtest.h>

#include "tests/net/net_fixture.h"

namespace net_test {
namespace {

// Checks how the manager keeps one server per socket type: calls on a missing type, closing all of
// them, and replacing a server by connecting again. Removing or replacing a server takes it out of
// the lookup at once, but it stays in the retired count until its thread has ended, and its close
// event arrives only while frames are stepped. Pointers from Find serve to tell the old server
// from the new one.
class NetMgrTest : public NetFixture {};

TEST_F(NetMgrTest, MissingEntriesAreIgnoredQuietly) {
  engine::LogCapture log;
  NetMgr* mgr = NetMgr::Instance();
  EXPECT_FALSE(mgr->HasSocket(GameSocketType::Main));
  EXPECT_FALSE(mgr->HasSocket(7));
  mgr->SendMessage(GameSocketType::Chat, 1, 2, Text("x"));
  mgr->DisconnectAll();
  // Checked before the two Disconnect calls, since those do warn.
  EXPECT_TRUE(log.Entries().empty());
  mgr->Disconnect(GameSocketType::Main);
  mgr->Disconnect(99);
  EXPECT_EQ(log.Texts(engine::LogType::Warning), (std::vector<std::string>{"断开链接啊", "断开链接啊"}));
}

TEST_F(NetMgrTest, DisconnectAllNamesEveryType) {
  PeerProcess peer("game_server_peer.py", PeerArgs({"--heartbeat", "0"}));
  NetMgr* mgr = NetMgr::Instance();
  // Plain numbers and enum values name the same slots: 1 is Main and 2 is Chat. 5 has no name, so
  // the log shows the number itself.
  mgr->Connect(1, "127.0.0.1", peer.port());
  mgr->Connect(GameSocketType::Chat, "127.0.0.1", peer.port());
  mgr->Connect(5, "127.0.0.1", peer.port());
  EXPECT_TRUE(mgr->HasSocket(GameSocketType::Main));
  EXPECT_TRUE(mgr->HasSocket(2));
  ASSERT_TRUE(StepUntil([&] { return rec_->Count("open:") == 3; }, 5));
  engine::LogCapture log;
  mgr->DisconnectAll();
  EXPECT_TRUE(log.Contains("断开链接啊=Main"));
  EXPECT_TRUE(log.Contains("断开链接啊=Chat"));
  EXPECT_TRUE(log.Contains("断开链接啊=5"));
  EXPECT_FALSE(mgr->HasSocket(1));
  EXPECT_FALSE(mgr->HasSocket(2));
  // No frame has run since DisconnectAll, so all three are out of the lookup yet still retired.
  EXPECT_EQ(mgr->RetiredCount(), 3u) << "removed servers live until their threads end";
  ASSERT_TRUE(StepUntil([&] { return rec_->Count("close:") == 3 && mgr->RetiredCount() == 0; }, 5));
}

TEST_F(NetMgrTest, ConnectTwiceReplacesAndTheOldOneStillCloses) {
  PeerProcess peer("game_server_peer.py", PeerArgs({"--heartbeat", "0"}));
  NetMgr* mgr = NetMgr::Instance();
  mgr->Connect(GameSocketType::Main, "127.0.0.1", peer.port());
  SocketServer* first = mgr->Find(GameSocketType::Main);
  mgr->Connect(GameSocketType::Main, "127.0.0.1", peer.port());
  SocketServer* second = mgr->Find(GameSocketType::Main);
  EXPECT_NE(first, second);
  // The first server may or may not have opened before it was replaced, so one open or two are
  // both right; its close must come exactly once.
  ASSERT_TRUE(StepUntil([&] { return rec_->Count("close:1") == 1 && rec_->Count("open:1") >= 1; }, 5));
  // Extra frames give a wrong second close, or a removal of the new server, time to show.
  StepFor(0.2);
  EXPECT_EQ(mgr->Find(GameSocketType::Main), second);
  EXPECT_EQ(rec_->Count("close:"), 1);
  // The echo proves that the second connection works and is not merely listed.
  mgr->SendMessage(GameSocketType::Main, 1, 1, Text("still here"));
  ASSERT_TRUE(StepUntil([&] { return rec_->Count("msg:1:1:still here") == 1; }, 5));
}

// The old server's close request, queued before the replacement and handled
// after it, must not disconnect the new server.
TEST_F(NetMgrTest, LateCloseOfAReplacedServerSparesItsSuccessor) {
  // The pause before the close lets the test see the open and stop stepping before the request is
  // queued.
  PeerProcess closing("game_server_peer.py",
                      PeerArgs({"--heartbeat", "0", "--after-handshake", "sleep:0.2,close"}));
  PeerProcess steady("game_server_peer.py", PeerArgs({"--heartbeat", "0"}));
  NetMgr* mgr = NetMgr::Instance();
  mgr->Connect(GameSocketType::Main, "127.0.0.1", closing.port());
  SocketServer* old = mgr->Find(GameSocketType::Main);
  ASSERT_TRUE(StepUntil([&] { return rec_->Count("open:") == 1; }, 5));
  // Without stepping: wait for the old server's close request to be queued.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Queued requests are carried out by stepping frames, so sleeping instead keeps this one
  // pending.
  while (old->PendingMainOperators() == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_GT(old->PendingMainOperators(), 0u);
  // Replaces the server while its close request is still waiting, which is the order under test.
  mgr->Connect(GameSocketType::Main, "127.0.0.1", steady.port());
  SocketServer* successor = mgr->Find(GameSocketType::Main);
  // Two opens, old and new, but only the old server's close.
  ASSERT_TRUE(StepUntil([&] { return rec_->Count("open:") == 2 && rec_->Count("close:") == 1; }, 5));
  StepFor(0.3);
  EXPECT_EQ(mgr->Find(GameSocketType::Main), successor);
  EXPECT_EQ(rec_->Count("close:"), 1);
  mgr->SendMessage(GameSocketType::Main, 4, 4, Text("successor"));
  ASSERT_TRUE(StepUntil([&] { return rec_->Count("msg:4:4:successor") == 1; }, 5));
}

}  // namespace
}  // namespace net_test
