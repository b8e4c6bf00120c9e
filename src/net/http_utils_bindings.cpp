// Script bindings of HttpUtils and HttpResult.
//
// Post overloads are declared form-fields first, so `Post(url)` and
// `Post(url, null)` take the form form with no fields. Form fields cross as
// an array of [key, value] pairs, in order. The cancellation token is not
// offered to the script.
#include "engine/js/bindings.h"
#include "src/net/http_utils.h"

namespace js = engine::js;

namespace {

using TextDelegate = engine::Delegate<void(const std::string&)>;

HttpFields ToFields(const std::vector<std::vector<std::string>>& pairs) {
  HttpFields out;
  for (const auto& p : pairs)
    out.emplace_back(p.size() > 0 ? p[0] : std::string(), p.size() > 1 ? p[1] : std::string());
  return out;
}

// Coroutines take their parameters by value: the script's arguments are gone
// once the call returns.
engine::Task<std::shared_ptr<HttpResult>> PostForm(std::string url,
                                                   std::vector<std::vector<std::string>> fields, int timeout,
                                                   std::string header) {
  HttpResult r = co_await HttpUtils::Post(url, std::optional<HttpFields>(ToFields(fields)), timeout, header);
  co_return std::make_shared<HttpResult>(std::move(r));
}

engine::Task<std::shared_ptr<HttpResult>> PostText(std::string url, std::string data, int timeout,
                                                   std::string header) {
  HttpResult r = co_await HttpUtils::Post(url, data, timeout, header);
  co_return std::make_shared<HttpResult>(std::move(r));
}

}  // namespace

ENGINE_JS_CLASS(HttpResult, "HttpResult") {
  c.Constructor<>();
  c.Property("success", &HttpResult::success);
  c.Property("error", &HttpResult::error);
  c.Property("result", &HttpResult::result);
}

ENGINE_JS_CLASS(HttpUtils, "HttpUtils") {
  c.Constructor<>();
  c.StaticMethod(
      "RequestGetText",
      [](const std::string& url, TextDelegate callback, int timeout) {
        HttpUtils::TextCallback cb;
        if (callback) cb = [callback](const std::string& s) { callback(s); };
        HttpUtils::RequestGetText(url, std::move(cb), timeout);
      },
      js::Defaults(10));
  c.StaticMethod(
      "Post", &PostForm,
      js::Defaults(std::vector<std::vector<std::string>>{}, 10, std::string(HttpUtils::kDefaultHeader)));
  c.StaticMethod("Post", &PostText, js::Defaults(std::string(), 10, std::string(HttpUtils::kDefaultHeader)));
}
