// Requests for local content by file URL (Request::local_file): the file is
// read on a thread of its own, into memory or through the same ".part" and
// rename as a download, so a large copy holds no frame. Results, progress
// and cancellation are handled once per frame on the main thread.
#pragma once

#include <cstddef>
#include <string>

#include "engine/net/http/http.h"

namespace engine::http::detail {

/// True for a "file:" URL.
bool IsFileUrl(const std::string& url);
/// Sends a local-file request (the URL is a file URL).
Task<Response> SendLocal(Request request);
/// Local requests in flight.
size_t ActiveLocal();

}  // namespace engine::http::detail
