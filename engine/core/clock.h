// Wall-clock UTC time in Unix milliseconds. Tests fix it so that times
// recorded at start-up are known.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace engine {

struct UtcClock {
  /// The fixed time when set, else the system's.
  static int64_t NowUnixMs() {
    if (fixed_) return *fixed_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  /// Fixes the time (none: back to the system clock).
  static void Set(std::optional<int64_t> unixMs) { fixed_ = unixMs; }

 private:
  static inline std::optional<int64_t> fixed_;
};

}  // namespace engine
