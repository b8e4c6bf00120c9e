#include <deque>
#include <memory>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "src/platform/zorv/zorv_bi_log.h"

namespace zorv_bi {

namespace {

struct Lane {
  std::deque<std::function<engine::Task<void>()>> waiting;
  bool running = false;
  size_t pending = 0;
};

struct Lanes {
  std::shared_ptr<Lane> lane[2];
  bool hooked = false;
};

Lanes& L() {
  static Lanes l;
  if (!l.hooked) {
    l.hooked = true;
    engine::Application::AddResetHook([] {
      L().lane[0] = nullptr;
      L().lane[1] = nullptr;
    });
  }
  return l;
}

std::shared_ptr<Lane> LaneOf(Kind kind) {
  auto& p = L().lane[kind == Kind::Activation ? 0 : 1];
  if (!p) p = std::make_shared<Lane>();
  return p;
}

// The lane's runner; a job's own errors are logged by the job, anything
// that still escapes is logged here, at the root.
engine::Task<void> RunLane(std::shared_ptr<Lane> lane) {
  lane->running = true;
  while (!lane->waiting.empty()) {
    auto job = std::move(lane->waiting.front());
    lane->waiting.pop_front();
    try {
      co_await job();
    } catch (const std::exception& e) {
      engine::LogError(std::string("BI report failed: ") + e.what());
    } catch (...) {
      engine::LogError("BI report failed");
    }
    --lane->pending;
  }
  lane->running = false;
}

}  // namespace

void Enqueue(Kind kind, std::function<engine::Task<void>()> job) {
  auto lane = LaneOf(kind);
  lane->waiting.push_back(std::move(job));
  ++lane->pending;
  if (!lane->running) engine::Spawn(RunLane(lane));
}

size_t Pending(Kind kind) { return LaneOf(kind)->pending; }

}  // namespace zorv_bi
