#include "src/script/call_ts.h"

#include <stdexcept>

#include "src/script/ts_main.h"

void CallTS::CallHandleProtoReceive(int mainKey, int sonKey, engine::ByteArray bytes) {
  // A message before the script installed its handler is dropped.
  if (!HandleProtoReceive) return;
  // Nor does one reach a script that asked to be disposed.
  TSMain* host = TSMain::HasInst() ? TSMain::Inst() : nullptr;
  if (host && host->disposePending()) return;
  try {
    HandleProtoReceive(mainKey, sonKey, std::move(bytes));
  } catch (const std::exception& e) {
    std::string text =
        "TS接收到 c_" + std::to_string(mainKey) + "_" + std::to_string(sonKey) + " 时出现异常：\n" + e.what();
    if (host) host->FinishPendingDispose();
    throw ScriptCallbackException(text);
  }
  if (host) host->FinishPendingDispose();
}
