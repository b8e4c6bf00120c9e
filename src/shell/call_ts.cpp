#include "src/shell/call_ts.h"

#include <string>

void CallTS::CallHandleProtoReceive(int mainKey, int sonKey, engine::ByteArray bytes) {
  // A message before the script installed its handler is dropped.
  if (!HandleProtoReceive) return;
  try {
    HandleProtoReceive(mainKey, sonKey, std::move(bytes));
  } catch (const std::exception& e) {
    throw ScriptCallbackException("TS接收到 c_" + std::to_string(mainKey) + "_" + std::to_string(sonKey) +
                                  " 时出现异常：\n" + e.what());
  }
}
