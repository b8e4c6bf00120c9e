// The facade over engine/net/http: the texts, prefixes and result shape of
// the game's two requests. Everything runs on the main thread.
#include "src/net/http_utils.h"

#include <curl/curl.h>

#include "engine/core/log.h"
#include "src/shell/game_settings.h"

namespace {

namespace http = engine::http;

int64_t MaxBody() {
  int64_t v = BuildConfig::GetInt(HttpUtils::kMaxBodySetting, HttpUtils::kDefaultMaxBody);
  return v > 0 ? v : HttpUtils::kDefaultMaxBody;
}

http::Request MakeRequest(const std::string& url, int timeout) {
  http::Request r;
  r.url = url;
  r.timeout = timeout > 0 ? timeout : 0;
  r.max_body = MaxBody();
  return r;
}

void CheckUrl(const std::string& url) {
  CURLU* u = curl_url();
  CURLUcode uc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
  curl_url_cleanup(u);
  if (uc != CURLUE_OK) throw HttpRequestError("Invalid URI: " + url);
}

engine::Task<HttpResult> PostRequest(http::Request r) {
  http::Response o = co_await http::Send(std::move(r));
  HttpResult res;
  if (!o.ok()) {
    engine::LogError("Post请求错误：" + o.error);
    res.success = false;
    res.error = o.error;
  } else {
    res.success = true;
    res.result = std::move(o.body);
  }
  co_return res;
}

engine::Task<void> GetRoutine(std::string url, HttpUtils::TextCallback callback, int timeout) {
  http::Response o = co_await http::Send(MakeRequest(url, timeout));
  if (!o.ok()) {
    engine::LogError("网络请求错误！" + o.error + ". " + o.body);
    if (callback) callback("0|" + o.error);
  } else if (callback) {
    callback("1|" + o.body);
  }
}

http::Request MakePost(const std::string& url, int timeout, std::string body, CancellationToken token) {
  http::Request r = MakeRequest(url, timeout);
  r.method = http::Method::Post;
  r.body = std::move(body);
  r.cancel = std::move(token);
  return r;
}

}  // namespace

void HttpUtils::RequestGetText(const std::string& url, TextCallback callback, int timeout) {
  engine::Spawn(RequestGetText2(url, std::move(callback), timeout)());
}

HttpUtils::Routine HttpUtils::RequestGetText2(const std::string& url, TextCallback callback, int timeout) {
  return [url, callback = std::move(callback), timeout] { return GetRoutine(url, callback, timeout); };
}

// Both forms are coroutines so that a set-up error reaches the awaiting
// caller; the reference parameters are used only before the first wait.
engine::Task<HttpResult> HttpUtils::Post(const std::string& url, const std::string& data, int timeout,
                                         const std::string& header, CancellationToken cancellationToken) {
  CheckUrl(url);
  // Raw UTF-8 bytes; "" sends an empty body.
  http::Request r = MakePost(url, timeout, data, std::move(cancellationToken));
  // An empty header sets none (and keeps curl from adding its form default).
  r.headers.push_back(header.empty() ? std::string("Content-Type:") : "Content-Type: " + header);
  co_return co_await PostRequest(std::move(r));
}

engine::Task<HttpResult> HttpUtils::Post(const std::string& url, const std::optional<HttpFields>& fields,
                                         int timeout, const std::string& header,
                                         CancellationToken cancellationToken) {
  CheckUrl(url);
  http::Request r =
      MakePost(url, timeout, EncodeForm(fields ? *fields : HttpFields{}), std::move(cancellationToken));
  r.headers.push_back("Content-Type: " +
                      (header.empty() ? std::string("application/x-www-form-urlencoded") : header));
  co_return co_await PostRequest(std::move(r));
}

size_t HttpUtils::ActiveRequests() { return http::ActiveRequests(); }

std::string HttpUtils::EncodeForm(const HttpFields& fields) {
  static const char* kHex = "0123456789ABCDEF";
  auto enc = [](const std::string& s, std::string& out) {
    for (unsigned char c : s) {
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*' ||
          c == '-' || c == '.' || c == '_') {
        out.push_back(static_cast<char>(c));
      } else if (c == ' ') {
        out.push_back('+');
      } else {
        out.push_back('%');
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
