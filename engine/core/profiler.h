// Profiler samples: named, nested spans. The engine keeps the open samples
// and the names and wall-clock durations of the finished ones, so a test can
// see that a sample was opened and closed and a benchmark how long it took.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Profiler {
 public:
  static void BeginSample(std::string name);
  /// Closes the innermost open sample; nothing when none is open.
  static void EndSample();
  /// Names of the samples open now, outermost first.
  static const std::vector<std::string>& OpenSamples();
  /// Names of the samples closed so far, in closing order (the last 256).
  static const std::vector<std::string>& ClosedSamples();
  /// Seconds each closed sample was open, parallel to ClosedSamples.
  static const std::vector<double>& ClosedDurations();
  static void Clear();
};

/// A sample open for the scope, closed also when an exception leaves it.
class ProfilerSample {
 public:
  explicit ProfilerSample(std::string name) { Profiler::BeginSample(std::move(name)); }
  ~ProfilerSample() { Profiler::EndSample(); }
  ProfilerSample(const ProfilerSample&) = delete;
  ProfilerSample& operator=(const ProfilerSample&) = delete;
};

}  // namespace engine
