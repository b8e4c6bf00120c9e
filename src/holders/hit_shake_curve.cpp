/*
 * Keeps one process-wide curve pointer, which Get copies out and Set replaces.
 */
#include "src/holders/hit_shake_curve.h"

#include "engine/core/application.h"

namespace GOHolder {

namespace {
std::shared_ptr<const engine::AnimationCurve>& Slot() {
  // Allocated once and never deleted, so it outlives static destruction; a reset only empties it.
  static auto* slot = [] {
    engine::Application::AddResetHook([] { Slot().reset(); });
    return new std::shared_ptr<const engine::AnimationCurve>;
  }();
  return *slot;
}
}  // namespace

std::shared_ptr<const engine::AnimationCurve> HitShakeCurveSlot::Get() { return Slot(); }
void HitShakeCurveSlot::Set(std::shared_ptr<const engine::AnimationCurve> curve) {
  Slot() = std::move(curve);
}

}  // namespace GOHolder
