// Test stand-in for the script library's definition: hands the message to
// the delegate, as the script host does.
#include "src/script/call_ts.h"

#include <stdexcept>

void CallTS::CallHandleProtoReceive(int mainKey, int sonKey, engine::ByteArray bytes) {
  if (!HandleProtoReceive) throw std::runtime_error("HandleProtoReceive is not set");
  HandleProtoReceive(mainKey, sonKey, std::move(bytes));
}
