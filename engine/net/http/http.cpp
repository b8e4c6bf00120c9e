// One curl multi handle for the process, driven by a frame-start phase hook
// on the main thread. Each frame: cancelled transfers leave, then
// curl_multi_perform (non-blocking) runs, then finished transfers are
// collected, and only after that are progress call-backs made and task
// sources completed, so resumed code that starts another request never
// re-enters curl.
//
// A transfer's easy handle, header list, body and file live in one record
// owned by the active list until it ends, is cancelled or the application is
// reset; its destructor releases everything (and removes an unfinished
// ".part" unless it may be resumed).
//
// The body sink is chosen at the first body byte, when the status is known:
// an error status goes to memory; a file sink appends to the ".part" when the
// server answered the resumed range, and starts it over on a 200. A finished
// file transfer waits in the committing list until its writer has put the
// file in place (or, failed, written out the part it keeps).
#include "engine/net/http/http.h"
#include "engine/net/http/local_file.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/live_counters.h"

namespace engine::http {

namespace {

constexpr const char* kAllowedSchemes = "http,https";

// A file sink's bytes are written on a thread of their own, so a slow disk
// never holds a frame. The queue is bounded: past it the transfer pauses
// until the thread catches up. The flush and rename that end a download run
// there too; the main thread polls for their outcome.
class FileWriter {
 public:
  static constexpr size_t kMaxQueued = size_t{8} << 20;

  explicit FileWriter(FILE* f) : f_(f), thread_([this] { Loop(); }) {}
  ~FileWriter() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;  // what is still queued is dropped: a part stays a prefix
    }
    cv_.notify_all();
    thread_.join();
    if (f_) std::fclose(f_);
  }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  bool Full(size_t n) const {
    std::lock_guard<std::mutex> lock(mu_);
    return queued_ > 0 && queued_ + n > kMaxQueued;
  }
  bool Failed() const {
    std::lock_guard<std::mutex> lock(mu_);
    return failed_;
  }
  void Push(const char* data, size_t n) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      queue_.emplace_back(data, n);
      queued_ += n;
    }
    cv_.notify_all();
  }
  /// Once the queue is written: flushes (and syncs), closes, renames (`to`
  /// empty: only closes).
  void Commit(bool sync, std::string from, std::string to) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      commit_ = true;
      sync_ = sync;
      from_ = std::move(from);
      to_ = std::move(to);
    }
    cv_.notify_all();
  }
  /// The commit's outcome once it ran.
  std::optional<bool> CommitResult() const {
    std::lock_guard<std::mutex> lock(mu_);
    return result_;
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      cv_.wait(lock, [this] { return stop_ || !queue_.empty() || (commit_ && !result_); });
      if (stop_) return;
      if (!queue_.empty()) {
        std::string chunk = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        bool ok = std::fwrite(chunk.data(), 1, chunk.size(), f_) == chunk.size();
        lock.lock();
        queued_ -= chunk.size();
        failed_ = failed_ || !ok;
        continue;
      }
      FILE* f = std::exchange(f_, nullptr);
      bool sync = sync_, failed = failed_;
      std::string from = from_, to = to_;
      lock.unlock();
      bool ok = !failed && std::fflush(f) == 0 && (!sync || ::fsync(fileno(f)) == 0);
      ok = std::fclose(f) == 0 && ok;
      std::error_code ec;
      if (ok && !to.empty()) std::filesystem::rename(from, to, ec);
      lock.lock();
      result_ = ok && !ec;
    }
  }

  FILE* f_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::string> queue_;
  size_t queued_ = 0;
  bool stop_ = false, failed_ = false, commit_ = false, sync_ = true;
  std::string from_, to_;
  std::optional<bool> result_;
  std::thread thread_;  // last: starts once the rest is set
};

