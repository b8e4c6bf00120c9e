// Script bindings of the script host: TSMain and BufferUtil.
#include "engine/js/bindings.h"
#include "src/script/buffer_util.h"
#include "src/script/ts_main.h"

namespace js = engine::js;

ENGINE_JS_CLASS(TSMain, "TSMain") {
  c.Constructor([] { return TSMain::InstShared(); });
  c.StaticProperty("JS_Files", &TSMain::JS_Files);
  c.StaticProperty("Inst", [] { return TSMain::InstShared(); });
  c.Method("Init", &TSMain::Init);
  c.StaticMethod("GetMainJSPath", &TSMain::GetMainJSPath);
  c.Method("JSExists", &TSMain::JSExists);
  c.Method("GetJS", &TSMain::GetJS);
  c.Method("StartTick", &TSMain::StartTick);
  c.Method("StopTick", &TSMain::StopTick);
  c.Method("Update", &TSMain::Update);
  c.Method("FixedUpdate", &TSMain::FixedUpdate);
  c.Method("LateUpdate", &TSMain::LateUpdate);
  c.Method("Dispose", &TSMain::Dispose);
}

ENGINE_JS_CLASS(BufferUtil, "BufferUtil") {
  c.StaticMethod("ToBytes", &BufferUtil::ToBytes);
  c.StaticMethod("ToBuffer", &BufferUtil::ToBuffer);
  // Byte arrays and script buffers are the same on the script side; the
  // second overload is the buffer form.
  c.StaticMethod("Copy", &BufferUtil::Copy);
  c.StaticMethod("Copy", [](const engine::ByteArray& buffer, int offset, int length) {
    return BufferUtil::Copy(buffer, offset, length);
  });
  c.StaticMethod("Create", &BufferUtil::Create);
  c.StaticMethod("Connect", &BufferUtil::Connect);
}
