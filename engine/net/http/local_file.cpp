/*
 * Copies a file named by a file URL into memory or onto disk, using one worker thread per request,
 * and answers on the main thread. SendLocal checks the URL, starts the worker and registers the
 * request; the worker fills the response and sets `finished` last. PumpLocal, hooked to the frame
 * start, takes ended requests out of the registry, reports progress for the rest, then joins and
 * answers the ended ones. Only the atomics and the cancellation token are used by both threads
 * meanwhile; the response belongs to the worker until it is joined.
 */
#include "engine/net/http/local_file.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/application.h"

namespace engine::http::detail {

namespace {

// A stop is noticed only between chunks, so this also bounds the work done after a cancel.
constexpr size_t kChunk = size_t{1} << 20;

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The local path of "file:///p" or "file://localhost/p", percent-decoded;
// false for any other host, a bad escape or a NUL byte.
bool PathOf(const std::string& url, std::string& path) {
  std::string_view rest = std::string_view(url).substr(7);
  if (rest.rfind("localhost/", 0) == 0) rest.remove_prefix(9);
  if (rest.empty() || rest[0] != '/') return false;
  path.clear();
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      if (i + 2 >= rest.size() || Hex(rest[i + 1]) < 0 || Hex(rest[i + 2]) < 0) return false;
      // "%20" gives 2 * 16 + 0 = 32, a space; the loop's own increment then steps past the last
      // digit.
      c = static_cast<char>(Hex(rest[i + 1]) * 16 + Hex(rest[i + 2]));
      i += 2;
    }
    // Tested after decoding, so "%00" is caught too; fopen would end the path there.
    if (c == '\0') return false;
    path += c;
  }
  return true;
}

struct Local {
  Request req;
  std::string path;
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::atomic<int64_t> received{0};
  std::atomic<int64_t> total{-1};
  // Main thread only; -1 differs from any count, so even 0 bytes are reported once.
  int64_t reported = -1;
  Response resp;  // written by the worker before `finished`
  TaskSource<Response> done;
  std::thread worker;

  bool Stopped() const { return stop.load() || req.cancel.IsCancellationRequested(); }

  void Fail(Result r, std::string text) {
    resp.result = r;
    resp.error = std::move(text);
  }

  void Run() {
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    std::error_code ec;
    // On Linux fopen can open a directory for reading, hence the separate test.
    if (!in || std::filesystem::is_directory(path, ec))
      return Fail(Result::kNetworkError, "Couldn't open file " + path);
    if (fseeko(in.get(), 0, SEEK_END) == 0) total = ftello(in.get());
    std::rewind(in.get());
    const std::string part = req.file.empty() ? "" : req.file + ".part";
    FILE* out = nullptr;
    // "wb" empties a part left by an earlier attempt, so the copy starts at byte 0.
    if (!part.empty() && !(out = std::fopen(part.c_str(), "wb")))
      return Fail(Result::kFileError, "Cannot write " + part);
    std::vector<char> buf(kChunk);
    bool ok = true;
    while (ok) {
      if (Stopped()) {
        ok = false;
        break;
      }
      size_t n = std::fread(buf.data(), 1, buf.size(), in.get());
      if (n == 0) {
        if (std::ferror(in.get())) {
          Fail(Result::kNetworkError, "Couldn't read file " + path + ": " + std::strerror(errno));
          ok = false;
        }
        break;
      }
      const int64_t now = received.load() + static_cast<int64_t>(n);
      // Checked before the chunk is stored. With max_body 1500000 and a 2000000-byte file, the
      // first chunk (1048576) passes and the second fails, leaving `received` at 1048576.
      if ((req.max_body > 0 && now > req.max_body) || (out && req.max_file > 0 && now > req.max_file)) {
        Fail(Result::kTooLarge, out && req.max_file > 0 ? "The file is larger than the limit of " +
                                                              std::to_string(req.max_file) + " bytes"
                                                        : TooLargeText(req.max_body));
        ok = false;
        break;
      }
      if (out) {
        if (std::fwrite(buf.data(), 1, n, out) != n) {
          Fail(Result::kFileError, "Cannot write " + part);
          ok = false;
        }
      } else {
        resp.body.append(buf.data(), n);
      }
      received = now;
    }
    if (out) {
      // The data must reach the disk before the rename, or a crash could leave the final name on
      // an incomplete file. A failed copy skips the sync, as its part is removed below.
      bool closed = std::fflush(out) == 0 && (!ok || !req.sync_file || ::fsync(fileno(out)) == 0);
      // fclose comes first in the expression so that it runs even after a failed flush.
      closed = std::fclose(out) == 0 && closed;
      if (ok && !closed) {
        Fail(Result::kFileError, "Cannot write " + part);
        ok = false;
      }
      if (ok) {
        std::filesystem::rename(part, req.file, ec);
        if (ec) {
          Fail(Result::kFileError, "Cannot write " + req.file);
          ok = false;
        }
      }
      if (!ok) std::filesystem::remove(part, ec);
    }
    if (ok) resp.result = Result::kOk;
    resp.received = received;
  }
};