struct Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  Request req;
  std::string part;  // file + ".part"
  std::unique_ptr<FileWriter> writer;
  bool paused = false;        // the writer's queue was full
  bool closing_only = false;  // failed: the kept part is being written out
  bool started = false;       // the sink is chosen
  bool to_file = false;
  bool committed = false;
  bool too_large = false;
  bool file_too_large = false;  // max_file, not max_body
  std::string local_error;      // a sink failure, with its result
  Result local_result = Result::kOk;
  int64_t offset = 0;        // bytes of the ".part" kept by a resume
  int64_t range_start = -1;  // from the last Content-Range
  Response resp;
  Progress progress;
  bool progress_dirty = false;
  char errbuf[CURL_ERROR_SIZE] = {};
  TaskSource<Response> done;

  Transfer() : easy(curl_easy_init()) {}
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
    writer.reset();  // before the part may be removed
    if (!part.empty() && !committed && !req.resume) {
      std::error_code ec;
      std::filesystem::remove(part, ec);
    }
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void Fail(Result r, std::string text) {
    local_result = r;
    local_error = std::move(text);
  }

  // Chooses the sink once the status is known; false fails the transfer.
  bool Start() {
    started = true;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &resp.status);
    if (part.empty() || resp.status >= 400) return true;
    const char* mode = "wb";
    if (offset > 0 && resp.status == 206) {
      if (range_start != offset + std::max<int64_t>(req.range_begin, 0)) {
        Fail(Result::kRangeError, "The server answered another range than the one asked for");
        return false;
      }
      mode = "ab";
    } else {
      offset = 0;  // the whole body again
    }
    FILE* file = std::fopen(part.c_str(), mode);
    if (!file) {
      Fail(Result::kFileError, "Cannot write " + part);
      return false;
    }
    writer = std::make_unique<FileWriter>(file);
    to_file = true;
    resp.resumed_from = offset;
    curl_off_t len = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
    progress.total = len >= 0 ? offset + len : -1;
    progress.received = offset;
    return true;
  }

  size_t Write(const char* data, size_t n) {
    if (!started) {
      if (part.empty()) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &resp.status);
        curl_off_t len = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
        progress.total = len;
        started = true;
      } else if (!Start()) {
        return 0;
      }
    }
    if (req.max_body > 0 && resp.received + static_cast<int64_t>(n) > req.max_body) {
      too_large = true;
      return 0;  // stops the transfer at once
    }
    if (to_file && req.max_file > 0 && offset + resp.received + static_cast<int64_t>(n) > req.max_file) {
      too_large = true;
      file_too_large = true;
      return 0;  // stops the transfer at once
    }
    if (to_file) {
      if (writer->Failed()) {
        Fail(Result::kFileError, "Cannot write " + part);
        return 0;
      }
      if (writer->Full(n)) {
        paused = true;
        return CURL_WRITEFUNC_PAUSE;  // delivered again once unpaused
      }
      writer->Push(data, n);
    } else {
      resp.body.append(data, n);
    }
    resp.received += static_cast<int64_t>(n);
    progress.received += static_cast<int64_t>(n);
    progress_dirty = true;
    return n;
  }

  // Hands the close and rename of the ".part" to the writer; false on a
  // file error.
  bool StartCommit() {
    if (!writer) {
      // An empty body never opened the file.
      FILE* file = std::fopen(part.c_str(), "wb");
      if (!file) return false;
      writer = std::make_unique<FileWriter>(file);
    }
    writer->Commit(req.sync_file, part, req.file);
    return true;
  }
};

struct Pump {
  CURLM* multi = nullptr;
  std::vector<std::shared_ptr<Transfer>> active;
  std::vector<std::shared_ptr<Transfer>> committing;  // done, the file not yet in place
  bool hooked = false;
};

Pump& P() {
  static Pump* p = new Pump();
  return *p;
}

size_t OnBody(char* ptr, size_t size, size_t n, void* user) {
  return static_cast<Transfer*>(user)->Write(ptr, size * n);
}

// "bytes 100-199/1000" gives 100.
int64_t ContentRangeStart(std::string_view value) {
  size_t i = value.find_first_of("0123456789");
  if (i == std::string_view::npos || value.substr(0, i).find("bytes") == std::string_view::npos) return -1;
  int64_t v = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) v = v * 10 + (value[i] - '0');
  return v;
}

size_t OnHeader(char* ptr, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(ptr, size * n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.rfind("HTTP/", 0) == 0) {
    t->resp.status_line = std::string(line);  // the last one wins (after 100 or redirects)
    t->range_start = -1;
  } else if (line.size() > 14 && strncasecmp(line.data(), "content-range:", 14) == 0) {
    t->range_start = ContentRangeStart(line.substr(14));
  }
  return size * n;
}

