// The scheduler keeps suspended coroutines in one list, each with the frame
// or time at which it is due. The frame loop's task phase resumes due ones
// in the order they were suspended; a coroutine that waits again while being
// resumed is due no earlier than the next frame. End-of-frame waits resume in
// the end-of-frame phase. Everything here runs on the main thread.
#include "engine/tasks/task.h"

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/dispatcher.h"
#include "engine/core/live_counters.h"
#include "engine/core/log.h"

namespace engine {
namespace detail {
namespace {

struct Wait {
  std::coroutine_handle<> h;
  WaitKind kind;
  int frame;        // due frame (Frames), or the frame it was scheduled in
  double due_time;  // due time (Seconds / UnscaledSeconds)
};

struct Scheduler {
  std::vector<Wait> waits;
  std::vector<Wait> end_of_frame;
  // Coroutines parked at a reset are kept reachable, never resumed.
  std::vector<Wait> parked;
  bool hooked = false;
};

Scheduler& S();

void RunDue() {
  Scheduler& s = S();
  std::vector<Wait> due;
  std::vector<Wait> keep;
  for (auto& w : s.waits) {
    bool ready = false;
    switch (w.kind) {
      case WaitKind::Frames:
        ready = Time::frameCount >= w.frame;
        break;
      case WaitKind::Seconds:
        ready = Time::time >= w.due_time && Time::frameCount > w.frame;
        break;
      case WaitKind::UnscaledSeconds:
        ready = Time::realtimeSinceStartup >= w.due_time && Time::frameCount > w.frame;
        break;
      case WaitKind::EndOfFrame:
        break;
    }
    (ready ? due : keep).push_back(w);
  }
  if (due.empty()) return;
  s.waits = std::move(keep);
  for (auto& w : due) w.h.resume();
}

void RunEndOfFrame() {
  Scheduler& s = S();
  while (!s.end_of_frame.empty()) {
    auto batch = std::move(s.end_of_frame);
    s.end_of_frame.clear();
    for (auto& w : batch) w.h.resume();
  }
}

Scheduler& S() {
  static Scheduler* s = new Scheduler();
  if (!s->hooked) {
    s->hooked = true;
    Application::Get().AddPhaseHook(FramePhase::Tasks, RunDue);
    Application::Get().AddPhaseHook(FramePhase::EndOfFrame, RunEndOfFrame);
    Application::AddResetHook([] {
      auto& sc = *s;
      for (auto& w : sc.waits) sc.parked.push_back(w);
      for (auto& w : sc.end_of_frame) sc.parked.push_back(w);
      sc.waits.clear();
      sc.end_of_frame.clear();
    });
  }
  return *s;
}

}  // namespace

TaskStateBase::~TaskStateBase() {
  if (error && !observed) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      LogException(std::string("unobserved task exception: ") + e.what());
    } catch (...) {
      LogException("unobserved task exception");
    }
  }
}

void TaskStateBase::Finish() {
  done = true;
  if (auto c = std::exchange(continuation, nullptr)) c.resume();
}

void TaskStateBase::FinishOnMainThread(std::shared_ptr<TaskStateBase> self) {
  if (IsMainThread()) {
    Finish();
  } else {
    PostToMainThread([self = std::move(self)] { self->Finish(); });
  }
}

void ScheduleWait(std::coroutine_handle<> h, WaitKind kind, double amount) {
  Scheduler& s = S();
  Wait w{h, kind, Time::frameCount, 0};
  switch (kind) {
    case WaitKind::Frames:
      w.frame = Time::frameCount + static_cast<int>(amount);
      break;
    case WaitKind::Seconds:
      w.due_time = Time::time + amount;
      break;
    case WaitKind::UnscaledSeconds:
      w.due_time = Time::realtimeSinceStartup + amount;
      break;
    case WaitKind::EndOfFrame:
      s.end_of_frame.push_back(w);
      return;
  }
  s.waits.push_back(w);
}

}  // namespace detail

size_t PendingWaits() { return detail::S().waits.size() + detail::S().end_of_frame.size(); }
ENGINE_LIVE_COUNTER("pending task waits", [] { return PendingWaits(); })

}  // namespace engine
