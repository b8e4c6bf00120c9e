/*
 * Keeps open samples as a stack of names with matching start times, and finished ones as a bounded
 * history of names with matching durations. BeginSample pushes, EndSample moves the top entry
 * over, and a reset hook added on first use empties it all.
 */
#include "engine/core/profiler.h"

#include <chrono>

#include "engine/core/application.h"

namespace engine {
namespace {
struct State {
  std::vector<std::string> open, closed;
  std::vector<std::chrono::steady_clock::time_point> started;
  std::vector<double> durations;
};
State& S() {
  static State s;
  static const bool hooked = [] {
    Application::AddResetHook([] { S() = State{}; });
    return true;
  }();
  (void)hooked;
  return s;
}
constexpr size_t kKeepClosed = 256;
}  // namespace

void Profiler::BeginSample(std::string name) {
  auto& s = S();
  s.open.push_back(std::move(name));
  s.started.push_back(std::chrono::steady_clock::now());
}

void Profiler::EndSample() {
  auto& s = S();
  if (s.open.empty()) return;
  // At 256 entries the oldest leaves both vectors together, so an index still means the same
  // sample in each.
  if (s.closed.size() >= kKeepClosed) {
    s.closed.erase(s.closed.begin());
    s.durations.erase(s.durations.begin());
  }
  s.closed.push_back(std::move(s.open.back()));
  s.durations.push_back(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - s.started.back()).count());
  s.open.pop_back();
  s.started.pop_back();
}

const std::vector<std::string>& Profiler::OpenSamples() { return S().open; }
const std::vector<std::string>& Profiler::ClosedSamples() { return S().closed; }
const std::vector<double>& Profiler::ClosedDurations() { return S().durations; }
void Profiler::Clear() { S() = State{}; }

}  // namespace engine
