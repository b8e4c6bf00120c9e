// The two HTTP requests the game makes outside the game-server connection:
// a GET of a text answered through a call-back, and a POST answered as an
// awaitable HttpResult. Requests run on libcurl's multi interface, pumped
// once per frame on the main thread; nothing blocks and no thread is made.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/tasks/task.h"

/// Outcome of a POST: success with the body text, or failure with the error description.
struct HttpResult {
  bool success = false;
  std::optional<std::string> error;
  std::optional<std::string> result;
};

/// Raised to the awaiting caller when a request's token is cancelled.
class OperationCanceledError : public std::runtime_error {
 public:
  OperationCanceledError() : std::runtime_error("The operation was canceled.") {}
};

/// Raised to the awaiting caller when a request cannot be set up (a malformed URL).
class HttpRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A cancellation flag shared between a source and its tokens (main thread).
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
  void Cancel() { flag_->store(true); }
  CancellationToken Token() const { return CancellationToken(flag_); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};

/// Form fields in enumeration order.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

class HttpUtils {
 public:
  using TextCallback = std::function<void(const std::string&)>;
  /// A routine not yet started; calling it starts it.
  using Routine = std::function<engine::Task<void>()>;

  static constexpr const char* kDefaultHeader = "application/json;charset=utf-8";

  /// GETs `url` (time-out in whole seconds, default 10) on a task; the
  /// call-back gets "1|" + body, or "0|" + the error description after the
  /// error line "网络请求错误！...".
  static void RequestGetText(const std::string& url, TextCallback callback, int timeout = 10);
  /// The routine RequestGetText starts.
  static Routine RequestGetText2(const std::string& url, TextCallback callback, int timeout = 10);

  /// POSTs `data` as raw UTF-8 (empty: an empty body) with "Content-Type" set
  /// to `header` (none when empty). (The script's default for `data` is ""; in
  /// C++ a call with the URL alone takes the form-fields overload, as it does
  /// for the script.)
  static engine::Task<HttpResult> Post(const std::string& url, const std::string& data, int timeout = 10,
                                       const std::string& header = kDefaultHeader,
                                       CancellationToken cancellationToken = {});
  /// POSTs the fields form-encoded; a non-empty `header` replaces the form's content type.
  static engine::Task<HttpResult> Post(const std::string& url,
                                       const std::optional<HttpFields>& fields = std::nullopt,
                                       int timeout = 10, const std::string& header = kDefaultHeader,
                                       CancellationToken cancellationToken = {});

  /// Requests in flight (tests check none is left).
  static size_t ActiveRequests();
  /// application/x-www-form-urlencoded text of the fields.
  static std::string EncodeForm(const HttpFields& fields);
};