// Fills the response; true when the file is still to be put in place.
bool Finish(Transfer& t, CURLcode code) {
  Response& r = t.resp;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    r.result = Result::kTooLarge;
    r.error = t.file_too_large
                  ? "The file is larger than the limit of " + std::to_string(t.req.max_file) + " bytes"
                  : TooLargeText(t.req.max_body);
    r.body.clear();
    r.body.shrink_to_fit();
  } else if (t.local_result != Result::kOk) {
    r.result = t.local_result;
    r.error = t.local_error;
  } else if (code != CURLE_OK) {
    r.result = Result::kNetworkError;
    r.error = t.errbuf[0] ? std::string(t.errbuf) : std::string(curl_easy_strerror(code));
  } else if (status >= 400) {
    r.result = Result::kHttpError;
    r.error = !r.status_line.empty() ? r.status_line : "HTTP/1.1 " + std::to_string(status);
    // A resume past the end can never succeed: start over next time.
    if (status == 416 && !t.part.empty()) {
      std::error_code ec;
      std::filesystem::remove(t.part, ec);
    }
  } else if (!t.part.empty()) {
    if (t.StartCommit()) return true;
    r.result = Result::kFileError;
    r.error = "Cannot write " + t.req.file;
  } else {
    r.result = Result::kOk;
  }
  // A failed resumable download keeps every byte it received.
  if (t.writer && t.req.resume && r.result != Result::kOk && std::filesystem::exists(t.part)) {
    t.closing_only = true;
    t.writer->Commit(false, t.part, "");
    return true;
  }
  t.writer.reset();
  return false;
}

