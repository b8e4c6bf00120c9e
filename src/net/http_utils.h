// The two HTTP requests the game makes outside the game-server connection:
// a GET of a text answered through a call-back, and a POST answered as an
// awaitable HttpResult, over the engine's transport (engine/net/http). Only
// http and https are reached; a response body longer than the build setting
// "HttpMaxBodyBytes" (default 64 MiB) fails the request.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/http/http.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

/// Outcome of a POST: success with the body text, or failure with the error description.
struct HttpResult {
  bool success = false;
  std::optional<std::string> error;
  std::optional<std::string> result;
};

/// Raised to the awaiting caller when a request's token is cancelled.
using OperationCanceledError = engine::OperationCanceledError;
/// Raised to the awaiting caller when a request cannot be set up (a malformed URL).
using HttpRequestError = engine::http::RequestError;
using CancellationToken = engine::CancellationToken;
using CancellationTokenSource = engine::CancellationTokenSource;

/// Form fields in enumeration order.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

class HttpUtils {
 public:
  using TextCallback = std::function<void(const std::string&)>;
  /// A routine not yet started; calling it starts it.
  using Routine = std::function<engine::Task<void>()>;

  static constexpr const char* kDefaultHeader = "application/json;charset=utf-8";
  /// Build setting: the longest response body kept, in bytes (a value of 0
  /// or less gives the default).
  static constexpr const char* kMaxBodySetting = "HttpMaxBodyBytes";
  static constexpr int64_t kDefaultMaxBody = 64 << 20;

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
