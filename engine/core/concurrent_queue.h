// A locked FIFO between threads (socket threads and the main thread).
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace engine {

/// Any number of producers and consumers; every operation takes the lock.
template <class T>
class ConcurrentQueue {
 public:
  void Enqueue(T v) {
    std::lock_guard<std::mutex> lock(mu_);
    q_.push_back(std::move(v));
  }
  /// Moves the oldest item into out; false when empty.
  bool TryDequeue(T& out) {
    std::lock_guard<std::mutex> lock(mu_);
    if (q_.empty()) return false;
    out = std::move(q_.front());
    q_.pop_front();
    return true;
  }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(mu_);
    return q_.size();
  }

 private:
  mutable std::mutex mu_;
  std::deque<T> q_;
};

}  // namespace engine
