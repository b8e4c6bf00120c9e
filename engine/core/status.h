// Expected failures as values. A Status is a code (kOk is 0, every error
// negative) and a message; the message is the text callers log or show, so
// it is kept byte for byte. StatusOr<T> is a value or the Status of why
// there is none. Programmer bugs are CHECKs (check.h), not a Status.
#pragma once

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace engine {

enum class StatusCode : int {
  kOk = 0,
  kNotFound = -1,            // a file, asset, bundle or entry that is not there
  kInvalidArgument = -2,     // a request that can never succeed (unsafe path, wrong type)
  kFailedPrecondition = -3,  // the object is not in a state to answer (not initialised)
  kDataLoss = -4,            // stored data that is corrupt or does not match its checks
  kUnavailable = -5,         // an I/O error reading or writing
  kUnsupported = -6,         // a mode or feature the build does not have
  kCancelled = -7,           // the owner went away before the answer
  kUnknown = -8,
};

/// Name of a code, for logs and test failures ("ok", "not found", ...).
const char* StatusCodeName(StatusCode code);

class [[nodiscard]] Status {
 public:
  /// Success.
  Status() = default;
  Status(StatusCode code, std::string message) : code_(code), message_(std::move(message)) {}

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  /// The failure's text; "" on success.
  const std::string& message() const { return message_; }

  friend bool operator==(const Status&, const Status&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Status& s) {
    return os << StatusCodeName(s.code_) << (s.message_.empty() ? "" : ": ") << s.message_;
  }

 private:
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

inline Status OkStatus() { return Status(); }
inline Status NotFound(std::string m) { return {StatusCode::kNotFound, std::move(m)}; }
inline Status InvalidArgument(std::string m) { return {StatusCode::kInvalidArgument, std::move(m)}; }
inline Status FailedPrecondition(std::string m) { return {StatusCode::kFailedPrecondition, std::move(m)}; }
inline Status DataLoss(std::string m) { return {StatusCode::kDataLoss, std::move(m)}; }
inline Status Unavailable(std::string m) { return {StatusCode::kUnavailable, std::move(m)}; }
inline Status Unsupported(std::string m) { return {StatusCode::kUnsupported, std::move(m)}; }
inline Status Cancelled(std::string m) { return {StatusCode::kCancelled, std::move(m)}; }

namespace detail {
[[noreturn]] void StatusOrValueMissing(const Status& s);
}

/// A value, or the failure that left it out. Reading the value of a failed
/// StatusOr is a programmer bug and aborts.
template <class T>
class [[nodiscard]] StatusOr {
 public:
  StatusOr(T value) : value_(std::move(value)) {}
  /// A failure; an ok Status here is a bug (there would be no value).
  StatusOr(Status status) : status_(std::move(status)) {
    if (status_.ok()) status_ = Status(StatusCode::kUnknown, "no value");
  }

  bool ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }
  T& value() & {
    if (!value_) detail::StatusOrValueMissing(status_);
    return *value_;
  }
  const T& value() const& {
    if (!value_) detail::StatusOrValueMissing(status_);
    return *value_;
  }
  T&& value() && {
    if (!value_) detail::StatusOrValueMissing(status_);
    return std::move(*value_);
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  Status status_;
  std::optional<T> value_;
};

}  // namespace engine

/// Returns the Status of `expr` from the enclosing function when it failed.
#define RETURN_IF_ERROR(expr)                          \
  do {                                                 \
    ::engine::Status status_of_expr_ = (expr);         \
    if (!status_of_expr_.ok()) return status_of_expr_; \
  } while (0)
