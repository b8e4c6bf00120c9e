// A world for the channel SDK, Apple purchase and ad tests: preferences in a
// folder of their own and a recorder of events by key.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/prefs.h"
#include "src/shell/event_center.h"
#include "src/shell/game_settings.h"
#include "tests/support/world_fixture.h"

namespace platform_test {

// Derives from RefObject so that it can also be the owner of the bindings made in Listen. A
// dispatch adds one entry to both lists, but a test that clears events alone leaves threads as it
// was, so their indexes need not match.
class EventTape : public engine::RefObject {
 public:
  std::vector<std::string> events;  // "KEY(arg,arg)"
  std::vector<std::thread::id> threads;
};

class ChannelFixture : public test_support::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The process id and test name keep test processes running side by side out of each other's
    // folder. What an earlier process with the same id left behind is removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("channel-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::Application::Get().SetPersistentDataPath(dir_.string());
    engine::PlayerPrefs::Unload();
    EventCenter::ClearAll();
    tape_ = std::make_shared<EventTape>();
  }

  void TearDown() override {
    EventCenter::ClearAll();
    // This global outlives the fixture, so it is emptied before the world is taken down.
    GlobalVar::SDKMgr = engine::Object();
    WorldFixture::TearDown();
    engine::PlayerPrefs::Unload();
    std::filesystem::remove_all(dir_);
  }

  /// Records every dispatch of these keys with its arguments.
  void Listen(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      // The handler holds its own shared pointer and doesn't capture the fixture, so the tape
      // stays valid for as long as the binding exists.
      auto tape = tape_;
      EventCenter::Bind(key, engine::Object(tape_),
                        [tape, key](const engine::Object&, const engine::ObjectArray& a) {
                          std::string s = key + "(";
                          // The comma goes before every argument but the first: 42 and "x" give
                          // KEY(42,x), and no arguments give KEY().
                          for (size_t i = 0; i < a.size(); ++i) s += (i ? "," : "") + a[i].ToString();
                          tape->events.push_back(s + ")");
                          tape->threads.push_back(std::this_thread::get_id());
                        });
    }
  }

  const std::vector<std::string>& Events() const { return tape_->events; }
  static void Frame() { engine::Application::Get().Step(1.0f / 60); }

  std::filesystem::path dir_;
  std::shared_ptr<EventTape> tape_;
};

}  // namespace platform_test
