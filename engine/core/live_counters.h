// Named counts of what is still alive (scene objects, pending waits,
// requests, threads, operations). Each module registers one probe for the
// things it owns; a test's tear-down reads them all to prove nothing
// outlived it. Probes run on the main thread and must be cheap.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

using LiveProbe = std::function<size_t()>;

/// Registers (or replaces) the probe of a name. Registering from a static
/// initialiser is fine.
void RegisterLiveCounter(std::string name, LiveProbe probe);

struct LiveCount {
  std::string name;
  size_t count = 0;
};

/// Every probe's current count, in registration order. "scene objects" is
/// always there.
std::vector<LiveCount> LiveCounts();
/// The probes whose count is not 0, as "name: n" lines ("" when none).
std::string LiveCountReport();

/// One line that registers a probe at static initialisation:
///   ENGINE_LIVE_COUNTER("pending task waits", [] { return PendingWaits(); });
#define ENGINE_LIVE_COUNTER(Name, ...)                                                                     \
  namespace {                                                                                              \
  const bool ENGINE_LIVE_COUNTER_CAT(kLiveCounter_,                                                        \
                                     __LINE__) = (::engine::RegisterLiveCounter(Name, __VA_ARGS__), true); \
  }
#define ENGINE_LIVE_COUNTER_CAT(a, b) ENGINE_LIVE_COUNTER_CAT2(a, b)
#define ENGINE_LIVE_COUNTER_CAT2(a, b) a##b

}  // namespace engine
