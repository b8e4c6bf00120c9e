// Script bindings of CallTS: the script installs its delegates here.
#include "engine/js/bindings.h"
#include "src/shell/call_ts.h"

ENGINE_JS_CLASS(CallTS, "CallTS") {
  c.StaticProperty("GetUILang", &CallTS::GetUILang);
  c.StaticProperty("GetLang", &CallTS::GetLang);
  c.StaticProperty("GlobalUpdate", &CallTS::GlobalUpdate);
  c.StaticProperty("GlobalFixedUpdate", &CallTS::GlobalFixedUpdate);
  c.StaticProperty("GlobalLateUpdate", &CallTS::GlobalLateUpdate);
  c.StaticProperty("HandleProtoReceive", &CallTS::HandleProtoReceive);
  c.StaticMethod("CallHandleProtoReceive", &CallTS::CallHandleProtoReceive);
}
