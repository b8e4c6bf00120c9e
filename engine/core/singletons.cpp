#include "engine/core/singletons.h"

#include <utility>

namespace engine {
namespace {

struct Entry {
  std::string name;
  SingletonReset reset;
};

std::vector<Entry>& Registry() {
  static auto* r = new std::vector<Entry>();
  return *r;
}

}  // namespace

void RegisterSingletonReset(std::string name, SingletonReset reset) {
  for (auto& e : Registry())
    if (e.reset == reset) return;
  Registry().push_back({std::move(name), reset});
}

void ResetSingletons() {
  // By index: a reset may register a singleton it makes again.
  for (size_t i = Registry().size(); i > 0; --i) Registry()[i - 1].reset();
}

std::vector<std::string> RegisteredSingletons() {
  std::vector<std::string> out;
  for (auto& e : Registry()) out.push_back(e.name);
  return out;
}

}  // namespace engine
