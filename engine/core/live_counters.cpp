/*
 * Keeps one process-wide list of named probes and calls them on request, giving either a snapshot
 * or a text report without the zero counts.
 */
#include "engine/core/live_counters.h"

#include <utility>

#include "engine/core/scene.h"

namespace engine {
namespace {

struct Probe {
  std::string name;
  LiveProbe probe;
};

std::vector<Probe>& Probes() {
  // Built on first use and never freed, so static initialisers can register in any order.
  static auto* p = new std::vector<Probe>{{"scene objects", [] { return GameObject::LiveCount(); }}};
  return *p;
}

}  // namespace

void RegisterLiveCounter(std::string name, LiveProbe probe) {
  for (auto& p : Probes())
    if (p.name == name) {
      p.probe = std::move(probe);
      return;
    }
  Probes().push_back({std::move(name), std::move(probe)});
}

std::vector<LiveCount> LiveCounts() {
  std::vector<LiveCount> out;
  // An empty probe counts as 0; calling it would throw.
  for (auto& p : Probes()) out.push_back({p.name, p.probe ? p.probe() : 0});
  return out;
}

std::string LiveCountReport() {
  std::string out;
  for (auto& c : LiveCounts())
    if (c.count != 0) out += c.name + ": " + std::to_string(c.count) + "\n";
  return out;
}

}  // namespace engine