void PumpOnce() {
  Pump& p = P();
  if (p.active.empty() && p.committing.empty()) return;
  std::vector<std::shared_ptr<Transfer>> cancelled;
  for (size_t i = 0; i < p.active.size();) {
    if (p.active[i]->req.cancel.IsCancellationRequested()) {
      curl_multi_remove_handle(p.multi, p.active[i]->easy);
      cancelled.push_back(std::move(p.active[i]));
      p.active.erase(p.active.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (auto& t : p.active)
    if (t->paused && t->writer && !t->writer->Full(0)) {
      t->paused = false;
      curl_easy_pause(t->easy, CURLPAUSE_CONT);
    }
  int running = 0;
  if (!p.active.empty()) curl_multi_perform(p.multi, &running);
  std::vector<std::shared_ptr<Transfer>> finished;
  for (size_t i = 0; i < p.committing.size();) {
    std::shared_ptr<Transfer> t = p.committing[i];
    std::optional<bool> done = t->writer->CommitResult();
    if (!done) {
      ++i;
      continue;
    }
    t->writer.reset();
    if (t->closing_only) {
      p.committing.erase(p.committing.begin() + static_cast<std::ptrdiff_t>(i));
      finished.push_back(std::move(t));
      continue;
    }
    t->committed = *done;
    t->resp.result = *done ? Result::kOk : Result::kFileError;
    if (!*done) t->resp.error = "Cannot write " + t->req.file;
    p.committing.erase(p.committing.begin() + static_cast<std::ptrdiff_t>(i));
    finished.push_back(std::move(t));
  }
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(p.multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(p.active.begin(), p.active.end(),
                           [&](const std::shared_ptr<Transfer>& t) { return t->easy == m->easy_handle; });
    if (it == p.active.end()) continue;
    std::shared_ptr<Transfer> t = *it;
    p.active.erase(it);
    CURLcode code = m->data.result;
    curl_multi_remove_handle(p.multi, t->easy);
    if (Finish(*t, code))
      p.committing.push_back(std::move(t));
    else
      finished.push_back(std::move(t));
  }
  // Call-backs last: they may start or cancel requests.
  std::vector<std::shared_ptr<Transfer>> reporting;
  for (const auto& t : p.active)
    if (t->progress_dirty && t->req.on_progress) reporting.push_back(t);
  for (const auto& t : finished)
    if (t->progress_dirty && t->req.on_progress) reporting.push_back(t);
  for (const auto& t : reporting) {
    t->progress_dirty = false;
    t->req.on_progress(t->progress);
  }
  for (auto& t : cancelled) t->done.SetException(std::make_exception_ptr(OperationCanceledError()));
  for (auto& t : finished) t->done.SetResult(std::move(t->resp));
}

void EnsurePump() {
  Pump& p = P();
  if (p.hooked) return;
  p.hooked = true;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  p.multi = curl_multi_init();
  Application::Get().AddPhaseHook(FramePhase::FrameStart, PumpOnce);
  Application::AddResetHook([] {
    Pump& q = P();
    for (auto& t : q.active) curl_multi_remove_handle(q.multi, t->easy);
    q.active.clear();
    q.committing.clear();
  });
}

void Set(CURL* e, CURLoption opt, long v) { curl_easy_setopt(e, opt, v); }

std::shared_ptr<Transfer> Prepare(Request&& req) {
  auto t = std::make_shared<Transfer>();
  if (!t->easy) throw RequestError("cannot create a web request");
  t->req = std::move(req);
  const Request& q = t->req;
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, q.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedSchemes);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes);
  Set(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  Set(e, CURLOPT_FOLLOWLOCATION, 1L);
  Set(e, CURLOPT_MAXREDIRS, 32L);
  Set(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Set(e, CURLOPT_SSL_VERIFYHOST, 2L);
  Set(e, CURLOPT_TIMEOUT, static_cast<long>(std::max(q.timeout, 0)));
  if (q.connect_timeout > 0) Set(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(q.connect_timeout));
  if (q.idle_timeout > 0) {
    Set(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Set(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(q.idle_timeout));
  }
  // A file sink takes larger reads: fewer calls per frame for a large download.
  if (!q.file.empty()) Set(e, CURLOPT_BUFFERSIZE, 512L * 1024);
  if (q.max_body > 0) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(q.max_body));

  switch (q.method) {
    case Method::Get:
      Set(e, CURLOPT_HTTPGET, 1L);
      break;
    case Method::Head:
      Set(e, CURLOPT_NOBODY, 1L);
      break;
    case Method::Post:
      Set(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, q.body.c_str());
      t->headers = curl_slist_append(t->headers, "Expect:");
      break;
  }
  for (const std::string& h : q.headers) t->headers = curl_slist_append(t->headers, h.c_str());
  if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

  int64_t begin = std::max<int64_t>(q.range_begin, 0);
  if (!q.file.empty()) {
    t->part = q.file + ".part";
    std::error_code ec;
    if (q.resume) {
      auto size = std::filesystem::file_size(t->part, ec);
      if (!ec) t->offset = static_cast<int64_t>(size);
    }
  }
  int64_t from = begin + t->offset;
  if (q.range_begin >= 0 || t->offset > 0) {
    std::string range = std::to_string(from) + "-";
    if (q.range_end >= 0) range += std::to_string(q.range_end);
    curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());  // copied by curl
  }
  return t;
}

}  // namespace

std::string TooLargeText(int64_t max_body) {
  return "The response body is larger than the limit of " + std::to_string(max_body) + " bytes";
}

// A coroutine, so set-up failures reach the awaiting caller. The transfer is
// owned by the active list alone, not by this frame.
Task<Response> Send(Request request) {
  if (request.local_file && detail::IsFileUrl(request.url))
    co_return co_await detail::SendLocal(std::move(request));
  EnsurePump();
  if (request.cancel.IsCancellationRequested()) throw OperationCanceledError();
  Task<Response> done;
  {
    Pump& p = P();
    std::shared_ptr<Transfer> t = Prepare(std::move(request));
    CURLMcode mc = curl_multi_add_handle(p.multi, t->easy);
    if (mc != CURLM_OK) throw RequestError(curl_multi_strerror(mc));
    p.active.push_back(t);
    done = t->done.task();
  }
  co_return co_await done;
}

size_t ActiveRequests() { return P().active.size() + P().committing.size() + detail::ActiveLocal(); }

}  // namespace engine::http

ENGINE_LIVE_COUNTER("HTTP requests", [] { return engine::http::ActiveRequests(); })
