// Lines are formatted and written to stderr under one lock, so lines from
// several threads never interleave. Call-backs are only ever invoked on the
// main thread: a line logged there is delivered at once (after any queued
// ones, to keep order); a line from another thread waits in `pending` until
// PumpLog. A call-back that logs re-enters through the same path; the
// `delivering` flag queues such lines instead of recursing, and marks them.
#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <deque>

#include "engine/core/dispatcher.h"

namespace engine {
namespace {

struct LogState {
  std::mutex mu;
  std::vector<std::pair<int, LogCallback>> callbacks;
  std::deque<LogEntry> pending;
  int next_id = 1;
  bool delivering = false;
  std::atomic<bool> to_stderr{true};
};

LogState& State() {
  static LogState* s = new LogState();  // lives past static destruction
  return *s;
}

void Deliver() {
  LogState& s = State();
  for (;;) {
    LogEntry e;
    std::vector<std::pair<int, LogCallback>> cbs;
    {
      std::lock_guard<std::mutex> lock(s.mu);
      if (s.delivering || s.pending.empty()) return;
      e = std::move(s.pending.front());
      s.pending.pop_front();
      s.delivering = true;
      cbs = s.callbacks;
    }
    for (auto& [id, cb] : cbs) {
      try {
        cb(e);
      } catch (...) {
        // A failing listener must not stop the others or the caller.
      }
    }
    std::lock_guard<std::mutex> lock(s.mu);
    s.delivering = false;
  }
}

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error:
      return "error";
    case LogType::Assert:
      return "assert";
    case LogType::Warning:
      return "warning";
    case LogType::Log:
      return "info";
    case LogType::Exception:
      return "exception";
  }
  return "?";
}

void LogMessage(LogType type, std::string_view text, std::string_view stack) {
  LogState& s = State();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.to_stderr.load()) {
      std::string line = "[";
      line += LogTypeName(type);
      line += "] ";
      line += text;
      line += '\n';
      if (!stack.empty()) {
        line += stack;
        if (line.back() != '\n') line += '\n';
      }
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (s.callbacks.empty()) return;
    s.pending.push_back(
        LogEntry{std::string(text), std::string(stack), type, s.delivering && IsMainThread()});
  }
  if (IsMainThread()) Deliver();
}

void LogException(std::string_view text, std::string_view stack) {
  LogMessage(LogType::Exception, text, stack);
}

int AddLogCallback(LogCallback cb) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  int id = s.next_id++;
  s.callbacks.emplace_back(id, std::move(cb));
  return id;
}

void RemoveLogCallback(int id) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mu);
  std::erase_if(s.callbacks, [id](auto& p) { return p.first == id; });
}

void PumpLog() {
  if (IsMainThread()) Deliver();
}

void SetLogToStderr(bool on) { State().to_stderr = on; }

LogCapture::LogCapture() {
  id_ = AddLogCallback([this](const LogEntry& e) {
    std::lock_guard<std::mutex> lock(mu_);
    entries_.push_back(e);
  });
}

LogCapture::~LogCapture() { RemoveLogCallback(id_); }

std::vector<LogEntry> LogCapture::Entries() const {
  PumpLog();
  std::lock_guard<std::mutex> lock(mu_);
  return entries_;
}

std::vector<std::string> LogCapture::Texts(LogType type) const {
  std::vector<std::string> out;
  for (auto& e : Entries())
    if (e.type == type) out.push_back(e.text);
  return out;
}

int LogCapture::Count(std::string_view needle) const {
  int n = 0;
  for (auto& e : Entries())
    if (e.text.find(needle) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  PumpLog();
  std::lock_guard<std::mutex> lock(mu_);
  entries_.clear();
}

}  // namespace engine
