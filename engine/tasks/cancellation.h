// Cancellation of awaitable operations: a source owns a flag, tokens share
// it. Operations poll the token on the main thread (the HTTP pump once per
// frame) and end with OperationCanceledError raised to the awaiting caller.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <utility>

namespace engine {

/// Raised to the awaiting caller when an operation's token is cancelled.
class OperationCanceledError : public std::runtime_error {
 public:
  OperationCanceledError() : std::runtime_error("The operation was canceled.") {}
};

/// A view of a source's flag; a default token is never cancelled.
class CancellationToken {
 public:
  CancellationToken() = default;
  bool IsCancellationRequested() const { return flag_ && flag_->load(); }
  bool CanBeCanceled() const { return flag_ != nullptr; }

 private:
  friend class CancellationTokenSource;
  explicit CancellationToken(std::shared_ptr<std::atomic<bool>> f) : flag_(std::move(f)) {}
  std::shared_ptr<std::atomic<bool>> flag_;
};

class CancellationTokenSource {
 public:
  /// Safe from any thread.
  void Cancel() { flag_->store(true); }
  CancellationToken Token() const { return CancellationToken(flag_); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace engine
