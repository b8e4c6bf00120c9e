// A bare V8 embedding with the script debugger, driven by devtools_client.js.
// Prints "PORT <n>", waits for a debugger, runs a script that stops at a
// `debugger` statement, then keeps polling once per frame until the client
// leaves. Exits 0 on a clean run, 1 when the client never finishes.
#include <libplatform/libplatform.h>
#include <v8.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "engine/js/inspector/inspector.h"

namespace {

bool Run(v8::Isolate* isolate, v8::Local<v8::Context> context, const char* source) {
  v8::TryCatch tc(isolate);
  v8::Local<v8::String> text = v8::String::NewFromUtf8(isolate, source).ToLocalChecked();
  v8::Local<v8::Script> script;
  if (!v8::Script::Compile(context, text).ToLocal(&script)) return false;
  return !script->Run(context).IsEmpty();
}

}  // namespace

int main() {
  std::unique_ptr<v8::Platform> platform = v8::platform::NewDefaultPlatform();
  v8::V8::InitializePlatform(platform.get());
  v8::V8::Initialize();
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
  v8::Isolate::CreateParams params;
  params.array_buffer_allocator = allocator.get();
  v8::Isolate* isolate = v8::Isolate::New(params);
  int rc = 1;
  {
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "embedderGlobal"),
              v8::String::NewFromUtf8Literal(isolate, "来自宿主"))
        .Check();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "embedderNumber"),
              v8::Integer::New(isolate, 1234))
        .Check();

    engine::js::InspectorServer server(platform.get(), isolate, context, 0, "脚本 inspector host");
    if (!server.Listening()) return 1;
    std::printf("PORT %d\n", server.Port());
    std::fflush(stdout);

    server.WaitForSession();
    std::printf("RESUMED\n");
    std::fflush(stdout);
    // The client has the debugger enabled: this stops here until it resumes.
    if (!Run(isolate, context, "debugger; globalThis.afterWait = 'ran';")) std::printf("SCRIPT FAILED\n");

    // The frame loop: one Poll per frame until the client leaves.
    for (int frame = 0; frame < 60 * 60; ++frame) {
      server.Poll();
      while (v8::platform::PumpMessageLoop(platform.get(), isolate)) {
      }
      if (!server.HasSession()) {
        rc = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    // One more pass lets the server drop the departed session before it goes.
    server.Poll();
    std::printf(rc == 0 ? "DONE\n" : "TIMEOUT\n");
    std::fflush(stdout);
  }
  isolate->Dispose();
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  return rc;
}
