// A module loader over an in-memory map (bridge tests).
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "engine/js/env.h"

class MemLoader : public engine::js::ILoader {
 public:
  std::map<std::string, std::string> files;
  std::string throw_for;  // a location whose read throws
  bool FileExists(const std::string& p) override { return files.count(p) != 0; }
  std::optional<std::string> ReadFile(const std::string& p, std::string& debugpath) override {
    debugpath = p;
    if (p == throw_for) throw std::runtime_error("loader refused " + p);
    auto it = files.find(p);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
};
