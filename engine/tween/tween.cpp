#include "engine/tween/tween.h"

#include <cmath>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/live_counters.h"

namespace engine {

struct TweenRunner {
  std::vector<std::shared_ptr<Tween>> tweens;
  int hook = -1;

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
    tweens.push_back(std::move(t));
  }

  void StepAll() {
    // A completion call-back may start tweens: step the ones there now.
    auto now = tweens;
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
      return -t * (t - 2);
  }
  return t;
}
float Snap(float v, bool snapping) { return snapping ? std::round(v) : v; }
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

void Tween::Step(float dt) {
  GameObject* go = target_.Get();
  if (!go) {
    active_ = false;
    return;
  }
  if (!started_) {
    // The start value is taken at the first step, as the object is then.
    from_ = go->localPosition();
    started_ = true;
  }
  elapsed_ += std::isfinite(dt) && dt > 0 ? dt : 0;
  float p = duration_ <= 0 || elapsed_ >= duration_ ? 1.0f : Eased(ease_, elapsed_ / duration_);
  Vector3 v = from_ + (to_ - from_) * p;
  go->SetLocalPosition({Snap(v.x, snapping_), Snap(v.y, snapping_), Snap(v.z, snapping_)});
  if (p >= 1.0f) {
    active_ = false;
    completed_ = true;
    if (on_complete_) on_complete_();
  }
}

int Tween::ActiveCount() {
  int n = 0;
  for (auto& t : TweenRunner::Get().tweens)
    if (t->active_ && t->target_.Get()) ++n;
  return n;
}

void Tween::KillAll() {
  auto& r = TweenRunner::Get();
  for (auto& t : r.tweens) t->active_ = false;
  r.tweens.clear();
}

}  // namespace engine
