// Task<T>: a C++20 coroutine that starts at once and completes without
// suspending when nothing inside it waits (so a pool hit answers in the same
// frame). Every resumption happens on the main thread: the waits below are
// resumed by the frame loop, and a TaskSource completed from another thread
// posts its completion to the main thread.
//
// A Task may be dropped without being awaited: the coroutine keeps running,
// and when it ends with an exception nobody observed, the exception is logged
// (at the "root") instead of reaching std::terminate.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/core/check.h"

namespace engine {

namespace detail {

struct TaskStateBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool done = false;
  bool observed = false;
  TaskStateBase() = default;
  TaskStateBase(const TaskStateBase&) = delete;
  ~TaskStateBase();
  /// Marks done and resumes a waiting coroutine (main thread only).
  void Finish();
  void FinishOnMainThread(std::shared_ptr<TaskStateBase> self);
};

template <class T>
struct TaskState : TaskStateBase {
  std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

enum class WaitKind { Frames, Seconds, UnscaledSeconds, EndOfFrame };
/// Registers a suspended coroutine with the frame loop's scheduler.
void ScheduleWait(std::coroutine_handle<> h, WaitKind kind, double amount);

template <class T, class Derived>
struct PromiseBase {
  std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

  std::suspend_never initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Derived> h) noexcept {
      // The frame is freed here; the shared state outlives it.
      std::shared_ptr<TaskState<T>> st = std::move(h.promise().state);
      h.destroy();
      st->done = true;
      std::coroutine_handle<> cont = std::exchange(st->continuation, nullptr);
      return cont ? cont : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { state->error = std::current_exception(); }
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
 public:
  using State = detail::TaskState<T>;

  struct promise_type : detail::PromiseBase<T, promise_type> {
    Task get_return_object() { return Task(this->state); }
    void return_value(T v) { this->state->value = std::move(v); }
  };

  Task() = default;
  explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

  bool valid() const { return state_ != nullptr; }
  bool IsCompleted() const { return state_ && state_->done; }
  bool IsFaulted() const { return IsCompleted() && state_->error; }
  /// The result of a completed task; rethrows its exception. Reading an
  /// unfinished task is a bug: await it instead.
  T Result() {
    CHECK_MSG(IsCompleted(), "Result() of an unfinished task");
    state_->observed = true;
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }

  struct Awaiter {
    std::shared_ptr<State> st;
    bool await_ready() const noexcept { return st->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { st->continuation = h; }
    T await_resume() {
      st->observed = true;
      if (st->error) std::rethrow_exception(st->error);
      return std::move(*st->value);
    }
  };
  Awaiter operator co_await() const& { return Awaiter{state_}; }

 private:
  std::shared_ptr<State> state_;
};

template <>
class [[nodiscard]] Task<void> {
 public:
  using State = detail::TaskState<void>;

  struct promise_type : detail::PromiseBase<void, promise_type> {
    Task get_return_object() { return Task(this->state); }
    void return_void() {}
  };

  Task() = default;
  explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

  bool valid() const { return state_ != nullptr; }
  bool IsCompleted() const { return state_ && state_->done; }
  bool IsFaulted() const { return IsCompleted() && state_->error; }
  void Result() {
    CHECK_MSG(IsCompleted(), "Result() of an unfinished task");
    state_->observed = true;
    if (state_->error) std::rethrow_exception(state_->error);
  }

  struct Awaiter {
    std::shared_ptr<State> st;
    bool await_ready() const noexcept { return st->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { st->continuation = h; }
    void await_resume() {
      st->observed = true;
      if (st->error) std::rethrow_exception(st->error);
    }
  };
  Awaiter operator co_await() const& { return Awaiter{state_}; }

 private:
  std::shared_ptr<State> state_;
};

/// Lets a task run on unobserved; its exception, if any, is logged.
template <class T>
void Spawn(Task<T>&& t) {
  (void)std::move(t);
}

namespace detail {

template <class T>
class TaskSourceBase {
 public:
  TaskSourceBase() : state_(std::make_shared<TaskState<T>>()) {}
  Task<T> task() const { return Task<T>(state_); }
  bool IsCompleted() const { return state_->done; }
  void SetException(std::exception_ptr e) {
    if (set_) return;
    set_ = true;
    state_->error = std::move(e);
    state_->FinishOnMainThread(state_);
  }

 protected:
  /// Fills and finishes the state once; later calls do nothing.
  template <class Fill>
  void Complete(Fill&& fill) {
    if (set_) return;
    set_ = true;
    fill(*state_);
    state_->FinishOnMainThread(state_);
  }

 private:
  std::shared_ptr<TaskState<T>> state_;
  bool set_ = false;
};

}  // namespace detail

/// Completes a Task from outside a coroutine (call-backs, other threads).
/// Main thread: completes at once; other threads: at the next frame.
template <class T>
class TaskSource : public detail::TaskSourceBase<T> {
 public:
  void SetResult(T v) {
    this->Complete([&v](detail::TaskState<T>& s) { s.value = std::move(v); });
  }
};

template <>
class TaskSource<void> : public detail::TaskSourceBase<void> {
 public:
  void SetResult() {
    Complete([](detail::TaskState<void>&) {});
  }
};

/// Completed tasks for answers known at once, reusing one state whenever
/// no earlier answer is still held, so a hot path allocates nothing.
template <class T>
class ReadyTasks {
 public:
  Task<T> Make(T v) {
    if (!state_ || state_.use_count() != 1) state_ = std::make_shared<detail::TaskState<T>>();
    detail::TaskState<T>& s = *state_;
    s.value.emplace(std::move(v));
    s.error = nullptr;
    s.continuation = nullptr;
    s.observed = false;
    s.done = true;
    return Task<T>(state_);
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

/* WAITS */

struct WaitAwaiter {
  detail::WaitKind kind;
  double amount;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { detail::ScheduleWait(h, kind, amount); }
  void await_resume() const noexcept {}
};

/// Resumes at the next frame's task phase.
inline WaitAwaiter NextFrame() { return {detail::WaitKind::Frames, 1}; }
/// Resumes after `n` frames (n <= 0 behaves as 1).
inline WaitAwaiter Frames(int n) { return {detail::WaitKind::Frames, static_cast<double>(n < 1 ? 1 : n)}; }
/// Resumes once `s` seconds of scaled time have passed.
inline WaitAwaiter Seconds(double s) { return {detail::WaitKind::Seconds, s}; }
inline WaitAwaiter UnscaledSeconds(double s) { return {detail::WaitKind::UnscaledSeconds, s}; }
/// Resumes at the end of the current frame.
inline WaitAwaiter EndOfFrame() { return {detail::WaitKind::EndOfFrame, 0}; }

/// Number of coroutines waiting on the frame loop (tests check none is left).
size_t PendingWaits();

}  // namespace engine
