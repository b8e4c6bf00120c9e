// Tweens of scene values, stepped once per frame in the update phase (after
// the behaviours' own updates, so after the skeleton renderers) with the
// scaled frame time. A tween holds its target weakly (a scene object by
// handle, anything else by weak pointer): once the target is gone the tween
// ends at its next step without touching it and without completing. The
// last step sets the end value exactly, then the completion runs. Ended
// tweens are dropped; Application::Reset kills all.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"

namespace engine {

/// Ease of a tween's progress (0..1 in, 0..1 out).
enum class Ease : int { Linear = 0, OutQuad = 1 };

/// A caller's ease: progress 0..1 in, eased progress out.
using EaseFunction = std::function<float(float)>;

class Tween {
 public:
  /// Still running (not completed, not killed, target alive).
  bool active() const { return active_; }
  bool completed() const { return completed_; }
  float duration() const { return duration_; }
  float elapsed() const { return elapsed_; }
  /// A number of this tween, never given to another one.
  int id() const { return id_; }
  /// Ends the tween where it is (no completion).
  void Kill() { active_ = false; }
  Tween& SetEase(Ease e) {
    ease_ = e;
    ease_fn_ = nullptr;
    return *this;
  }
  /// The caller's ease in place of the built-in ones.
  Tween& SetEase(EaseFunction f) {
    ease_fn_ = std::move(f);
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

  /// Tweens a float of `target` from its value at the first step (read by
  /// `get`) to `to` in `duration` seconds (0 or less, or NaN: at the first
  /// step); `set` is called only while the target lives. Null without a target.
  static std::shared_ptr<Tween> To(std::weak_ptr<const void> target, std::function<float()> get,
                                   std::function<void(float)> set, float to, float duration);
  /// The same for a component, held by handle.
  static std::shared_ptr<Tween> To(Component* target, std::function<float()> get,
                                   std::function<void(float)> set, float to, float duration);

  /// Kills the running tween of that id (no completion); false when none.
  static bool Kill(int id);
  /// Tweens still running on a live target (tests check none is left).
  static int ActiveCount();
  static void KillAll();

 private:
  friend struct TweenRunner;
  void Step(float dt);
  bool TargetAlive() const;
  float Progress() const;

  enum class Kind { Move, Float } kind_ = Kind::Move;
  Handle<GameObject> target_;
  Handle<Component> component_;
  std::weak_ptr<const void> weak_;
  bool weak_target_ = false;
  std::function<float()> get_;
  std::function<void(float)> set_;
  float from_f_ = 0, to_f_ = 0;
  Vector3 from_, to_;
  float duration_ = 0, elapsed_ = 0;
  int id_ = 0;
  bool snapping_ = false, started_ = false, active_ = true, completed_ = false;
  Ease ease_ = Ease::OutQuad;
  EaseFunction ease_fn_;
  std::function<void()> on_complete_;
};

}  // namespace engine
