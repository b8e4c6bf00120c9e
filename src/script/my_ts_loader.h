// The module loader of the script environment: serves the start-up cache
// of TSMain; holds no state.
#pragma once

#include "engine/js/env.h"

class MyTSLoader : public engine::js::ILoader {
 public:
  bool FileExists(const std::string& filepath) override;
  std::optional<std::string> ReadFile(const std::string& filepath, std::string& debugpath) override;
};
