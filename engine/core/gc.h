// A full garbage collection on request. Native memory is freed as it goes,
// so a collection is the script heap's: a script host registers its
// collector while its environment lives.
#pragma once

#include <functional>

namespace engine {

struct GarbageCollector {
  /// Runs every registered collector, in registration order (main thread).
  static void Collect();
  /// Answers an id for RemoveCollector.
  static int AddCollector(std::function<void()> fn);
  static void RemoveCollector(int id);
  /// Collections requested so far.
  static int collections();
};

}  // namespace engine
