// Script bindings of Log.
#include "engine/js/bindings.h"
#include "src/shell/log.h"

ENGINE_JS_CLASS(Log, "Log") {
  // Log has only static methods, so an instance made here holds no state.
  c.Constructor<>();
  c.StaticMethod("LogInfo", &Log::LogInfo);
  c.StaticMethod("LogWarning", &Log::LogWarning);
  c.StaticMethod("LogError", &Log::LogError);
}