struct Registry {
  std::vector<std::shared_ptr<Local>> active;
  bool hooked = false;
};

Registry& R() {
  // Never destroyed: at exit, destroying a std::thread that is still joinable would terminate the
  // process.
  static Registry* r = new Registry();
  return *r;
}

void Finish(const std::shared_ptr<Local>& t) {
  // For a cancelled request this waits until the worker sees the stop. Cancellation wins even when
  // the copy had already succeeded, so the renamed file may exist.
  if (t->worker.joinable()) t->worker.join();
  if (t->req.cancel.IsCancellationRequested()) {
    t->done.SetException(std::make_exception_ptr(OperationCanceledError()));
  } else {
    if (t->resp.result != Result::kOk) t->resp.body.clear();
    t->done.SetResult(std::move(t->resp));
  }
}

// Once per frame: progress, finished and cancelled requests.
void PumpLocal() {
  Registry& r = R();
  if (r.active.empty()) return;
  std::vector<std::shared_ptr<Local>> ended;
  for (size_t i = 0; i < r.active.size();) {
    auto& t = r.active[i];
    if (t->finished.load() || t->req.cancel.IsCancellationRequested()) {
      t->stop = true;
      ended.push_back(std::move(t));
      // The next entry slides into slot i, so i stays put.
      r.active.erase(r.active.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (auto& t : r.active) {
    const int64_t got = t->received.load();
    // Chunks read between two frames merge into one call; a request that has ended gets no last
    // report.
    if (t->req.on_progress && got != t->reported) {
      t->reported = got;
      t->req.on_progress(Progress{got, t->total.load()});
    }
  }
  for (auto& t : ended) Finish(t);
}

void EnsureHooked() {
  Registry& r = R();
  if (r.hooked) return;
  r.hooked = true;
  Application::Get().AddPhaseHook(FramePhase::FrameStart, PumpLocal);
  Application::AddResetHook([] {
    for (auto& t : R().active) {
      t->stop = true;
      // The worker uses a raw pointer to its Local, so it must be joined before the registry lets
      // go.
      if (t->worker.joinable()) t->worker.join();
    }
    R().active.clear();
  });
}

}  // namespace

bool IsFileUrl(const std::string& url) { return url.rfind("file://", 0) == 0; }

Task<Response> SendLocal(Request request) {
  EnsureHooked();
  if (request.cancel.IsCancellationRequested()) throw OperationCanceledError();
  auto t = std::make_shared<Local>();
  t->req = std::move(request);
  if (!PathOf(t->req.url, t->path)) throw RequestError("not a local file URL: " + t->req.url);
  Task<Response> done = t->done.task();
  Local* raw = t.get();
  t->worker = std::thread([raw] {
    raw->Run();
    // Must stay last: once it is set, the main thread may take the response.
    raw->finished = true;
  });
  R().active.push_back(std::move(t));
  co_return co_await done;
}

size_t ActiveLocal() { return R().active.size(); }

}  // namespace engine::http::detail
