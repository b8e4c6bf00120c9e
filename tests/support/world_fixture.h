// A test world that starts empty and must end empty.
//
// SetUp resets everything global: the scene, time, the reset hooks (task
// waits, event centre, packages, requests, preferences, device) and every
// registered singleton (update registry, managers, pools).
//
// TearDown ends the world the way a test should leave it: the scene is
// unloaded (every object destroyed, OnDestroy run), then every live counter
// must read 0. What is left was kept alive by something the test did not
// end: an object made while the scene went away, a coroutine still waiting
// for frames, an HTTP request, a socket thread not joined, a package load
// still queued. Each is a test failure naming the counter. The world is
// then reset anyway, so one leak does not spill into the next test.
//
// Tests that hold their own resources (servers, requests) end them in their
// own TearDown before calling WorldFixture::TearDown().
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/application.h"
#include "engine/core/live_counters.h"
#include "engine/core/scene_private.h"

namespace test_support {

/// Everything global back to its start state.
inline void ResetWorld() { engine::Application::Get().Reset(); }

/// Unloads the scene, then answers what is still alive ("" when nothing).
inline std::string EndWorld() {
  engine::detail::DestroyAllObjects();
  return engine::LiveCountReport();
}

/// Fails the current test (non-fatally) when anything outlived the world.
inline void ExpectWorldEnded() {
  std::string alive = EndWorld();
  if (!alive.empty()) ADD_FAILURE() << "still alive after the test:\n" << alive;
}

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetWorld(); }
  void TearDown() override {
    ExpectWorldEnded();
    ResetWorld();
  }
};

}  // namespace test_support
