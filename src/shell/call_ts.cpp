#include "src/shell/call_ts.h"

#include <string>

void CallTS::CallHandleProtoReceive(int mainKey, int sonKey, engine::ByteArray bytes) {
  // A message before the script installed its handler is dropped.
  if (!HandleProtoReceive) return;
  // Nor does one reach a script that asked to be disposed.
  const ScriptHostHooks host = host_hooks;
  if (host.dispose_pending && host.dispose_pending()) return;
  try {
    HandleProtoReceive(mainKey, sonKey, std::move(bytes));
  } catch (const std::exception& e) {
    std::string text =
        "TS接收到 c_" + std::to_string(mainKey) + "_" + std::to_string(sonKey) + " 时出现异常：\n" + e.what();
    if (host.finish_pending_dispose) host.finish_pending_dispose();
    throw ScriptCallbackException(text);
  }
  if (host.finish_pending_dispose) host.finish_pending_dispose();
}
