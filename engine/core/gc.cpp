#include "engine/core/gc.h"

#include <map>
#include <mutex>

namespace engine {

namespace {
// Environments may come and go on any thread; collections run on the main one.
struct State {
  std::mutex mu;
  std::map<int, std::function<void()>> collectors;
  int next = 1;
  int collections = 0;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void GarbageCollector::Collect() {
  std::map<int, std::function<void()>> copy;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    ++S().collections;
    copy = S().collectors;
  }
  // A collector may remove itself (or another) while it runs.
  for (auto& [id, fn] : copy) {
    bool still;
    {
      std::lock_guard<std::mutex> lock(S().mu);
      still = S().collectors.count(id) != 0;
    }
    if (still) fn();
  }
}

int GarbageCollector::AddCollector(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(S().mu);
  int id = S().next++;
  S().collectors.emplace(id, std::move(fn));
  return id;
}

void GarbageCollector::RemoveCollector(int id) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().collectors.erase(id);
}

int GarbageCollector::collections() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().collections;
}

}  // namespace engine
