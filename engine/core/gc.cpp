#include "engine/core/gc.h"

#include <map>

namespace engine {

namespace {
struct State {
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
  ++S().collections;
  // A collector may remove itself (or another) while it runs.
  auto copy = S().collectors;
  for (auto& [id, fn] : copy)
    if (S().collectors.count(id)) fn();
}

int GarbageCollector::AddCollector(std::function<void()> fn) {
  int id = S().next++;
  S().collectors.emplace(id, std::move(fn));
  return id;
}

void GarbageCollector::RemoveCollector(int id) { S().collectors.erase(id); }

int GarbageCollector::collections() { return S().collections; }

}  // namespace engine
