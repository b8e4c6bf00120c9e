// Curves of keyframes: cubic Hermite between neighbouring keys (the
// outgoing tangent of one, the incoming of the next), held flat outside the
// first and last key.
#pragma once

#include <vector>

#include "engine/core/mathf.h"

namespace engine {

class AnimationCurve {
 public:
  AnimationCurve() = default;
  /// Keys are kept sorted by time; keys with a non-finite time are dropped.
  explicit AnimationCurve(std::vector<Keyframe> keys);
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  /// The value at `time`: 0 without keys, the first or last key's value
  /// outside them. A non-finite tangent holds the earlier key's value.
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
