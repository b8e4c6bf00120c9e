/*
 * Moves positions and floats over time through a single runner that steps its list in the update
 * phase. The factory functions refuse a missing target by returning null; otherwise they fill a
 * Tween and hand it to the runner, which numbers it and shares ownership. Ending a tween only
 * clears its active flag, and the sweep after a step pass drops it from the list.
 */
#include "engine/tween/tween.h"

#include <cmath>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/live_counters.h"

namespace engine {

struct TweenRunner {
  std::vector<std::shared_ptr<Tween>> tweens;
  int hook = -1;
  int next_id = 1;

  static TweenRunner& Get() {
    static TweenRunner r;
    static const bool hooked = [] {
      Application::AddResetHook([] { Tween::KillAll(); });
      return true;
    }();
    (void)hooked;
    return r;
  }

  void Add(std::shared_ptr<Tween> t) {
    if (hook < 0) hook = Application::Get().AddPhaseHook(FramePhase::Update, [] { Get().StepAll(); });
    t->id_ = next_id++;
    tweens.push_back(std::move(t));
  }

  void StepAll() {
    // A completion call-back may start tweens: step the ones there now.
    auto now = tweens;
    // An earlier tween's call-back may kill a later one, so the flag is read just before each
    // step. The copied pointers keep the tweens alive even if KillAll empties the list midway.
    for (auto& t : now)
      if (t->active_) t->Step(Time::deltaTime);
    std::erase_if(tweens, [](const std::shared_ptr<Tween>& t) { return !t->active_; });
  }
};

ENGINE_LIVE_COUNTER("running tweens", [] { return static_cast<size_t>(Tween::ActiveCount()); });

namespace {
float Eased(Ease e, float t) {
  switch (e) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      // Halfway through the time this gives -0.5 * (0.5 - 2) = 0.75, so the motion starts fast and
      // slows towards 1.
      return -t * (t - 2);
  }
  return t;
}
float Snap(float v, bool snapping) { return snapping ? std::round(v) : v; }
// NaN, zero and negative durations become 0, but infinity is kept, so the time share stays at 0
// and the tween does not complete; DOLocalMove turns infinity into 0 instead.
float Duration(float d) { return std::isfinite(d) && d > 0 ? d : (d > 0 ? d : 0); }
}  // namespace

std::shared_ptr<Tween> Tween::DOLocalMove(Transform* target, Vector3 to, float duration, bool snapping) {
  if (!target || !target->gameObject()) return nullptr;
  auto t = std::make_shared<Tween>();
  t->target_ = target->gameObject()->handle();
  t->to_ = to;
  t->duration_ = std::isfinite(duration) && duration > 0 ? duration : 0;
  t->snapping_ = snapping;
  TweenRunner::Get().Add(t);
  return t;
}

std::shared_ptr<Tween> Tween::To(std::weak_ptr<const void> target, std::function<float()> get,
                                 std::function<void(float)> set, float to, float duration) {
  if (target.expired() || !get || !set) return nullptr;
  auto t = std::make_shared<Tween>();
  t->kind_ = Kind::Float;
  t->weak_ = std::move(target);
  t->weak_target_ = true;
  t->get_ = std::move(get);
  t->set_ = std::move(set);
  t->to_f_ = to;
  t->duration_ = Duration(duration);
  TweenRunner::Get().Add(t);
  return t;
}

std::shared_ptr<Tween> Tween::To(Component* target, std::function<float()> get,
                                 std::function<void(float)> set, float to, float duration) {
  if (!target || !get || !set) return nullptr;
  auto t = std::make_shared<Tween>();
  t->kind_ = Kind::Float;
  t->component_ = Handle<Component>(target);
  t->get_ = std::move(get);
  t->set_ = std::move(set);
  t->to_f_ = to;
  t->duration_ = Duration(duration);
  TweenRunner::Get().Add(t);
  return t;
}

// Float tweens come with either of two target types, and weak_target_ tells which one to test.
bool Tween::TargetAlive() const {
  if (kind_ == Kind::Move) return target_.Get() != nullptr;
  if (weak_target_) return !weak_.expired();
  return component_.Get() != nullptr;
}

float Tween::Progress() const {
  if (duration_ <= 0 || elapsed_ >= duration_) return 1.0f;
  float u = elapsed_ / duration_;
  return ease_fn_ ? ease_fn_(u) : Eased(ease_, u);
}

void Tween::Step(float dt) {
  // Keep a weakly held target alive through this step.
  std::shared_ptr<const void> keep = weak_target_ ? weak_.lock() : nullptr;
  if (!TargetAlive()) {
    active_ = false;
    return;
  }
  if (!started_) {
    // The start value is taken at the first step, as the target is then.
    if (kind_ == Kind::Move)
      from_ = target_.Get()->localPosition();
    else
      from_f_ = get_();
    started_ = true;
  }
  elapsed_ += std::isfinite(dt) && dt > 0 ? dt : 0;
  bool done = duration_ <= 0 || elapsed_ >= duration_;
  float p = Progress();
  // A caller's ease may return NaN or infinity, which must not reach the target.
  if (!std::isfinite(p)) p = done ? 1.0f : 0.0f;
  if (kind_ == Kind::Move) {
    // From 10 to 20 at an eased 0.75 this gives 17.5, or 18 when snapping; the last step takes to_
    // itself, whatever the ease would return.
    Vector3 v = done ? to_ : from_ + (to_ - from_) * p;
    target_.Get()->SetLocalPosition({Snap(v.x, snapping_), Snap(v.y, snapping_), Snap(v.z, snapping_)});
  } else {
    set_(done ? to_f_ : from_f_ + (to_f_ - from_f_) * p);
  }
  if (done) {
    // The flags change before the call-back runs, so it already sees a completed tween.
    active_ = false;
    completed_ = true;
    if (on_complete_) {
      auto fn = std::move(on_complete_);
      fn();
    }
  }
}

bool Tween::Kill(int id) {
  for (auto& t : TweenRunner::Get().tweens)
    if (t->id_ == id && t->active_) {
      t->active_ = false;
      return true;
    }
  return false;
}

int Tween::ActiveCount() {
  int n = 0;
  for (auto& t : TweenRunner::Get().tweens)
    if (t->active_ && t->TargetAlive()) ++n;
  return n;
}

void Tween::KillAll() {
  auto& r = TweenRunner::Get();
  // Callers and a running StepAll may still hold these tweens, so clearing the list alone would
  // not stop them.
  for (auto& t : r.tweens) t->active_ = false;
  r.tweens.clear();
}

}  // namespace engine
