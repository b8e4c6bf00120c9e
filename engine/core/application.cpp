/*
 * Drives the frame loop: Frame advances the clocks, then runs posted work, phase hooks and
 * behaviour callbacks in a fixed order, and the Run loops call it through Step until a quit is
 * requested. Hooks sit in process-wide lists reached through H(), and time accumulates in doubles
 * that are copied out to the float fields of Time. A std::exception from a behaviour callback or a
 * phase hook is logged and the frame goes on.
 */
#include "engine/core/application.h"

#include "engine/core/clock.h"
#include "engine/core/screen.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/singletons.h"
#include "engine/core/scene.h"
#include "engine/core/scene_private.h"

namespace engine {

float Time::deltaTime = 0;
float Time::unscaledDeltaTime = 0;
float Time::time = 0;
float Time::unscaledTime = 0;
float Time::timeScale = 1;
float Time::fixedDeltaTime = 0.02f;
float Time::fixedTime = 0;
float Time::maximumDeltaTime = 1.0f / 3.0f;
int Time::frameCount = 0;
bool Time::inFixedTimeStep = false;
double Time::realtimeSinceStartup = 0;

namespace {

struct Hook {
  int id;
  FramePhase phase;
  std::function<void()> fn;
};

struct Hooks {
  std::vector<Hook> phase;
  std::vector<std::pair<int, std::function<void()>>> quit;
  std::vector<std::pair<int, std::function<void(bool)>>> pause;
  std::vector<std::function<void()>> reset;
  // One counter serves the phase, quit and pause hooks, so an id is unique across the three lists.
  int next = 1;
};
Hooks& H() {
  // Never deleted, so the hooks stay reachable while other statics are being destroyed at exit.
  static Hooks* h = new Hooks();
  return *h;
}

// Fixed steps are counted in double so that long runs do not drift.
double g_time = 0, g_unscaled = 0, g_fixed = 0;

// Calls fn on each listed entry that still resolves to a Behaviour. The walk goes by index and
// checks the size again each time, because a callback may grow or shrink the list and would
// invalidate iterators.
template <class Fn>
void ForEachBehaviour(Fn&& fn) {
  auto& list = detail::BehaviourList();
  size_t n = list.size();  // behaviours added meanwhile wait for their Start
  for (size_t i = 0; i < n && i < list.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(detail::ResolveComponent(list[i]));
    if (!b) continue;
    detail::CallbackScope scope;
    try {
      fn(b);
    } catch (const std::exception& e) {
      LogException(e.what());
    }
  }
  detail::FreeDeferred();
}

}  // namespace

Application& Application::Get() {
  static Application* a = new Application();
  return *a;
}

Application::Application() {
  // The constructor runs inside the first call to Get, so that call has to come from the main
  // thread.
  SetMainThread();
  persistent_data_path_ = (std::filesystem::temp_directory_path() / "client-data").string();
}

void Application::SetPersistentDataPath(std::string p) { persistent_data_path_ = std::move(p); }

int Application::AddPhaseHook(FramePhase phase, std::function<void()> fn) {
  int id = H().next++;
  H().phase.push_back(Hook{id, phase, std::move(fn)});
  return id;
}

void Application::RemovePhaseHook(int id) {
  // Clears the function but leaves the entry: a hook may remove itself or another while RunPhase
  // walks the list, and erasing here would shift entries so that one is skipped.
  for (auto& h : H().phase)
    if (h.id == id) h.fn = nullptr;  // pruned outside the walk
}

void Application::AddResetHook(std::function<void()> fn) { H().reset.push_back(std::move(fn)); }

int Application::AddQuitHook(std::function<void()> fn) {
  int id = H().next++;
  H().quit.emplace_back(id, std::move(fn));
  return id;
}

int Application::AddPauseHook(std::function<void(bool)> fn) {
  int id = H().next++;
  H().pause.emplace_back(id, std::move(fn));
  return id;
}

void Application::RunPhase(FramePhase phase) {
  auto& list = H().phase;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].phase != phase || !list[i].fn) continue;
    auto fn = list[i].fn;  // the hook may add hooks (reallocating the list)
    try {
      fn();
    } catch (const std::exception& e) {
      LogException(e.what());
    }
  }
  // Drops the removed hooks of every phase, now that no index of this walk is in use.
  std::erase_if(list, [](const Hook& h) { return !h.fn; });
}

