// Engine log: three levels plus the assert and exception kinds of the log
// call-back. Callable from any thread. Lines are written to standard error at
// once; call-backs run on the main thread in the order the lines were logged
// (lines from other threads wait for the next frame's pump).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

/* LOGGING */

/// Logs one line with an optional stack trace text.
void LogMessage(LogType type, std::string_view text, std::string_view stack = {});
inline void LogInfo(std::string_view text) { LogMessage(LogType::Log, text); }
inline void LogWarning(std::string_view text) { LogMessage(LogType::Warning, text); }
inline void LogError(std::string_view text) { LogMessage(LogType::Error, text); }
/// Logs an exception's text at the exception kind.
void LogException(std::string_view text, std::string_view stack = {});

/// Name of a level as written to standard error ("info", "warning", ...).
const char* LogTypeName(LogType type);

/* CALL-BACKS */

struct LogEntry {
  std::string text;
  std::string stack;
  LogType type;
  /// Logged on the main thread while a call-back was running: a call-back
  /// that forwards lines somewhere that may log again skips these, else
  /// each forwarded line would come back to it without end.
  bool duringCallback = false;
};
using LogCallback = std::function<void(const LogEntry&)>;

/// Registers a call-back for every line; answers an id for RemoveLogCallback.
int AddLogCallback(LogCallback cb);
void RemoveLogCallback(int id);

/// Delivers lines queued by other threads (the frame loop calls it).
void PumpLog();

/// Switches the standard-error sink on or off (tests keep it on).
void SetLogToStderr(bool on);

/// Records every line while alive; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> Entries() const;
  /// Texts at one level.
  std::vector<std::string> Texts(LogType type) const;
  /// Number of lines whose text contains `needle` (any level).
  int Count(std::string_view needle) const;
  bool Contains(std::string_view needle) const { return Count(needle) > 0; }
  void Clear();

 private:
  mutable std::mutex mu_;
  std::vector<LogEntry> entries_;
  int id_;
};

}  // namespace engine
