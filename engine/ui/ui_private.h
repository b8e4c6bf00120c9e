// Internals shared by the toolkit's files: the module's one-time set-up
// (its reset hook) and the frame ticker of tweens and transitions.
#pragma once

#include <algorithm>
#include <cfloat>
#include <climits>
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

/// An int nearest to `v`, clamped to the int range (non-finite: 0).
inline int ToInt(double v) { return static_cast<int>(std::clamp<int64_t>(SafeRound(v), INT_MIN, INT_MAX)); }

/// `v` as a float, clamped to the float range (a double past it would make
/// the conversion undefined); NaN stays NaN.
inline float ToFloat(double v) {
  if (std::isnan(v)) return NAN;
  return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

/// A finite, non-negative size (NaN and negatives as 0).
inline float SafeSize(float v) { return std::isfinite(v) && v > 0 ? v : 0.f; }

}  // namespace detail
}  // namespace engine::ui