void Application::Frame(float unscaled_dt) {
  in_frame_ = true;
  ++Time::frameCount;
  // Limits what a stall can cost: with the default values a 2 s frame moves the scaled clock by
  // 1/3 s, about 17 fixed steps, while the unscaled clock takes the full 2 s.
  float dt = std::min(unscaled_dt, Time::maximumDeltaTime);
  Time::unscaledDeltaTime = unscaled_dt;
  Time::deltaTime = dt * Time::timeScale;
  g_unscaled += unscaled_dt;
  g_time += static_cast<double>(dt) * Time::timeScale;
  Time::unscaledTime = static_cast<float>(g_unscaled);
  Time::time = static_cast<float>(g_time);
  Time::realtimeSinceStartup = g_unscaled;

  RunPostedWork();
  PumpLog();
  RunPhase(FramePhase::FrameStart);
  detail::StartPendingBehaviours();
  RunPhase(FramePhase::Tasks);

  // As many fixed steps as the scaled time asks.
  const double step = Time::fixedDeltaTime;
  float frame_dt = Time::deltaTime;
  // The remainder carries over: from zero, a 0.05 s frame runs steps at 0.02 and 0.04 and leaves
  // 0.01 for the next frame. The 1e-9 lets a step run when rounding leaves g_time a hair short. A
  // step of zero or less skips the loop, which would otherwise not end.
  while (step > 0 && g_fixed + step <= g_time + 1e-9) {
    g_fixed += step;
    Time::fixedTime = static_cast<float>(g_fixed);
    Time::inFixedTimeStep = true;
    // Code in a fixed step reads the fixed step as deltaTime; the frame's own value is put back
    // after each one.
    Time::deltaTime = Time::fixedDeltaTime;
    ForEachBehaviour([](Behaviour* b) {
      if (b->started_ && b->isActiveAndEnabled()) b->FixedUpdate();
    });
    RunPhase(FramePhase::FixedUpdate);
    Time::inFixedTimeStep = false;
    Time::deltaTime = frame_dt;
  }

  // A second pass, so behaviours added by tasks or fixed steps get their Start before this frame's
  // Update.
  detail::StartPendingBehaviours();
  ForEachBehaviour([](Behaviour* b) {
    if (b->started_ && b->isActiveAndEnabled()) b->Update();
  });
  RunPhase(FramePhase::Update);
  ForEachBehaviour([](Behaviour* b) {
    if (b->started_ && b->isActiveAndEnabled()) b->LateUpdate();
  });
  RunPhase(FramePhase::LateUpdate);
  RunPhase(FramePhase::EndOfFrame);
  PumpLog();
  in_frame_ = false;

  // Sent after the last phase, so a Quit in mid-frame still lets the frame finish.
  if (quit_requested_) SendQuit();
}

void Application::SendQuit() {
  // Both Frame and the Run loops call this; the flag lets the notice go out once until Reset.
  if (quit_sent_) return;
  quit_sent_ = true;
  ForEachBehaviour([](Behaviour* b) { b->OnApplicationQuit(); });
  for (auto& [id, fn] : H().quit) fn();
}

void Application::Step(float dt) {
  // dt == dt fails only for NaN. NaN and negative steps become a frame of zero length, so neither
  // reaches the accumulated clocks.
  if (dt < 0 || !(dt == dt)) dt = 0;
  Frame(dt);
}

void Application::StepFrames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Step(dt);
}

void Application::RunManual(int maxFrames) {
  float dt = 1.0f / static_cast<float>(target_frame_rate_ > 0 ? target_frame_rate_ : 60);
  for (int i = 0; (maxFrames < 0 || i < maxFrames) && !quit_requested_; ++i) Step(dt);
  // Running out of frames counts as a quit too. The flag stays set until Reset, so another Run
  // call before that executes no frame.
  Quit();
  SendQuit();
}

void Application::RunRealTime(int maxFrames) {
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  for (int i = 0; (maxFrames < 0 || i < maxFrames) && !quit_requested_; ++i) {
    int fps = target_frame_rate_ > 0 ? target_frame_rate_ : 60;
    // The deadline counts from the last measured wake-up, so a late frame is not made up for by
    // shorter ones. At 60 fps the wait is 16,666,666 ns.
    auto next = last + std::chrono::nanoseconds(1'000'000'000 / fps);
    std::this_thread::sleep_until(next);
    auto now = clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    Step(dt);
  }
  Quit();
  SendQuit();
}

void Application::Quit() { quit_requested_ = true; }

void Application::SetPaused(bool paused) {
  paused_ = paused;
  ForEachBehaviour([paused](Behaviour* b) { b->OnApplicationPause(paused); });
  for (auto& [id, fn] : H().pause) fn(paused);
}

void Application::Reset() {
  detail::DestroyAllObjects();
  for (auto& fn : H().reset) fn();
  ResetSingletons();
  // Drains work posted by the destruction and the hooks above before the clocks go back to zero.
  RunPostedWork();
  Time::deltaTime = Time::unscaledDeltaTime = Time::time = Time::unscaledTime = 0;
  Time::timeScale = 1;
  Time::fixedDeltaTime = 0.02f;
  Time::fixedTime = 0;
  Time::frameCount = 0;
  Time::realtimeSinceStartup = 0;
  g_time = g_unscaled = g_fixed = 0;
  quit_requested_ = quit_sent_ = paused_ = false;
  target_frame_rate_ = 60;
  run_in_background_ = false;
  Touches::multiTouchEnabled = true;
  Screen::sleepTimeout = SleepTimeout::SystemSetting;
  UtcClock::Set(std::nullopt);
}

}  // namespace engine
