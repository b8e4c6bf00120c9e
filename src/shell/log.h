// The client's logging front over the engine log.
#pragma once

#include "engine/core/object.h"

class Log {
 public:
  static void LogInfo(const engine::Object& message);
  static void LogWarning(const engine::Object& message);
  static void LogError(const engine::Object& message);
};
