// The publisher SDK's token text and the BI report caches are untrusted:
// the readers answer a value or an error, never throw or crash, and what
// they read writes back as valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "src/platform/zorv/zorv_bi_log.h"
#include "src/platform/zorv/zorv_json.h"
#include "src/platform/zorv/zorv_token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto token = ZorvToken::Parse(text, error);
  if (!token == error.empty()) std::abort();
  if (token) (void)token->toString();
  for (auto kind : {zorv_bi::Kind::Activation, zorv_bi::Kind::Load}) {
    auto records = zorv_bi::ReadCache(text, kind, error);
    std::string out = zorv_bi::WriteRecords(records);
    auto back = nlohmann::json::parse(out, nullptr, false);
    if (back.is_discarded() || back.size() != records.size()) std::abort();
  }
  (void)zorv_json::ParseDecimalInt(text);
  // Log lines take the SDK's texts as valid UTF-8 (a strict dump would throw).
  (void)nlohmann::json(zorv_json::ValidUtf8(text)).dump();
  return 0;
}
