// One curl multi handle for the process, driven by a frame-start phase hook
// on the main thread: each frame runs curl_multi_perform (non-blocking),
// collects finished transfers and then completes their task sources, so a
// resumed coroutine that starts another request never re-enters curl.
// A request's easy handle, header list and buffers live in one record owned
// by the active list until the transfer ends, is cancelled or the
// application is reset; its destructor releases everything.
#include "src/net/http_utils.h"

#include <curl/curl.h>

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/live_counters.h"
#include "engine/core/log.h"

namespace {

// How one transfer ended. Finish fills it and the awaiting routine reads it; `body` is set on
// failure too, so an HTTP error can be logged with the server's text.
struct Outcome {
  bool ok = false;
  std::string error;
  std::string body;
};

// curl keeps raw pointers to `body`, `errbuf` and the record itself, so the record must stay at
// one address and outlive the transfer. It must also be off the multi handle before it is
// destroyed.
struct Request {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;      // request body (kept alive for curl)
  std::string response;  // response body
  std::string status_line;
  char errbuf[CURL_ERROR_SIZE] = {};
  // Polled once per frame by PumpOnce, so a cancel takes effect at the next frame start.
  CancellationToken token;
  engine::TaskSource<Outcome> done;

  Request() : easy(curl_easy_init()) {}
  ~Request() {
    // The easy handle goes first because it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  void AddHeader(const std::string& h) { headers = curl_slist_append(headers, h.c_str()); }
};

// Shared by the functions below without a lock, so they must stay on the main thread. `active`
// holds the requests whose easy handle is attached to `multi`.
struct Pump {
  CURLM* multi = nullptr;
  std::vector<std::shared_ptr<Request>> active;
  bool hooked = false;
};

Pump& P() {
  // Allocated once and never deleted, so no destructor runs on it at process exit.
  static Pump* p = new Pump();
  return *p;
}

size_t OnBody(char* ptr, size_t size, size_t n, void* user) {
  static_cast<Request*>(user)->response.append(ptr, size * n);
  // Any other count would make curl abort the transfer with a write error.
  return size * n;
}

// curl calls this once per header line, for each response in a redirect chain.
size_t OnHeader(char* ptr, size_t size, size_t n, void* user) {
  auto* r = static_cast<Request*>(user);
  std::string line(ptr, size * n);
  if (line.rfind("HTTP/", 0) == 0) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    r->status_line = line;  // the last status line wins (after 100 or redirects)
  }
  return size * n;
}

// Turns curl's result into an Outcome and queues it in `out`; the task is not completed here,
// because PumpOnce is still reading curl's messages.
void Finish(const std::shared_ptr<Request>& r, CURLcode code,
            std::vector<std::pair<std::shared_ptr<Request>, Outcome>>& out) {
  Outcome o;
  long status = 0;
  curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &status);
  o.body = std::move(r->response);
  if (code != CURLE_OK) {
    // The buffer holds curl's detailed text when there is one; otherwise the generic text for the
    // code is used.
    o.error = r->errbuf[0] ? std::string(r->errbuf) : std::string(curl_easy_strerror(code));
  } else if (status >= 400) {
    // curl reports a 404 as a successful transfer, so the status is tested here. The error is then
    // the received line, such as "HTTP/1.1 404 Not Found", or "HTTP/1.1 404" if none was captured.
    o.error = !r->status_line.empty() ? r->status_line : "HTTP/1.1 " + std::to_string(status);
  } else {
    o.ok = true;
  }
  out.emplace_back(r, std::move(o));
}

