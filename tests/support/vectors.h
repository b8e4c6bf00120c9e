// Test vectors written by the generator scripts beside the tests (Python's
// own codecs, the openssl command line): a JSON file read once per path.
#pragma once

#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace test_support {

/// The JSON file at `path` under the source tree, parsed once.
inline const nlohmann::json& Vectors(const std::string& path) {
  static std::map<std::string, nlohmann::json> cache;
  auto it = cache.find(path);
  if (it == cache.end()) {
    std::ifstream in(std::string(CLIENT_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(in.good()) << path;
    it = cache.emplace(path, nlohmann::json::parse(in)).first;
  }
  return it->second;
}

/// Bytes from their lower- or upper-case hex digits.
inline std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace test_support
