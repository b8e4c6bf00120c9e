// The curve of the characters' hit shake. The second-scene start-up fills
// it from its own settings; holders only read it, so they need nothing of
// the start-up. Empty until filled (the shake then warns and does nothing).
#pragma once

#include <memory>

#include "engine/render/curve.h"

namespace GOHolder {

class HitShakeCurveSlot {
 public:
  /// The curve, or null before it was filled.
  static std::shared_ptr<const engine::AnimationCurve> Get();
  /// Fills (or, with null, empties) the slot.
  static void Set(std::shared_ptr<const engine::AnimationCurve> curve);
};

}  // namespace GOHolder
