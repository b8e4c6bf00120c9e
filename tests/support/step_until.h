// Steps 1/60 s frames of the application until a condition holds; the wall
// time bound only guards against a hang.
#pragma once

#include <chrono>
#include <thread>

#include "engine/core/application.h"

namespace test_support {

template <class F>
bool StepUntil(F&& done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine::Application::Get().Step(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace test_support
