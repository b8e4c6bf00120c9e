/*
 * Builds the text of a failed check, logs it and aborts the process, with a StatusOr that lacks
 * its value taking the same route, and gives status codes their printable names.
 */
#include "engine/core/check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/status.h"

namespace engine {

namespace detail {

void CheckFailed(const char* file, int line, const char* condition, std::string_view message) {
  // Reads like "CHECK failed: a.cpp:12: n > 0"; a message, if there is one, follows after another
  // colon.
  std::string text = std::string("CHECK failed: ") + file + ":" + std::to_string(line) + ": " + condition;
  if (!message.empty()) {
    text += ": ";
    text += message;
  }
  // The log writes standard error before any call-back runs; flush in case
  // a call-back is what is broken.
  LogMessage(LogType::Assert, text);
  std::fflush(stderr);
  std::abort();
}

void StatusOrValueMissing(const Status& s) {
  // The location logged is this line, not the code that asked for the value, so the status message
  // is what tells one case from another.
  CheckFailed(__FILE__, __LINE__, "StatusOr has a value", s.message());
}

}  // namespace detail

const char* StatusCodeName(StatusCode code) {
  switch (code) {
    case StatusCode::kOk:
      return "ok";
    case StatusCode::kNotFound:
      return "not found";
    case StatusCode::kInvalidArgument:
      return "invalid argument";
    case StatusCode::kFailedPrecondition:
      return "failed precondition";
    case StatusCode::kDataLoss:
      return "data loss";
    case StatusCode::kUnavailable:
      return "unavailable";
    case StatusCode::kUnsupported:
      return "unsupported";
    case StatusCode::kCancelled:
      return "cancelled";
    case StatusCode::kUnknown:
      // Shares the final return with values outside the enum.
      break;
  }
  return "unknown";
}

}  // namespace engine
