// The delegates through which native code calls the script. The script
// fills them; all are empty at load.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"

/// An exception out of a script tick or message delegate.
class ScriptCallbackException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Whether the script asked to be disposed, and the call that completes that
/// once the script has returned to native code.
struct ScriptHostHooks {
  bool (*dispose_pending)() = nullptr;
  void (*finish_pending_dispose)() = nullptr;
};

class CallTS {
 public:
  using LangFunc =
      engine::Delegate<std::string(const std::string& key, const std::vector<std::string>& args)>;
  using TickFunc = engine::Delegate<void(float)>;
  using ProtoFunc = engine::Delegate<void(int mainKey, int sonKey, engine::ByteArray buffer)>;

  static inline LangFunc GetUILang;
  static inline LangFunc GetLang;
  static inline TickFunc GlobalUpdate;
  static inline TickFunc GlobalFixedUpdate;
  static inline TickFunc GlobalLateUpdate;
  static inline ProtoFunc HandleProtoReceive;

  /// Hands a received game message to the script (main thread).
  static void CallHandleProtoReceive(int mainKey, int sonKey, engine::ByteArray bytes);

  /// Set by the script host, which sits above the shell. Clear() leaves them.
  static inline ScriptHostHooks host_hooks;

  static void Clear() {
    GetUILang = nullptr;
    GetLang = nullptr;
    GlobalUpdate = nullptr;
    GlobalFixedUpdate = nullptr;
    GlobalLateUpdate = nullptr;
    HandleProtoReceive = nullptr;
  }
};
