// Tweens of scene values, stepped once per frame in the update phase with
// the scaled frame time. A tween holds its target by handle: once the
// target's object is destroyed the tween ends at its next step, never
// touching it. Ended tweens are dropped; Application::Reset kills all.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"

namespace engine {

/// Ease of a tween's progress (0..1 in, 0..1 out).
enum class Ease : int { Linear = 0, OutQuad = 1 };

class Tween {
 public:
  /// Still running (not completed, not killed, target alive).
  bool active() const { return active_; }
  bool completed() const { return completed_; }
  float duration() const { return duration_; }
  float elapsed() const { return elapsed_; }
  /// Ends the tween where it is.
  void Kill() { active_ = false; }
  Tween& SetEase(Ease e) {
    ease_ = e;
    return *this;
  }
  Tween& OnComplete(std::function<void()> fn) {
    on_complete_ = std::move(fn);
    return *this;
  }

  /// Moves the local position of `target`'s object to `to` in `duration`
  /// seconds (0 or less: at the first step), rounding each value to whole
  /// units when `snapping`. Null when there is no target.
  static std::shared_ptr<Tween> DOLocalMove(Transform* target, Vector3 to, float duration,
                                            bool snapping = false);

  /// Tweens still running on a live target (tests check none is left).
  static int ActiveCount();
  static void KillAll();

 private:
  friend struct TweenRunner;
  void Step(float dt);

  Handle<GameObject> target_;
  Vector3 from_, to_;
  float duration_ = 0, elapsed_ = 0;
  bool snapping_ = false, started_ = false, active_ = true, completed_ = false;
  Ease ease_ = Ease::OutQuad;
  std::function<void()> on_complete_;
};

}  // namespace engine
