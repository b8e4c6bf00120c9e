// A world for network tests: a reset application driven by the manual
// clock, the update registry ticked at each fixed step, and recorders for
// the socket events and the messages handed to the script.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/net/net_mgr.h"
#include "src/net/socket_server.h"
#include "src/shell/call_ts.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"
#include "src/shell/updatable_mgr.h"
#include "tests/net/peer_process.h"
#include "tests/support/world_fixture.h"

namespace net_test {

// Puts the network code into a known state for each test and records what comes out of it. SetUp
// clears the event center, the script callbacks and the settings, then wires up a new Recorder,
// whose single events list keeps opens, closes and messages in the order they were delivered. The
// scramble key reaches the client through BuildConfig and the peer through PeerArgs, and the two
// must agree. TearDown disconnects everything and steps frames until NetMgr holds no retired
// server.
inline constexpr int kScrambleKey = 0x5A;

class Recorder : public engine::RefObject {
 public:
  std::vector<std::string> events;  // "open:1", "close:1", "msg:main:son:text"
  std::vector<GameSocketMessage> messages;
  // Matches by prefix: "close:" counts closes of every type, while "close:1" would also count
  // "close:10".
  int Count(const std::string& prefix) const {
    int n = 0;
    for (auto& e : events)
      if (e.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

class NetFixture : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    // The hook is added once per process and serves all later tests; a second one would tick the
    // registry twice per fixed step.
    static bool hooked = false;
    if (!hooked) {
      hooked = true;
      engine::Application::Get().AddPhaseHook(engine::FramePhase::FixedUpdate, [] {
        Updatable::UpdatableMgr::Inst()->FixedUpdate(engine::Time::fixedDeltaTime);
      });
    }
    WorldFixture::SetUp();
    // Clearing has to come before the Bind calls below, or it would drop the new handlers.
    EventCenter::ClearAll();
    CallTS::Clear();
    GlobalVar::FakeDisconnect = false;
    BuildConfig::SetSection({{"SocketScrambleKey", kScrambleKey}});
    rec_ = std::make_shared<Recorder>();
    // The handlers hold their own reference, so the recorder outlives rec_ for as long as they are
    // bound.
    auto rec = rec_;
    EventCenter::Bind(TSEvent::SocketOnOpen, engine::Object(rec_),
                      [rec](const engine::Object&, const engine::ObjectArray& a) {
                        rec->events.push_back("open:" + a.at(0).ToString());
                      });
    EventCenter::Bind(TSEvent::SocketOnClose, engine::Object(rec_),
                      [rec](const engine::Object&, const engine::ObjectArray& a) {
                        rec->events.push_back("close:" + a.at(0).ToString());
                      });
    CallTS::HandleProtoReceive = [rec](int mainKey, int sonKey, engine::ByteArray b) {
      rec->events.push_back("msg:" + std::to_string(mainKey) + ":" + std::to_string(sonKey) + ":" +
                            std::string(b->begin(), b->end()));
      rec->messages.push_back(GameSocketMessage{mainKey, sonKey, b});
    };
  }

  void TearDown() override {
    NetMgr::Instance()->DisconnectAll();
    // Everything must end on its own: threads stop, closes are delivered.
    bool ended = StepUntil([] { return NetMgr::Instance()->RetiredCount() == 0; }, 5.0);
    EXPECT_TRUE(ended) << "a socket server was still alive";
    WorldFixture::TearDown();
    EventCenter::ClearAll();
    CallTS::Clear();
    GlobalVar::FakeDisconnect = false;
    BuildConfig::SetSection(nlohmann::json::object());
  }

  /// Steps 20 ms frames until `pred` holds or `seconds` of wall time pass.
  template <class F>
  static bool StepUntil(F&& pred, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      // A frame is stepped before the first check, so pred never sees the state from before the
      // call.
      engine::Application::Get().Step(0.02f);
      if (pred()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  /// Steps frames for `seconds` of wall time.
  static void StepFor(double seconds) {
    // The predicate never holds, so the wait runs its full time and the false result is ignored.
    StepUntil([] { return false; }, seconds);
  }

  static std::vector<std::string> PeerArgs(std::vector<std::string> extra) {
    // The key goes out in decimal: 0x5A becomes "90".
    std::vector<std::string> a{"--key", std::to_string(kScrambleKey)};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }

  static engine::ByteArray Text(const std::string& s) {
    return engine::MakeBytes(engine::Bytes(s.begin(), s.end()));
  }

  std::shared_ptr<Recorder> rec_;
};

}  // namespace net_test
