#include "engine/core/profiler.h"

#include "engine/core/application.h"

namespace engine {
namespace {
struct State {
  std::vector<std::string> open, closed;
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

void Profiler::BeginSample(std::string name) { S().open.push_back(std::move(name)); }

void Profiler::EndSample() {
  auto& s = S();
  if (s.open.empty()) return;
  if (s.closed.size() >= kKeepClosed) s.closed.erase(s.closed.begin());
  s.closed.push_back(std::move(s.open.back()));
  s.open.pop_back();
}

const std::vector<std::string>& Profiler::OpenSamples() { return S().open; }
const std::vector<std::string>& Profiler::ClosedSamples() { return S().closed; }
void Profiler::Clear() { S() = State{}; }

}  // namespace engine
