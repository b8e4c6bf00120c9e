// A POST made with libcurl directly, as a floor for requests the client
// makes through its own transport. Benchmarks using it link CURL::libcurl.
#pragma once

#include <curl/curl.h>

#include <string>

namespace bench {

/// Posts `body` as JSON to `url`, discarding the answer; false on a failed transfer.
inline bool PostJson(const std::string& url, const std::string& body) {
  CURL* c = curl_easy_init();
  if (!c) return false;
  curl_slist* h = curl_slist_append(nullptr, "Content-Type: application/json;charset=utf-8");
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
  curl_easy_setopt(
      c, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t n, void*) { return size * n; });
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 5L);
  bool ok = curl_easy_perform(c) == CURLE_OK;
  curl_slist_free_all(h);
  curl_easy_cleanup(c);
  return ok;
}

}  // namespace bench
