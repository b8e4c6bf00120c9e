// HTTP transport: libcurl's multi interface, pumped once per frame on the
// main thread (the frame-start phase). Nothing blocks; a request is a Task
// that completes on the main thread. A file sink writes, flushes and renames
// on a thread of its own (at most 8 MiB queued: past that the transfer waits),
// so a slow disk holds no frame.
//
// Only http and https are reached, for requests and their redirects; any
// other scheme (file, ftp, gopher, dict, ...) fails as a network error. A
// request for local content (Request::local_file) may also name a file URL,
// read by the transport itself on a thread of its own (local_file.h).
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace engine::http {

enum class Method { Get, Post, Head };

/// Body bytes so far and the expected total (-1 while unknown); a resumed
/// download counts the part it already had.
struct Progress {
  int64_t received = 0;
  int64_t total = -1;
};

struct Request {
  std::string url;
  Method method = Method::Get;
  /// POST body, sent as is (no 100-continue round trip).
  std::string body;
  /// Extra header lines "Name: value"; "Name:" removes one libcurl adds.
  std::vector<std::string> headers;
  /// Whole-request time-out in seconds; 0: none.
  int timeout = 0;
  /// Connect time-out in seconds; 0: libcurl's default.
  int connect_timeout = 0;
  /// Fails when no byte arrives for this many seconds; 0: never.
  int idle_timeout = 0;
  /// Asks for body bytes [range_begin, range_end] (range_end -1: to the end).
  int64_t range_begin = -1;
  int64_t range_end = -1;
  /// Fails the request, and stops receiving at once, past this many body
  /// bytes in this transfer; 0: no limit.
  int64_t max_body = 0;
  /// When set, the body streams to `file` + ".part", renamed to `file` only
  /// when the request succeeds; the body in memory stays empty (an error
  /// page excepted).
  std::string file;
  /// With `file`: the file is flushed to disk before the rename; false
  /// leaves that to the caller (off the main thread, for large files).
  bool sync_file = true;
  /// With `file`: fails the request, and stops receiving at once, when the
  /// file (a kept part included) would pass this many bytes; 0: no limit.
  int64_t max_file = 0;
  /// With `file`: continue a ".part" left by an earlier attempt with a Range
  /// request (a server answering 200 restarts it), and keep the ".part" when
  /// this attempt fails.
  bool resume = false;
  /// Also allows a "file://" URL: the engine's own local content (the
  /// streaming data), never a URL from a server.
  bool local_file = false;
  /// Polled every frame; a cancelled request ends with OperationCanceledError.
  CancellationToken cancel;
  /// Called on the main thread at most once per frame while bytes arrive.
  std::function<void(const Progress&)> on_progress;
};

enum class Result {
  kOk = 0,
  kHttpError = -1,     // the server answered a status of 400 or more
  kNetworkError = -2,  // connection, time-out, refused scheme, protocol
  kTooLarge = -3,      // the body passed max_body
  kFileError = -4,     // the file sink could not be written or renamed
  kRangeError = -5,    // a resumed download got a different range back
};

struct Response {
  Result result = Result::kNetworkError;
  /// HTTP status of the last response (0 when none arrived).
  long status = 0;
  /// The last status line, e.g. "HTTP/1.1 404 Not Found".
  std::string status_line;
  /// The failure's description; empty on success.
  std::string error;
  /// The body (memory sink), or an error page.
  std::string body;
  /// Body bytes of this transfer, and the size of the part a resume kept.
  int64_t received = 0;
  int64_t resumed_from = 0;

  bool ok() const { return result == Result::kOk; }
};

/// Raised to the awaiting caller when a request cannot be set up.
class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Sends the request; the task answers when it ends. HTTP and network
/// failures are answers, never raised; cancellation raises
/// OperationCanceledError and a set-up failure RequestError.
Task<Response> Send(Request request);

/// Requests in flight (tests check none is left).
size_t ActiveRequests();

/// The text of a failure that passed max_body.
std::string TooLargeText(int64_t max_body);

}  // namespace engine::http
