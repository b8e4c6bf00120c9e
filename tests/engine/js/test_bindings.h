// Types bound only in the bridge tests.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/tasks/task.h"

// Combines per-instance fields with static state that outlives a single test: a counter, a shared
// instance, a delegate and a task source. Later and source work as a pair: the task that Later
// returns is completed through the source stored here.
struct Probe : engine::RefObject {
  int value = 0;
  std::string name;
  static inline int counter = 0;
  static inline std::shared_ptr<Probe> shared;
  static inline engine::Delegate<void(float)> onTick;
  static inline std::optional<engine::TaskSource<int>> source;

  Probe() = default;
  explicit Probe(int v) : value(v) {}
  Probe(const std::string& n, int v) : value(v), name(n) {}

  static int Twice(int x) { return x * 2; }
  static int64_t Big(int64_t x) { return x + 1; }
  // Overloads declared in this order: (int), (string), (int, int = 5)
  static std::string Pick(int) { return "int"; }
  static std::string Pick(const std::string&) { return "string"; }
  static std::string PickTwo(int a, int b) { return "two:" + std::to_string(a + b); }
  static void Throw(const std::string& why) { throw std::runtime_error(why); }
  // The cast drops the fraction toward zero: v = (1.5, 2.25) sums to 3.75 and out becomes 3.
  static void Swap(engine::Vector2 v, int& out) { out = static_cast<int>(v.x + v.y); }
  static engine::Vector3 Scale(engine::Vector3 v, float s) { return v * s; }
  static engine::Task<int> Later() {
    // emplace destroys the source of an earlier call first, so afterwards source drives only the
    // newest task.
    source.emplace();
    return source->task();
  }
  int Get(int i) const { return value + i; }
  std::string ToString() const override { return "Probe(" + std::to_string(value) + ")"; }
};
