// The second scene's behaviour against real loopback peers: its
// fake-disconnect switch and its quit, with a TCP server (the Python
// game-server peer) and a KCP server (the Go KCP peer) open.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/live_counters.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "src/boot/boot_r5v.h"
#include "src/holders/hit_shake_curve.h"
#include "tests/net/net_fixture.h"

namespace {

using engine::LogCapture;
using engine::LogType;
using net_test::PeerProcess;

class BootR5VNetTest : public net_test::NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
#ifndef KCP_PEER_PATH
    GTEST_SKIP() << "the Go KCP peer was not built (no go)";
#else
    tcp_ = std::make_unique<PeerProcess>("game_server_peer.py", PeerArgs({"--heartbeat", "0"}));
    kcp_ = std::make_unique<PeerProcess>(std::vector<std::string>{KCP_PEER_PATH}, std::vector<std::string>{});
    ASSERT_GT(tcp_->port(), 0) << "the game-server peer did not start";
    ASSERT_GT(kcp_->port(), 0) << "the KCP peer did not start";
#endif
  }
  void TearDown() override {
    NetFixture::TearDown();
    GOHolder::HitShakeCurveSlot::Set(nullptr);
  }

  /// TCP `Main` and KCP `Chat`, both past their handshake.
  void OpenBoth() {
    NetMgr* mgr = NetMgr::Instance();
    mgr->Connect(GameSocketType::Main, "127.0.0.1", tcp_->port());
    mgr->ConnectKcp(GameSocketType::Chat, "127.0.0.1", kcp_->port());
    ASSERT_TRUE(StepUntil([&] { return rec_->Count("open:") == 2; }, 20)) << "both sockets open";
    ASSERT_NE(mgr->Find(GameSocketType::Main), nullptr);
    ASSERT_NE(mgr->FindKcp(GameSocketType::Chat), nullptr);
  }

  static std::vector<std::string> DisconnectLines(const LogCapture& log) {
    std::vector<std::string> out;
    for (auto& t : log.Texts(LogType::Warning))
      if (t.rfind("断开链接啊", 0) == 0) out.push_back(t);
    return out;
  }

  std::unique_ptr<PeerProcess> tcp_, kcp_;
};

TEST_F(BootR5VNetTest, FakeDisconnectWithTcpMainAndKcpChatOpen) {
  OpenBoth();
  NetMgr* mgr = NetMgr::Instance();
  struct Row {
    bool value;
    std::vector<std::string> lines;
    bool socketsLeft;
  };
  // False only clears the switch; true drops both at once; true again finds nothing.
  const std::vector<Row> rows{
      {false, {}, true}, {true, {"断开链接啊=Main", "断开链接啊=Chat"}, false}, {true, {}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("FakeDisconnect = ") + (row.value ? "true" : "false"));
    LogCapture log;
    Boot_R5V::SetFakeDisconnect(row.value);
    EXPECT_EQ(Boot_R5V::FakeDisconnect(), row.value);
    EXPECT_EQ(DisconnectLines(log), row.lines);
    EXPECT_EQ(mgr->HasSocket(GameSocketType::Main), row.socketsLeft);
    EXPECT_EQ(mgr->HasSocket(GameSocketType::Chat), row.socketsLeft);
  }
  // Each server reports its close once and its thread ends.
  ASSERT_TRUE(StepUntil([&] { return rec_->Count("close:") == 2 && mgr->RetiredCount() == 0; }, 20));
  EXPECT_EQ(rec_->Count("close:1"), 1);
  EXPECT_EQ(rec_->Count("close:2"), 1);
  EXPECT_TRUE(tcp_->WaitFor([&] { return tcp_->Count("EOF") + tcp_->Count("CLOSED") > 0; }, 10))
      << "the game-server peer saw its connection end";
}

// The quit the runner sends after its last frame: both sockets go at once,
// and once the runner drops the manager no socket thread is left.
TEST_F(BootR5VNetTest, QuitWithTcpMainAndKcpChatOpen) {
  OpenBoth();
  auto* go = engine::GameObject::Create("Boot_R5V");
  ASSERT_NE(go->AddComponentByName("Boot_R5V", nlohmann::json::object()), nullptr);
  auto threads = [] {
    size_t n = 0;
    for (auto& c : engine::LiveCounts())
      if (c.name == "socket server threads" || c.name == "KCP socket threads") n += c.count;
    return n;
  };
  EXPECT_EQ(threads(), 2u);
  LogCapture log;
  engine::Application::Get().RunManual(1);
  EXPECT_EQ(DisconnectLines(log), (std::vector<std::string>{"断开链接啊=Main", "断开链接啊=Chat"}));
  EXPECT_FALSE(NetMgr::Instance()->HasSocket(GameSocketType::Main));
  EXPECT_FALSE(NetMgr::Instance()->HasSocket(GameSocketType::Chat));
  // No frame follows the quit: the runner ends the servers itself.
  NetMgr::ResetInst();
  EXPECT_EQ(threads(), 0u);
  EXPECT_TRUE(tcp_->WaitFor([&] { return tcp_->Count("EOF") + tcp_->Count("CLOSED") > 0; }, 10));
}

}  // namespace
