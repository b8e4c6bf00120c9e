// A world for the SDK manager tests: settings with the publisher's SDK, the
// build's test key and endpoint, preferences in a folder of their own, and
// a recorder of the nine call-back events. Every report must have ended
// when a test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/prefs.h"
#include "src/net/http_utils.h"
#include "src/platform/factory/sdk_mgr_factory.h"
#include "src/platform/zorv/zorv_bi_log.h"
#include "src/platform/zorv/zorv_sdk_mgr.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"
#include "tests/support/world_fixture.h"
#include "tests/support/step_until.h"

namespace platform_test {

// The peer gets the same key on its command line, so both sides compute the same signature. The
// signatures written out in the BI tests depend on it and must be replaced if it changes.
inline constexpr const char* kKey = "0123456789abcdefghijklmnopqrstuv";

// A RefObject, so that it can serve as the target object of the event bindings.
class EventLog : public engine::RefObject {
 public:
  std::vector<std::string> events;  // "ZorvSDKLoginSuccessCall:<arg>"
};

class ZorvFixture : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // Process id and test name keep test processes that run side by side out of each other's
    // preferences.
    dir_ = std::filesystem::temp_directory_path() /
           ("zorv-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::Application::Get().SetPersistentDataPath(dir_.string());
    // Drops preferences already in memory; it follows the path change so that the next read comes
    // from the new folder.
    engine::PlayerPrefs::Unload();
    settings_ = std::make_shared<GameSettings>();
    settings_->SdkType = SDKType::Zorv;
    GameSettings::Inst = settings_;
    // A placeholder until a test starts its own peer.
    SetEndpoint("http://127.0.0.1:9/data/report");
    EventCenter::ClearAll();
    events_ = std::make_shared<EventLog>();
    for (const char* e : {ZorvSDKEvent::ZorvSDKMyLogoutCall, ZorvSDKEvent::ZorvSDKMySwitchLoginCall,
                          ZorvSDKEvent::ZorvSDKMyExitCall, ZorvSDKEvent::ZorvSDKOnReceiveCodeCall,
                          ZorvSDKEvent::ZorvSDKLoginSuccessCall, ZorvSDKEvent::ZorvSDKLoginFailCall,
                          ZorvSDKEvent::ZorvSDKOnSwitchAccountCall, ZorvSDKEvent::ZorvSDKOnLogoutCall,
                          ZorvSDKEvent::ZorvSDKOnNoSupportShowAccountCenterCall}) {
      std::string key = e;
      // The handler holds its own reference to the recorder and its own copy of the name, since
      // both loop variables are gone by the time an event fires.
      auto log = events_;
      EventCenter::Bind(key, engine::Object(events_),
                        [log, key](const engine::Object&, const engine::ObjectArray& a) {
                          log->events.push_back(key + ":" + (a.empty() ? std::string("?") : a[0].ToString()));
                        });
    }
  }

  void TearDown() override {
    // Waiting comes first because a running report may still use the clock, the configuration and
    // the preferences that are reset below.
    bool ended = StepUntil(
        [] {
          return zorv_bi::Pending(zorv_bi::Kind::Activation) == 0 &&
                 zorv_bi::Pending(zorv_bi::Kind::Load) == 0 && HttpUtils::ActiveRequests() == 0;
        },
        30);
    // Not fatal, so the clean-up still runs after a time-out.
    EXPECT_TRUE(ended) << "a report was still running";
    zorv_bi::g_unix_ms_for_tests = nullptr;
    EventCenter::ClearAll();
    WorldFixture::TearDown();
    GameSettings::Inst = nullptr;
    ResetGlobalState();
    BuildConfig::SetSection(nlohmann::json::object());
    engine::PlayerPrefs::Unload();
    std::filesystem::remove_all(dir_);
  }

  void SetEndpoint(const std::string& url) {
    BuildConfig::SetSection({{"ZorvBiUrlDev", url},
                             {"ZorvBiUrlQA", "http://127.0.0.1:9/qa/data/report"},
                             {"ZorvBiUrlOfficial", "http://127.0.0.1:9/official/data/report"},
                             {"ZorvBiSignKey", kKey}});
  }

  // The caller doesn't own the manager; it is destroyed through its game object. The check is an
  // EXPECT because fatal assertions need a function that returns void.
  ZorvSDKMgr* Make() {
    auto* m = dynamic_cast<ZorvSDKMgr*>(SDKMgrFactory::Create(static_cast<int>(SDKType::Zorv)));
    EXPECT_NE(m, nullptr);
    return m;
  }

  template <class F>
  static bool StepUntil(F&& pred, double seconds = 20) {
    return test_support::StepUntil(pred, seconds);
  }
  // Advances the engine by a single frame, for tests that must see what one step delivers.
  static void Frame() { engine::Application::Get().Step(1.0f / 60); }

  std::filesystem::path dir_;
  std::shared_ptr<GameSettings> settings_;
  std::shared_ptr<EventLog> events_;
};

}  // namespace platform_test
