#include "engine/core/dispatcher.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Static initialisation runs on the process's main thread, which is the
// sensible default until the Application claims its own.
std::atomic<std::thread::id> g_main_id{std::this_thread::get_id()};

struct Queue {
  std::mutex mu;
  std::vector<std::function<void()>> items;
};
Queue& Q() {
  static Queue* q = new Queue();
  return *q;
}

}  // namespace

void SetMainThread() { g_main_id = std::this_thread::get_id(); }
bool IsMainThread() { return g_main_id.load() == std::this_thread::get_id(); }

void PostToMainThread(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(Q().mu);
  Q().items.push_back(std::move(fn));
}

int RunPostedWork() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(Q().mu);
    batch.swap(Q().items);
  }
  for (auto& fn : batch) fn();
  return static_cast<int>(batch.size());
}

}  // namespace engine