void PumpOnce() {
  Pump& p = P();
  if (p.active.empty()) return;
  // Cancelled requests leave first.
  std::vector<std::shared_ptr<Request>> cancelled;
  // `i` advances only when nothing is erased, since an erase moves the next request into the same
  // slot.
  for (size_t i = 0; i < p.active.size();) {
    if (p.active[i]->token.IsCancellationRequested()) {
      curl_multi_remove_handle(p.multi, p.active[i]->easy);
      cancelled.push_back(std::move(p.active[i]));
      p.active.erase(p.active.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  int running = 0;
  if (!p.active.empty()) curl_multi_perform(p.multi, &running);
  std::vector<std::pair<std::shared_ptr<Request>, Outcome>> finished;
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(p.multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(p.active.begin(), p.active.end(),
                           [&](const std::shared_ptr<Request>& r) { return r->easy == m->easy_handle; });
    if (it == p.active.end()) continue;
    // This copy keeps the record alive once the list entry is erased.
    std::shared_ptr<Request> r = *it;
    p.active.erase(it);
    // Read before the handle is removed, because removal invalidates the message `m` points to.
    CURLcode code = m->data.result;
    curl_multi_remove_handle(p.multi, r->easy);
    Finish(r, code, finished);
  }
  // Completed last, since a resumed coroutine may call Perform and grow `active`, which would
  // upset the loops above. A request cancelled in the frame it would have finished reports the
  // cancellation.
  for (auto& r : cancelled) r->done.SetException(std::make_exception_ptr(OperationCanceledError()));
  for (auto& [r, o] : finished) r->done.SetResult(std::move(o));
}

// Runs its set-up on the first request only. A reset empties the list but keeps the multi handle
// and `hooked`, so later requests reuse them.
void EnsurePump() {
  Pump& p = P();
  if (p.hooked) return;
  p.hooked = true;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  p.multi = curl_multi_init();
  engine::Application::Get().AddPhaseHook(engine::FramePhase::FrameStart, PumpOnce);
  engine::Application::AddResetHook([] {
    Pump& q = P();
    // Detached before the clear, which may destroy the records and their easy handles.
    for (auto& r : q.active) curl_multi_remove_handle(q.multi, r->easy);
    q.active.clear();
  });
}

std::shared_ptr<Request> MakeRequest(const std::string& url, int timeout) {
  EnsurePump();
  auto r = std::make_shared<Request>();
  if (!r->easy) throw HttpRequestError("cannot create a web request");
  CURL* e = r->easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for time-outs, which is unsafe in a process with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errbuf);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, r.get());
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 32L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // The limit covers the whole transfer, in seconds; 0 means no limit to curl, and negative values
  // are mapped to it.
  curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(timeout > 0 ? timeout : 0));
  return r;
}

// Not a coroutine itself: it throws straight into the caller's co_await expression. The returned
// task completes in a later PumpOnce.
engine::Task<Outcome> Perform(std::shared_ptr<Request> r) {
  Pump& p = P();
  if (r->token.IsCancellationRequested()) throw OperationCanceledError();
  // Set here because the list's head exists only after the first AddHeader; headers added later
  // may be missed.
  if (r->headers) curl_easy_setopt(r->easy, CURLOPT_HTTPHEADER, r->headers);
  CURLMcode mc = curl_multi_add_handle(p.multi, r->easy);
  if (mc != CURLM_OK) throw HttpRequestError(curl_multi_strerror(mc));
  // Listed only after curl accepted the handle, so removing a listed request is valid.
  p.active.push_back(r);
  return r->done.task();
}

// With no flags curl guesses no scheme, so a text without one is refused. Only the POST forms call
// this; a GET with a bad URL fails in the transfer and reports "0|".
void CheckUrl(const std::string& url) {
  CURLU* u = curl_url();
  CURLUcode uc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
  curl_url_cleanup(u);
  if (uc != CURLUE_OK) throw HttpRequestError("Invalid URI: " + url);
}

// Transfer and HTTP failures become a result with `success` false; cancellation and set-up errors
// pass through as exceptions.
engine::Task<HttpResult> PostRequest(std::shared_ptr<Request> r) {
  Outcome o = co_await Perform(r);
  HttpResult res;
  if (!o.ok) {
    engine::LogError("Post请求错误：" + o.error);
    res.success = false;
    res.error = o.error;
  } else {
    res.success = true;
    res.result = std::move(o.body);
  }
  co_return res;
}

