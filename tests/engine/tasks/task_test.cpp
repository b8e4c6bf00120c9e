/*
 * Checks coroutine tasks against the stepped frame loop: waits on frames, on scaled and unscaled
 * seconds and on the end of a frame, then exceptions and completion from another thread. Time
 * moves only when a test calls Frames, so each test starts or spawns a task, steps a known number
 * of frames and looks at what the coroutine wrote through a pointer. The locals pointed to must
 * therefore outlive the frames in which the task can still run.
 */
#include "engine/tasks/task.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

class TaskTest : public test_support::WorldFixture {
 protected:
  void Frames(int n, float dt = 0.1f) { Application::Get().StepFrames(n, dt); }
};

Task<int> Immediate(int v) { co_return v; }
Task<int> Chained() { co_return (co_await Immediate(20)) + 1; }

TEST_F(TaskTest, CompletesWithoutSuspendingWhenNothingWaits) {
  auto t = Chained();
  ASSERT_TRUE(t.IsCompleted());
  EXPECT_EQ(t.Result(), 21);
}

Task<int> WaitFrames(int n, int* progress) {
  *progress = Time::frameCount;
  co_await engine::Frames(n);
  *progress = Time::frameCount;
  co_return n;
}

TEST_F(TaskTest, FrameWaitsResumeOnLaterFrames) {
  int at = -1;
  Frames(1);
  // The body runs up to its first wait within this call, so at is 1 at once. A wait of 2 from
  // frame 1 is still pending at frame 2 and resumes at frame 3.
  auto t = WaitFrames(2, &at);
  EXPECT_EQ(at, 1);
  Frames(1);
  EXPECT_FALSE(t.IsCompleted());
  Frames(1);
  ASSERT_TRUE(t.IsCompleted());
  EXPECT_EQ(at, 3);
}

Task<void> WaitSeconds(double s, bool unscaled, bool* done) {
  if (unscaled)
    co_await UnscaledSeconds(s);
  else
    co_await Seconds(s);
  *done = true;
}

TEST_F(TaskTest, ScaledAndUnscaledSeconds) {
  bool scaled = false, unscaled = false;
  Spawn(WaitSeconds(0.25, false, &scaled));
  Spawn(WaitSeconds(0.25, true, &unscaled));
  // Both tasks are spawned but no frame has passed, so the scale applies to the whole wait. Five
  // frames of 0.1 s at half speed give the 0.25 s that the scaled task needs.
  Time::timeScale = 0.5f;
  Frames(3);  // 0.3 s unscaled, 0.15 s scaled
  EXPECT_TRUE(unscaled);
  EXPECT_FALSE(scaled);
  Frames(2);
  EXPECT_TRUE(scaled);
}

Task<void> AtEndOfFrame(std::vector<int>* order) {
  co_await EndOfFrame();
  order->push_back(Time::frameCount);
}

TEST_F(TaskTest, EndOfFrameRunsInTheSameFrame) {
  std::vector<int> order;
  Frames(1);
  // The task is spawned in the middle of frame 2, so a recorded 2 proves that the wait ended in
  // that frame and not in the next.
  int hook = Application::Get().AddPhaseHook(FramePhase::Tasks, [&] {
    if (Time::frameCount == 2) Spawn(AtEndOfFrame(&order));
  });
  Frames(1);
  Application::Get().RemovePhaseHook(hook);
  EXPECT_EQ(order, (std::vector<int>{2}));
}

Task<int> Throws() {
  co_await NextFrame();
  throw std::runtime_error("bad load");
}

TEST_F(TaskTest, UnobservedExceptionIsLoggedAtTheRoot) {
  LogCapture log;
  // The throw comes after NextFrame, so it happens inside the step below and not inside Spawn.
  Spawn(Throws());
  Frames(1);
  EXPECT_EQ(log.Count("unobserved task exception: bad load"), 1);
}

Task<void> Catches(bool* caught) {
  try {
    co_await Throws();
  } catch (const std::runtime_error&) {
    *caught = true;
  }
}

TEST_F(TaskTest, AwaitedExceptionReachesTheAwaiterOnly) {
  LogCapture log;
  bool caught = false;
  Spawn(Catches(&caught));
  Frames(1);
  EXPECT_TRUE(caught);
  EXPECT_EQ(log.Count("unobserved"), 0);
}

Task<std::string> AwaitSource(Task<std::string> t, std::thread::id* resumed_on) {
  std::string s = co_await t;
  *resumed_on = std::this_thread::get_id();
  co_return s;
}

TEST_F(TaskTest, SourceCompletedOnAnotherThreadResumesOnMainThread) {
  TaskSource<std::string> src;
  std::thread::id on;
  auto t = AwaitSource(src.task(), &on);
  std::thread worker([&] { src.SetResult("from worker"); });
  // Joining first makes the next check certain: the result is already set, yet the waiting
  // coroutine does not run until the main thread steps a frame.
  worker.join();
  EXPECT_FALSE(t.IsCompleted());
  Frames(1);
  ASSERT_TRUE(t.IsCompleted());
  EXPECT_EQ(t.Result(), "from worker");
  EXPECT_EQ(on, std::this_thread::get_id());
}

}  // namespace
