// Internals shared by the toolkit's files: the module's one-time set-up
// (its reset hook) and the frame ticker of tweens and transitions.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace engine::ui {

class GProgressBar;
class Transition;

namespace detail {

/// Registers the toolkit's reset with the application, once.
void EnsureModule();

/// Adds a running tween or transition to the frame loop's Update phase
/// (held weakly; each is advanced until it stops).
void TickProgress(const std::shared_ptr<GProgressBar>& bar);
void TickTransition(const std::shared_ptr<Transition>& t);
/// Forgets every ticked object (reset).
void ClearTicker();

/// Rounds to the nearest integer; a non-finite value is 0 and anything out
/// of range is clamped, so no cast is ever undefined.
inline int64_t SafeRound(double v) {
  if (!std::isfinite(v)) return 0;
  constexpr double kLimit = 9.0e15;
  if (v > kLimit) v = kLimit;
  if (v < -kLimit) v = -kLimit;
  return static_cast<int64_t>(std::llround(v));
}

/// A finite, non-negative size (NaN and negatives as 0).
inline float SafeSize(float v) { return std::isfinite(v) && v > 0 ? v : 0.f; }

}  // namespace detail
}  // namespace engine::ui