// The parameters are values because the coroutine outlives the call that started it.
engine::Task<void> GetRoutine(std::string url, HttpUtils::TextCallback callback, int timeout) {
  auto r = MakeRequest(url, timeout);
  curl_easy_setopt(r->easy, CURLOPT_HTTPGET, 1L);
  Outcome o = co_await Perform(r);
  r.reset();  // released before the call-back runs
  if (!o.ok) {
    engine::LogError("网络请求错误！" + o.error + ". " + o.body);
    if (callback) callback("0|" + o.error);
  } else if (callback) {
    callback("1|" + o.body);
  }
}

void SetPostBody(Request& r, std::string body) {
  r.body = std::move(body);
  curl_easy_setopt(r.easy, CURLOPT_POST, 1L);
  // The explicit size lets a body with zero bytes go out whole.
  curl_easy_setopt(r.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
  // curl does not copy this text, so `r.body` must not change until the transfer ends.
  curl_easy_setopt(r.easy, CURLOPT_POSTFIELDS, r.body.c_str());
  r.AddHeader("Expect:");  // no 100-continue round trip
}

}  // namespace

void HttpUtils::RequestGetText(const std::string& url, TextCallback callback, int timeout) {
  engine::Spawn(RequestGetText2(url, std::move(callback), timeout)());
}

HttpUtils::Routine HttpUtils::RequestGetText2(const std::string& url, TextCallback callback, int timeout) {
  // The lambda owns its copies, so the routine can be started later, and each call makes a new
  // request.
  return [url, callback = std::move(callback), timeout] { return GetRoutine(url, callback, timeout); };
}

// Both forms are coroutines so that a set-up error reaches the awaiting
// caller; the reference parameters are used only before the first wait.
engine::Task<HttpResult> HttpUtils::Post(const std::string& url, const std::string& data, int timeout,
                                         const std::string& header, CancellationToken cancellationToken) {
  CheckUrl(url);
  auto r = MakeRequest(url, timeout);
  r->token = std::move(cancellationToken);
  SetPostBody(*r, data);  // raw UTF-8 bytes; "" sends an empty body
  // An empty header sets none (and keeps curl from adding its form default).
  r->AddHeader(header.empty() ? std::string("Content-Type:") : "Content-Type: " + header);
  co_return co_await PostRequest(std::move(r));
}

engine::Task<HttpResult> HttpUtils::Post(const std::string& url, const std::optional<HttpFields>& fields,
                                         int timeout, const std::string& header,
                                         CancellationToken cancellationToken) {
  CheckUrl(url);
  auto r = MakeRequest(url, timeout);
  r->token = std::move(cancellationToken);
  // Absent fields and an empty list both send an empty body.
  SetPostBody(*r, EncodeForm(fields ? *fields : HttpFields{}));
  r->AddHeader("Content-Type: " +
               (header.empty() ? std::string("application/x-www-form-urlencoded") : header));
  co_return co_await PostRequest(std::move(r));
}

// Finished requests leave the list before their tasks complete, so a resumed caller no longer
// counts its own.
size_t HttpUtils::ActiveRequests() { return P().active.size(); }
ENGINE_LIVE_COUNTER("HTTP requests", [] { return HttpUtils::ActiveRequests(); })

std::string HttpUtils::EncodeForm(const HttpFields& fields) {
  static const char* kHex = "0123456789ABCDEF";
  auto enc = [](const std::string& s, std::string& out) {
    // Unsigned, so bytes from 0x80 up give a valid index in the shift below.
    for (unsigned char c : s) {
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*' ||
          c == '-' || c == '.' || c == '_') {
        out.push_back(static_cast<char>(c));
      } else if (c == ' ') {
        out.push_back('+');
      } else {
        out.push_back('%');
        // High half first: the UTF-8 bytes C3 A9 become "%C3%A9", and the pair ("a b", "1&2")
        // gives "a+b=1%262".
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
      }
    }
  };
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out.push_back('&');
    enc(fields[i].first, out);
    out.push_back('=');
    enc(fields[i].second, out);
  }
  return out;
}
