/*
 * Runs script in a V8 isolate of its own for each environment, from process start-up to disposal.
 * Native code enters through CallFunction, Eval, ExecuteModule, Tick or the settling of a
 * PendingPromise, and each opens an EntryScope; when the outermost scope closes, microtasks run
 * and rejections still without a handler are logged. Script failures leave as ScriptError, which
 * MakeError builds from the active TryCatch, while native call-backs turn their own failures into
 * script errors. Stopping sets a flag that is not cleared again and terminates running script, so
 * later entries are refused. Dispose drops the handles held for native code before the isolate
 * goes, and ShutdownV8 has to come after that.
 */
#include "engine/js/env.h"

#include <libplatform/libplatform.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/gc.h"
#include "engine/js/buffers.h"
#include "engine/js/inspector/inspector.h"
#include "engine/js/types.h"
#include "engine/js/types_private.h"

namespace engine::js {

/* PROCESS SET-UP */

namespace {
// Never destroyed: environments held by singletons are disposed during
// static destruction, which must still find the platform alive.
std::unique_ptr<v8::Platform>& PlatformSlot() {
  static auto* p = new std::unique_ptr<v8::Platform>();
  return *p;
}
}  // namespace

// The constructor of every environment calls this, and call_once lets the first one do the work.
// The platform has to be installed before V8::Initialize. The flag stays set after ShutdownV8, so
// V8 is started at most once in a process.
void InitializeV8() {
  static std::once_flag once;
  std::call_once(once, [] {
    PlatformSlot() = v8::platform::NewDefaultPlatform();
    v8::V8::InitializePlatform(PlatformSlot().get());
    v8::V8::Initialize();
  });
}

v8::Platform* Platform() { return PlatformSlot().get(); }

namespace {
// Live environments, for StopAll from another thread.
std::mutex& EnvsMu() {
  // Leaked like the platform, because Dispose locks it even when it runs during static
  // destruction.
  static auto* mu = new std::mutex();
  return *mu;
}
// Guarded by EnvsMu. While an environment is in the set its isolate exists: the constructor
// inserts it after creating the isolate, and Dispose erases it before disposing the isolate. Stop
// and StopAll rely on that when they terminate from another thread.
std::unordered_set<JsEnv*>& Envs() {
  static auto* envs = new std::unordered_set<JsEnv*>();
  return *envs;
}
std::atomic<size_t> g_heap_limit{0};
// Set by StopAll: environments created afterwards start stopped (a signal
// that came before the script host started).
std::optional<std::string> g_stop_all_reason;
// Shared by the whole process and not reset here: one environment reaching its limit sets it for
// good.
std::atomic<bool> g_heap_exhausted{false};

// V8 found no memory even past the near-limit headroom: say so in the log's
// form and leave with a status, rather than V8's abort. Nothing of the
// engine may run here (the log's call-backs could enter the script).
void OnOutOfMemory(const char* location, bool is_heap_oom) {
  std::fprintf(stderr, "[error] script out of memory (%s%s%s)\n", is_heap_oom ? "heap" : "process",
               location ? ": " : "", location ? location : "");
  // _Exit runs no destructors or exit handlers, so buffered output has to be flushed by hand
  // first.
  std::fflush(nullptr);
  std::_Exit(3);
}
}  // namespace

// An empty slot means V8 was not started or is already shut down, so a second call does nothing.
// The platform object is freed last, since V8 uses it until DisposePlatform returns. Environments
// must be disposed before this.
void ShutdownV8() {
  if (!PlatformSlot()) return;
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  PlatformSlot().reset();
}

/* ERRORS */

namespace {
// Joins the two without repeating the message. Message "Error: x" with stack "Error: x\n at f"
// gives the stack alone; with stack "    at a.js:3" it gives the message, a line break and the
// stack.
std::string FullText(const std::string& message, const std::string& stack) {
  if (stack.empty()) return message;
  if (stack.find(message) != std::string::npos) return stack;
  return message + "\n" + stack;
}
}  // namespace

// The base class is initialised before the members, so FullText reads both strings before they are
// moved from.
ScriptError::ScriptError(std::string message, std::string stack)
    : std::runtime_error(FullText(message, stack)), message_(std::move(message)), stack_(std::move(stack)) {}

namespace {
// A compile or link error has no frame of its own at the place it names:
// V8's location (file:line:column, the source line and a caret) goes into
// its stack, so every reader of the error (the start-up log, an importer's
// rejection) sees where it is.
void AddSourceLocation(v8::Isolate* iso, v8::Local<v8::Context> ctx, const v8::TryCatch& tc) {
  v8::Local<v8::Message> m = tc.Message();
  v8::Local<v8::Value> ex = tc.Exception();
  // A thrown primitive such as a string has no stack property to extend, so it is left as it is.
  if (m.IsEmpty() || ex.IsEmpty() || !ex->IsObject()) return;
  // Reading or writing the stack property can run script that throws; this inner catch keeps such
  // an error from mixing with the one being described.
  v8::TryCatch inner(iso);
  std::string res = ToUtf8(iso, m->GetScriptResourceName());
  int line = m->GetLineNumber(ctx).FromMaybe(0);
  if (res.empty() || res == "undefined" || line <= 0) return;
  std::string where = res + ":" + std::to_string(line);
  auto obj = ex.As<v8::Object>();
  v8::Local<v8::Value> st;
  std::string stack =
      obj->Get(ctx, Str(iso, "stack")).ToLocal(&st) && st->IsString() ? ToUtf8(iso, st) : ToUtf8(iso, ex);
  // An error can pass through here more than once, for example in LoadModule and again in
  // ExecuteModule after a failed import. If the stack already names this file and line, nothing is
  // added.
  if (stack.find(where) != std::string::npos) return;
  int col = std::max(0, m->GetStartColumn(ctx).FromMaybe(0));
  // V8 counts columns from 0 and the text counts from 1, so column 0 prints as ":1".
  std::string text = "    at " + where + ":" + std::to_string(col + 1);
  v8::Local<v8::String> source;
  if (m->GetSourceLine(ctx).ToLocal(&source)) {
    // A window around the column: a minified line can be megabytes long.
    constexpr int kHalf = 80;
    int len = source->Length();
    // Keeps the caret inside the line, which also bounds the index used in the padding loop below.
    col = std::min(col, len);
    // For a line of 500 units and column 200 this shows units 120 to 280, with "..." on both
    // sides. For column 10 it shows 0 to 90, with "..." only at the end.
    int from = std::max(0, col - kHalf), to = std::min(len, col + kHalf);
    // The extra unit keeps the buffer non-empty when the source line is empty.
    std::vector<uint16_t> units(static_cast<size_t>(to - from) + 1);
    source->Write(iso, units.data(), from, to - from, v8::String::NO_NULL_TERMINATION);
    v8::Local<v8::String> part;
    std::string shown;
    if (v8::String::NewFromTwoByte(iso, units.data(), v8::NewStringType::kNormal, to - from).ToLocal(&part))
      shown = ToUtf8(iso, part);
    // Three spaces stand under the leading "..." so that the caret still lines up.
    std::string pad = from > 0 ? "   " : "";
    // Tabs are repeated as tabs, so the caret lands under its column whatever the tab width of the
    // viewer.
    for (int i = from; i < col; ++i) pad += units[static_cast<size_t>(i - from)] == '\t' ? '\t' : ' ';
    text += "\n" + std::string(from > 0 ? "..." : "") + shown + (to < len ? "..." : "") + "\n" + pad + "^";
  }
  // The location goes between the first line, which holds the message, and the frames.
  // "SyntaxError: bad\n    at f" becomes the message, then "    at m.js:3:5" with its source
  // excerpt, then "    at f". A stack of one line gets the location appended.
  size_t nl = stack.find('\n');
  stack =
      nl == std::string::npos ? stack + "\n" + text : stack.substr(0, nl) + "\n" + text + stack.substr(nl);
  (void)obj->Set(ctx, Str(iso, "stack"), Str(iso, stack)).IsJust();
}
}  // namespace

/* SCRIPT VALUES HELD NATIVELY */

ScriptValueRef::ScriptValueRef(JsEnv* env, v8::Local<v8::Value> v) : env_(env) {
  // The hash must agree with Equals: strictly equal objects share an identity hash, and strictly
  // equal primitives give the same text. It is computed once here, so it does not need the
  // environment after Release.
  value_.Reset(env->isolate(), v);
  if (v->IsObject())
    hash_ = static_cast<size_t>(v.As<v8::Object>()->GetIdentityHash());
  else
    hash_ = std::hash<std::string>{}(ToUtf8(env->isolate(), v));
  // The environment keeps a plain pointer to this object so that Dispose can release it; the
  // destructor has to take it out again.
  env->TrackRef(this);
}

ScriptValueRef::~ScriptValueRef() {
  // A null env_ means Release already ran; the handle is then empty and the environment may no
  // longer exist.
  if (env_) {
    env_->UntrackRef(this);
    value_.Reset();
  }
}

// Called by Dispose while the isolate is still alive. It does not untrack itself, because Dispose
// clears the whole set afterwards. From here on a null env_ marks the value as dead.
void ScriptValueRef::Release() {
  value_.Reset();
  env_ = nullptr;
}

// Must not be called after Release, since it reads env_ unchecked. The caller needs an open
// HandleScope for the returned handle.
v8::Local<v8::Value> ScriptValueRef::Get() const { return value_.Get(env_->isolate()); }

void WarnDeadCallback(ScriptValueRef& fn) {
  if (fn.FirstDeadCall())
    engine::LogWarning("a script call-back outlived its script environment; it is dropped and does nothing");
}

bool ScriptValueRef::Equals(const engine::RefObject& other) const {
  // Tested before env_, so a released value still equals itself, while two different released
  // values are unequal. Values of different environments are unequal too, as their handles belong
  // to different isolates.
  if (this == &other) return true;
  auto* o = dynamic_cast<const ScriptValueRef*>(&other);
  if (!o || !env_ || o->env_ != env_) return false;
  v8::Isolate::Scope is(env_->isolate());
  v8::HandleScope hs(env_->isolate());
  return Get()->StrictEquals(o->Get());
}

std::string ScriptValueRef::ToString() const {
  if (!env_) return "";
  v8::Isolate::Scope is(env_->isolate());
  v8::HandleScope hs(env_->isolate());
  v8::Context::Scope cs(env_->context());
  return ToUtf8(env_->isolate(), Get());
}

/* ENTRY SCOPES */

EntryScope::EntryScope(JsEnv* env) : env_(env) { ++env_->depth_; }
// Nested entries only count down. When script calls native code that calls script again, the depth
// goes 1, 2, 1 without effect, and the drop to 0 triggers the microtasks and the rejection report.
EntryScope::~EntryScope() {
  if (--env_->depth_ == 0) env_->LeaveOutermost();
}

void JsEnv::LeaveOutermost() {
  // The environment may have been disposed during the entry that is now closing.
  if (!isolate_) return;
  if (stopped_) {
    NoteStop();
    return;
  }
  // Held at 1 while microtasks run, so that an EntryScope opened by one of them cannot bring the
  // depth to 0 and start this method again inside itself.
  ++depth_;
  isolate_->PerformMicrotaskCheckpoint();
  --depth_;
  ReportRejections();
}

void JsEnv::ReportRejections() {
  if (rejections_.empty()) return;
  // The list is taken out before logging because log call-backs may enter script and add
  // rejections. Those go into the emptied member and cannot disturb this loop.
  std::vector<Rejection> list = std::move(rejections_);
  rejections_.clear();
  for (auto& r : list) {
    engine::LogError("Unhandled promise rejection: " + r.text);
    r.promise.Reset();
  }
}

// Only records the rejection; the report waits until the outermost entry closes. For "const p =
// Promise.reject(e); p.catch(f)" the first event adds an entry and the second removes it, so
// nothing is logged.
void JsEnv::OnPromiseReject(v8::PromiseRejectMessage msg) {
  v8::Local<v8::Promise> p = msg.GetPromise();
  v8::Isolate* iso = p->GetIsolate();
  JsEnv* env = From(iso);
  if (!env) return;
  if (msg.GetEvent() == v8::kPromiseRejectWithNoHandler) {
    std::string text;
    v8::Local<v8::Value> v = msg.GetValue();
    if (!v.IsEmpty()) {
      v8::Local<v8::Value> stack;
      if (v->IsObject() &&
          v.As<v8::Object>()->Get(iso->GetCurrentContext(), Str(iso, "stack")).ToLocal(&stack) &&
          stack->IsString())
        text = ToUtf8(iso, stack);
      else
        text = ToUtf8(iso, v);
    }
    // The text is fixed now, preferring the stack over the value's own text, so reporting later
    // needs no further look at the rejected value.
    env->rejections_.push_back({v8::Global<v8::Promise>(iso, p), text});
  } else if (msg.GetEvent() == v8::kPromiseHandlerAddedAfterReject) {
    auto& r = env->rejections_;
    for (auto it = r.begin(); it != r.end(); ++it) {
      // If the rejection was already reported in an earlier entry, no element matches and the late
      // handler changes nothing.
      if (it->promise.Get(iso) == p) {
        it->promise.Reset();
        r.erase(it);
        break;
      }
    }
  }
}

/* DEBUGGER */

struct JsEnv::Debugger {
  std::unique_ptr<InspectorServer> server;
};

bool JsEnv::HasDebugger() const { return debugger_ && debugger_->server && debugger_->server->Listening(); }

/* CREATION */

JsEnv::JsEnv(std::shared_ptr<ILoader> loader, int debugPort) : loader_(std::move(loader)) {
  InitializeV8();
  allocator_ = NewVectorAllocator();
  v8::Isolate::CreateParams params;
  // V8 gets a raw pointer, so allocator_ has to outlive the isolate. Buffers that script creates
  // come from this allocator, which lets BytesOf return their owning array without a copy.
  params.array_buffer_allocator = allocator_.get();
  // Zero means no limit was set and leaves V8's defaults in place.
  if (size_t limit = g_heap_limit.load()) params.constraints.ConfigureDefaultsFromHeapSize(0, limit);
  params.oom_error_callback = OnOutOfMemory;
  isolate_ = v8::Isolate::New(params);
  // From reads this slot, so it has to be filled before any call-back can look up its environment.
  isolate_->SetData(0, this);
  isolate_->AddNearHeapLimitCallback(NearHeapLimit, this);
  {
    // Inserting and checking the stop reason under one lock leaves no gap: a concurrent StopAll
    // either finds this environment in the set or has already stored its reason for the check
    // below.
    std::lock_guard<std::mutex> lock(EnvsMu());
    Envs().insert(this);
    if (g_stop_all_reason) {
      MarkStopped(*g_stop_all_reason, false);
      isolate_->TerminateExecution();
    }
  }
  // With the explicit policy V8 does not run microtasks by itself when a call returns. They run at
  // the checkpoints in LeaveOutermost and ExecuteModule, which keeps promise continuations at the
  // end of an entry.
  isolate_->SetMicrotasksPolicy(v8::MicrotasksPolicy::kExplicit);
  isolate_->SetPromiseRejectCallback(OnPromiseReject);
  isolate_->SetHostImportModuleDynamicallyCallback(DynamicImport);
  types_ = std::make_unique<EnvTypes>();
  RegisterDelegate<void()>();
  RegisterDelegate<void(const engine::Object&, const engine::ObjectArray&)>();
  // A full collection asked of the engine (the script's ManualGC) reaches this heap.
  gc_hook_ = engine::GarbageCollector::AddCollector([this] { RequestGC(); });

  v8::Isolate::Scope is(isolate_);
  v8::HandleScope hs(isolate_);
  v8::Local<v8::Context> ctx = v8::Context::New(isolate_);
  context_.Reset(isolate_, ctx);
  v8::Context::Scope cs(ctx);
  // Needs both types_ and context_, which are set above: it creates its objects in the context and
  // stores the CS object in types_.
  InstallGlobals();
  // A negative port means no debugger; every other value, 0 included, creates a server.
  if (debugPort >= 0) {
    debugger_ = std::make_unique<Debugger>();
    debugger_->server = std::make_unique<InspectorServer>(Platform(), isolate_, ctx, debugPort, "client");
  }
}

JsEnv::~JsEnv() { Dispose(); }

// Null for a null isolate, and also once Dispose has cleared the slot.
JsEnv* JsEnv::From(v8::Isolate* isolate) {
  return isolate ? static_cast<JsEnv*>(isolate->GetData(0)) : nullptr;
}

namespace {

JsEnv* EnvOf(const v8::FunctionCallbackInfo<v8::Value>& info) { return JsEnv::From(info.GetIsolate()); }

void JsLog(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* iso = info.GetIsolate();
  // A level that is absent or not an integer becomes 3, and so does one outside 0 to 4 further
  // down: 7 is logged as 3. The cast to LogType therefore only sees values from 0 to 4.
  int level = info[0]->IsInt32() ? info[0].As<v8::Int32>()->Value() : 3;
  std::string text = ToUtf8(iso, info[1]);
  std::string stack = info.Length() > 2 && info[2]->IsString() ? ToUtf8(iso, info[2]) : std::string();
  if (level < 0 || level > 4) level = 3;
  engine::LogMessage(static_cast<engine::LogType>(level), text, stack);
}

void JsReadModule(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* iso = info.GetIsolate();
  JsEnv* env = EnvOf(info);
  std::string path = ToUtf8(iso, info[0]);
  // A C++ exception must not unwind through V8's frames, so a loader failure is rethrown as a
  // script error.
  try {
    std::string debugpath = path;
    auto text = env->loader()->ReadFile(path, debugpath);
    if (!text) {
      ThrowScriptError(iso, "module not found: " + path);
      return;
    }
    info.GetReturnValue().Set(Str(iso, *text));
  } catch (const std::exception& e) {
    ThrowScriptError(iso, e.what());
  }
}

void JsExists(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* iso = info.GetIsolate();
  bool ok = false;
  // A loader that throws counts as the file not existing; the script sees false, not an error.
  try {
    ok = EnvOf(info)->loader()->FileExists(ToUtf8(iso, info[0]));
  } catch (const std::exception&) {
  }
  info.GetReturnValue().Set(ok);
}

// compile(code, filename): the CommonJS wrapper function of a module text.
void JsCompile(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* iso = info.GetIsolate();
  v8::Local<v8::Context> ctx = iso->GetCurrentContext();
  if (!info[0]->IsString()) return ThrowScriptError(iso, "compile: code must be a string");
  v8::ScriptOrigin origin(iso, info[1]);
  v8::ScriptCompiler::Source src(info[0].As<v8::String>(), origin);
  // The caller has to pass its arguments in this order, since the compiled function receives them
  // by position.
  v8::Local<v8::String> params[] = {Str(iso, "exports"), Str(iso, "require"), Str(iso, "module"),
                                    Str(iso, "__filename"), Str(iso, "__dirname")};
  v8::Local<v8::Function> fn;
  v8::TryCatch tc(iso);
  if (v8::ScriptCompiler::CompileFunction(ctx, &src, 5, params).ToLocal(&fn)) {
    info.GetReturnValue().Set(fn);
  } else if (tc.HasCaught() && !tc.HasTerminated()) {
    // The location has to be added before the rethrow, which hands the same error object on to the
    // script. A termination is left out, as it carries no error to extend.
    AddSourceLocation(iso, ctx, tc);
    tc.ReThrow();
  }
}

void JsSetTick(const v8::FunctionCallbackInfo<v8::Value>& info) { EnvOf(info)->SetTickFunction(info[0]); }

// now(): the engine's unscaled time in milliseconds. The base modules'
// timers run on it, so a manual clock drives them as it drives the frames.
void JsNow(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(engine::Time::realtimeSinceStartup * 1000.0);
}

// Looks the type up when script reads CS.Name. Returning without setting a value tells V8 the
// property was not intercepted, so an unknown name falls through to ordinary lookup and normally
// reads as undefined.
void CsGetter(v8::Local<v8::Name> property, const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!property->IsString()) return;
  v8::Isolate* iso = info.GetIsolate();
  JsEnv* env = JsEnv::From(iso);
  if (!env) return;
  const TypeInfo* t = Registry::ByName(ToUtf8(iso, property));
  if (!t) return;
  CallCtx c = CallCtx::Current(iso);
  EnvType* et = env->types().Get(c, t);
  if (et && !et->ctor.IsEmpty()) info.GetReturnValue().Set(et->ctor.Get(iso));
}

}  // namespace

// Anything other than a function clears the tick, so script can pass undefined to switch it off.
void JsEnv::SetTickFunction(v8::Local<v8::Value> fn) {
  tick_.Reset();
  if (fn->IsFunction()) tick_.Reset(isolate_, fn.As<v8::Function>());
}

void JsEnv::InstallGlobals() {
  v8::Local<v8::Context> ctx = context();
  v8::Local<v8::Object> global = ctx->Global();
  auto set_fn = [&](v8::Local<v8::Object> o, const char* name, v8::FunctionCallback cb) {
    (void)o->Set(ctx, Str(isolate_, name), v8::Function::New(ctx, cb).ToLocalChecked()).IsJust();
  };
  v8::Local<v8::Object> eng = v8::Object::New(isolate_);
  set_fn(eng, "log", JsLog);
  set_fn(eng, "readModule", JsReadModule);
  set_fn(eng, "exists", JsExists);
  set_fn(eng, "compile", JsCompile);
  set_fn(eng, "setTick", JsSetTick);
  set_fn(eng, "now", JsNow);
  (void)global->DefineOwnProperty(ctx, Str(isolate_, "__engine"), eng, v8::DontEnum).IsJust();

  v8::Local<v8::ObjectTemplate> cs_tmpl = v8::ObjectTemplate::New(isolate_);
  cs_tmpl->SetHandler(v8::NamedPropertyHandlerConfiguration(CsGetter, nullptr, nullptr, nullptr, nullptr,
                                                            v8::Local<v8::Value>(),
                                                            v8::PropertyHandlerFlags::kOnlyInterceptStrings));
  v8::Local<v8::Object> cs = cs_tmpl->NewInstance(ctx).ToLocalChecked();
  types_->cs.Reset(isolate_, cs);
  (void)global->Set(ctx, Str(isolate_, "CS"), cs).IsJust();
}

/* RUNNING */

ScriptError JsEnv::MakeError(v8::Local<v8::Context> ctx, const v8::TryCatch& tc) {
  v8::Isolate* iso = isolate_;
  // Checked before the exception itself, so a script ended by Stop or by the heap limit reports
  // that reason and not the general termination text below.
  if (stopped_) return StoppedError();
  if (tc.HasTerminated()) return ScriptError("script terminated", "");
  v8::Local<v8::Value> ex = tc.Exception();
  if (ex.IsEmpty()) return ScriptError("unknown script error", "");
  std::string message = ToUtf8(iso, ex);
  std::string stack;
  v8::Local<v8::Value> st;
  if (tc.StackTrace(ctx).ToLocal(&st) && st->IsString()) stack = ToUtf8(iso, st);
  if (stack.empty() && ex->IsObject()) {
    // TryCatch answers no stack for an error rethrown from native code
    // without a script frame between (a module that does not compile).
    v8::TryCatch inner(iso);
    if (ex.As<v8::Object>()->Get(ctx, Str(iso, "stack")).ToLocal(&st) && st->IsString())
      stack = ToUtf8(iso, st);
  }
  if (stack.empty()) {
    v8::Local<v8::Message> m = tc.Message();
    if (!m.IsEmpty()) {
      std::string res = ToUtf8(iso, m->GetScriptResourceName());
      int line = m->GetLineNumber(ctx).FromMaybe(0);
      stack = "    at " + res + ":" + std::to_string(line);
    }
  }
  return ScriptError(message, stack);
}

// Has to run before any V8 scope is opened, as those need a live isolate. Disposal is tested
// first, so a stopped environment that was later disposed reports the disposal.
void JsEnv::RequireRunnable() {
  if (!isolate_) throw ScriptError("script environment disposed", "");
  if (stopped_) throw StoppedError();
}

v8::Local<v8::Value> JsEnv::CallFunction(v8::Local<v8::Function> fn, int argc, v8::Local<v8::Value>* argv) {
  RequireRunnable();
  v8::Isolate::Scope is(isolate_);
  // The result is escaped into the caller's HandleScope, so the caller must have one open.
  v8::EscapableHandleScope hs(isolate_);
  v8::Local<v8::Context> ctx = context();
  // Declared before the TryCatch and after the handle scope. On leaving, the catch goes first,
  // then this scope runs the microtasks while handles can still be created.
  EntryScope entry(this);
  v8::TryCatch tc(isolate_);
  v8::Local<v8::Value> r;
  if (!fn->Call(ctx, v8::Undefined(isolate_), argc, argv).ToLocal(&r)) throw MakeError(ctx, tc);
  return hs.Escape(r);
}

std::string JsEnv::Eval(const std::string& code, const std::string& name) {
  RequireRunnable();
  v8::Isolate::Scope is(isolate_);
  v8::HandleScope hs(isolate_);
  v8::Local<v8::Context> ctx = context();
  v8::Context::Scope cs(ctx);
  std::string out;
  {
    EntryScope entry(this);
    v8::TryCatch tc(isolate_);
    v8::ScriptOrigin origin(isolate_, Str(isolate_, name));
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> r;
    if (!v8::Script::Compile(ctx, Str(isolate_, code), &origin).ToLocal(&script) ||
        !script->Run(ctx).ToLocal(&r))
      throw MakeError(ctx, tc);
    // Converted inside the entry, so the text shows the value as the script left it, before
    // pending microtasks run.
    out = ToUtf8(isolate_, r);
  }
  return out;
}

// From "a/main.js", "./b.js" gives "a/b.js", "../lib/x.js" gives "lib/x.js", "/x.js" gives "x.js",
// and a bare "x.js" stays "x.js". No extension is added and the loader is not asked whether the
// result exists.
std::string JsEnv::Resolve(const std::string& specifier, const std::string& referrer) {
  bool relative = specifier.rfind("./", 0) == 0 || specifier.rfind("../", 0) == 0;
  std::string path;
  if (relative) {
    size_t slash = referrer.find_last_of('/');
    path = (slash == std::string::npos ? std::string() : referrer.substr(0, slash + 1)) + specifier;
  } else if (!referrer.empty() && specifier.rfind("/", 0) == 0) {
    path = specifier.substr(1);  // an import of "/x" names the content root
  } else {
    path = specifier;
  }
  // A location executed as absolute (a development folder's main script)
  // stays absolute, and so do its relative imports; "." and ".." segments
  // are normalised away.
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  // The bound includes path.size() so that the last segment is handled; i then moves past the end
  // and the loop stops, also for an empty path.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string seg = path.substr(i, j - i);
    if (seg == "..") {
      // A ".." with nothing left to remove is dropped: "a/../../b" becomes "b".
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    i = j + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
  return out;
}

const std::string* JsEnv::LocationOf(v8::Local<v8::Module> m) {
  // Identity hashes can collide, so each candidate is compared by handle. The returned pointer
  // refers to the entry in modules_ and is only good while that entry exists; a module not loaded
  // through LoadModule gives null.
  auto range = module_hash_.equal_range(m->GetIdentityHash());
  for (auto it = range.first; it != range.second; ++it) {
    auto found = modules_.find(it->second);
    if (found != modules_.end() && found->second.module.Get(isolate_) == m) return &found->second.location;
  }
  return nullptr;
}

// Answers an already loaded module from the cache, whatever its state. On failure the result is
// empty and a script exception is pending for the caller's TryCatch. Callers need an open handle
// scope.
v8::MaybeLocal<v8::Module> JsEnv::LoadModule(const std::string& location) {
  auto it = modules_.find(location);
  if (it != modules_.end()) return it->second.module.Get(isolate_);
  std::optional<std::string> text;
  std::string debugpath = location;
  try {
    text = loader_->ReadFile(location, debugpath);
  } catch (const std::exception& e) {
    ThrowScriptError(isolate_, e.what());
    return {};
  }
  if (!text) {
    ThrowScriptError(isolate_, "module not found: " + location);
    return {};
  }
  v8::Local<v8::Context> ctx = context();
  v8::ScriptOrigin origin(isolate_, Str(isolate_, location), 0, 0, false, -1, v8::Local<v8::Value>(), false,
                          false, true);
  // Also reached from V8's resolve call-backs: no C++ exception may leave.
  v8::Local<v8::String> source;
  if (!TryStr(isolate_, *text).ToLocal(&source)) {
    ThrowScriptError(isolate_, StringTooLongError(text->size()).what() + (" (module " + location + ")"));
    return {};
  }
  v8::ScriptCompiler::Source src(source, origin);
  v8::Local<v8::Module> m;
  {
    v8::TryCatch tc(isolate_);
    if (!v8::ScriptCompiler::CompileModule(isolate_, &src).ToLocal(&m)) {
      if (tc.HasCaught() && !tc.HasTerminated()) AddSourceLocation(isolate_, ctx, tc);
      // Passes the error on to the caller's TryCatch; without it the error would end with this
      // block.
      tc.ReThrow();
      return {};
    }
  }
  // Stored only after a successful compile, so a failed module is read again at the next attempt.
  // The entry exists before its imports are resolved, which lets modules that import each other
  // find one another. Both maps must be filled together, because LocationOf goes from hash to
  // location to entry.
  ModuleEntry& e = modules_[location];
  e.location = location;
  e.module.Reset(isolate_, m);
  module_hash_.emplace(m->GetIdentityHash(), location);
  return m;
}

// V8 calls this for each import while linking. The importer's location is the base for relative
// names; if it is unknown the base is empty and "./x.js" resolves to "x.js". An empty result makes
// the linking fail with the pending exception.
v8::MaybeLocal<v8::Module> JsEnv::ResolveCallback(v8::Local<v8::Context> ctx, v8::Local<v8::String> specifier,
                                                  v8::Local<v8::FixedArray>, v8::Local<v8::Module> referrer) {
  v8::Isolate* iso = ctx->GetIsolate();
  JsEnv* env = From(iso);
  const std::string* from = env->LocationOf(referrer);
  return env->LoadModule(Resolve(ToUtf8(iso, specifier), from ? *from : std::string()));
}

void JsEnv::ExecuteModule(const std::string& location) {
  RequireRunnable();
  v8::Isolate::Scope is(isolate_);
  v8::HandleScope hs(isolate_);
  v8::Local<v8::Context> ctx = context();
  v8::Context::Scope cs(ctx);
  v8::Global<v8::Promise> result;
  {
    EntryScope entry(this);
    v8::TryCatch tc(isolate_);
    v8::Local<v8::Module> m;
    // The location is asked for as given: the host caches its texts under
    // these exact names (a development path such as "../out/main.js" must
    // not be rewritten); only imports are resolved and normalised.
    if (!LoadModule(location).ToLocal(&m)) throw MakeError(ctx, tc);
    // A cached module that was linked earlier, for example as an import of another one, skips this
    // step.
    if (m->GetStatus() == v8::Module::kUninstantiated &&
        !m->InstantiateModule(ctx, ResolveCallback).FromMaybe(false)) {
      if (tc.HasCaught() && !tc.HasTerminated()) AddSourceLocation(isolate_, ctx, tc);
      throw MakeError(ctx, tc);
    }
    v8::Local<v8::Value> r;
    if (!m->Evaluate(ctx).ToLocal(&r)) throw MakeError(ctx, tc);
    // An error thrown by the module body arrives as a rejected promise and not as an empty result,
    // so it has to be looked for here.
    if (r->IsPromise()) {
      auto p = r.As<v8::Promise>();
      result.Reset(isolate_, p);
      // What settles now is this call's to report: claim a rejection before
      // the end of the entry reports it as unhandled as well. A later one
      // (an await that rejects frames later) stays the script's own.
      if (depth_ == 1) isolate_->PerformMicrotaskCheckpoint();
      // Takes the rejection out of the pending report, since it is thrown to the native caller
      // below. In a nested call the checkpoint above is skipped, as draining microtasks belongs to
      // the outermost entry.
      if (p->State() == v8::Promise::kRejected) {
        p->MarkAsHandled();
        std::erase_if(rejections_, [&](Rejection& j) { return j.promise.Get(isolate_) == p; });
      }
    }
  }
  // The entry scope ran the microtasks: a module without pending top-level
  // awaits has settled its evaluation promise by now.
  if (!result.IsEmpty()) {
    v8::Local<v8::Promise> p = result.Get(isolate_);
    // A promise still pending on a top-level await counts as success: the method returns and the
    // module goes on in later entries.
    if (p->State() == v8::Promise::kRejected) {
      v8::Local<v8::Value> reason = p->Result();
      p->MarkAsHandled();
      // The rejection was handled here: do not report it twice.
      for (auto it = rejections_.begin(); it != rejections_.end(); ++it)
        if (it->promise.Get(isolate_) == p) {
          rejections_.erase(it);
          break;
        }
      // No TryCatch holds this error, so MakeError cannot be used and the message and stack are
      // read from the rejection reason.
      std::string message = ToUtf8(isolate_, reason), stack;
      v8::Local<v8::Value> st;
      if (reason->IsObject() && reason.As<v8::Object>()->Get(ctx, Str(isolate_, "stack")).ToLocal(&st) &&
          st->IsString())
        stack = ToUtf8(isolate_, st);
      throw ScriptError(message, stack);
    }
  }
}

namespace {
void ImportSettled(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* iso = info.GetIsolate();
  // The array holds the import's resolver, the module namespace and the outcome, in that order. On
  // success the import resolves with the namespace, not with the value of the evaluation promise;
  // on failure info[0] is the rejection reason.
  auto data = info.Data().As<v8::Array>();
  v8::Local<v8::Context> ctx = iso->GetCurrentContext();
  auto resolver = data->Get(ctx, 0).ToLocalChecked().As<v8::Promise::Resolver>();
  bool ok = data->Get(ctx, 2).ToLocalChecked()->IsTrue();
  if (ok)
    (void)resolver->Resolve(ctx, data->Get(ctx, 1).ToLocalChecked()).IsJust();
  else
    (void)resolver->Reject(ctx, info[0]).IsJust();
}
}  // namespace

v8::MaybeLocal<v8::Promise> JsEnv::DynamicImport(v8::Local<v8::Context> ctx, v8::Local<v8::Data>,
                                                 v8::Local<v8::Value> resource,
                                                 v8::Local<v8::String> specifier, v8::Local<v8::FixedArray>) {
  v8::Isolate* iso = ctx->GetIsolate();
  JsEnv* env = From(iso);
  v8::Local<v8::Promise::Resolver> resolver;
  // The only case that returns no promise. Later failures to load, link or evaluate reject the
  // returned promise, so script can catch them on the import itself.
  if (!v8::Promise::Resolver::New(ctx).ToLocal(&resolver)) return {};
  // The resource name is the origin given at compile time: the location for a module, the name
  // argument for code run by Eval. Relative imports resolve against it.
  std::string from = resource.IsEmpty() ? std::string() : ToUtf8(iso, resource);
  v8::TryCatch tc(iso);
  v8::Local<v8::Module> m;
  v8::Local<v8::Value> r;
  if (!env->LoadModule(Resolve(ToUtf8(iso, specifier), from)).ToLocal(&m) ||
      (m->GetStatus() == v8::Module::kUninstantiated &&
       !m->InstantiateModule(ctx, ResolveCallback).FromMaybe(false)) ||
      !m->Evaluate(ctx).ToLocal(&r)) {
    if (tc.HasCaught() && !tc.HasTerminated()) AddSourceLocation(iso, ctx, tc);
    (void)resolver->Reject(ctx, tc.Exception()).IsJust();
    return resolver->GetPromise();
  }
  auto make = [&](bool ok) {
    auto data = v8::Array::New(iso, 3);
    (void)data->Set(ctx, 0, resolver).IsJust();
    (void)data->Set(ctx, 1, m->GetModuleNamespace()).IsJust();
    (void)data->Set(ctx, 2, v8::Boolean::New(iso, ok)).IsJust();
    return v8::Function::New(ctx, ImportSettled, data).ToLocalChecked();
  };
  // Waits for top-level awaits before the import settles. Passing both handlers also marks the
  // evaluation promise as handled, so a failure is seen through the import's own promise.
  if (r->IsPromise())
    (void)r.As<v8::Promise>()->Then(ctx, make(true), make(false)).IsEmpty();
  else
    (void)resolver->Resolve(ctx, m->GetModuleNamespace()).IsJust();
  return resolver->GetPromise();
}

/* PROMISES FROM NATIVE TASKS */

std::shared_ptr<PendingPromise> JsEnv::NewPending(v8::Local<v8::Promise::Resolver> resolver) {
  auto p = std::make_shared<PendingPromise>();
  // A plain pointer that does not keep the environment alive; Dispose and Settle set it to null.
  p->env_ = this;
  p->resolver_.Reset(isolate_, resolver);
  // The caller owns the promise and this list holds weak references. Dropping the expired ones
  // here keeps the list from growing with each finished task.
  std::erase_if(pending_, [](auto& w) { return w.expired(); });
  pending_.push_back(p);
  return p;
}

void PendingPromise::Resolve(const std::function<v8::Local<v8::Value>(v8::Isolate*)>& make) {
  Settle(true, make);
}

void PendingPromise::Reject(const std::string& text) {
  // Capturing text by reference is fine because Settle calls the function before it returns.
  Settle(false, [&text](v8::Isolate* iso) { return v8::Exception::Error(Str(iso, BoundErrorText(text))); });
}

void PendingPromise::Settle(bool resolve, const std::function<v8::Local<v8::Value>(v8::Isolate*)>& make) {
  // Covers a second settle, a disposed environment and a stopped one; in each case the call does
  // nothing. A task may therefore finish after its environment is gone.
  if (!env_ || env_->disposed() || env_->stopped()) return;
  JsEnv* env = env_;
  v8::Isolate* iso = env->isolate();
  v8::Isolate::Scope is(iso);
  v8::HandleScope hs(iso);
  v8::Local<v8::Context> ctx = env->context();
  v8::Context::Scope cs(ctx);
  // If this is the outermost entry, script awaiting the promise continues when the scope closes,
  // before Settle returns.
  EntryScope entry(env);
  v8::TryCatch tc(iso);
  v8::Local<v8::Promise::Resolver> r = resolver_.Get(iso);
  v8::Local<v8::Value> value = make(iso);
  (void)(resolve ? r->Resolve(ctx, value) : r->Reject(ctx, value)).IsJust();
  // Cleared before the entry scope closes and runs the awaiting script, so another attempt to
  // settle this promise from there finds env_ null and returns.
  resolver_.Reset();
  env_ = nullptr;
}

/* FRAME */

void JsEnv::Tick() {
  if (!isolate_) return;
  if (stopped_) {
    NoteStop();
    return;
  }
  v8::Isolate::Scope is(isolate_);
  v8::HandleScope hs(isolate_);
  v8::Local<v8::Context> ctx = context();
  v8::Context::Scope cs(ctx);
  // Runs V8's queued foreground tasks until none is ready.
  while (v8::platform::PumpMessageLoop(Platform(), isolate_)) {
  }
  if (debugger_ && debugger_->server) debugger_->server->Poll();
  // Opened even without a tick function, so microtasks queued by the tasks above still run once
  // per frame.
  EntryScope entry(this);
  if (!tick_.IsEmpty()) {
    v8::TryCatch tc(isolate_);
    v8::Local<v8::Value> r;
    if (!tick_.Get(isolate_)->Call(ctx, v8::Undefined(isolate_), 0, nullptr).ToLocal(&r)) {
      // A failing tick is logged and not thrown to the frame loop. The function stays installed
      // and is called again next frame.
      ScriptError e = MakeError(ctx, tc);
      engine::LogMessage(engine::LogType::Exception, e.message(), e.stack());
    }
  }
}

void JsEnv::WaitDebugger() {
  if (!isolate_ || !debugger_ || !debugger_->server) return;
  v8::Isolate::Scope is(isolate_);
  v8::HandleScope hs(isolate_);
  v8::Context::Scope cs(context());
  // The predicate lets a Stop from another thread end the wait; the check below then turns it into
  // an exception for the caller.
  debugger_->server->WaitForSession([this] { return stopped_.load(); });
  if (stopped_) throw StoppedError();
}

void JsEnv::RequestGC() {
  if (isolate_) isolate_->LowMemoryNotification();
}

void JsEnv::Dispose() {
  // Makes a second call harmless, such as the destructor running after an explicit Dispose.
  if (!isolate_) return;
  engine::GarbageCollector::RemoveCollector(gc_hook_);
  {
    // Stop and StopAll hold this lock while they use an isolate, so once the environment is erased
    // neither can reach the isolate disposed below.
    std::lock_guard<std::mutex> lock(EnvsMu());
    Envs().erase(this);
  }
  {
    v8::Isolate::Scope is(isolate_);
    v8::HandleScope hs(isolate_);
    v8::Context::Scope cs(context());
    // The debugger goes first: it must see the context alive.
    debugger_.reset();
  }
  // These objects can outlive the environment. Releasing them empties their handles while the
  // isolate exists and keeps their destructors from calling back into this object.
  for (ScriptValueRef* r : std::vector<ScriptValueRef*>(refs_.begin(), refs_.end())) r->Release();
  refs_.clear();
  // A native task may still hold its promise; with env_ null, its later Resolve or Reject does
  // nothing.
  for (auto& w : pending_)
    if (auto p = w.lock()) {
      p->resolver_.Reset();
      p->env_ = nullptr;
    }
  pending_.clear();
  for (auto& r : rejections_) r.promise.Reset();
  rejections_.clear();
  for (auto& [k, m] : modules_) m.module.Reset();
  modules_.clear();
  module_hash_.clear();
  tick_.Reset();
  types_->Release();
  context_.Reset();
  v8::Isolate* iso = isolate_;
  // The 0 asks V8 to leave the current heap limit as it is.
  iso->RemoveNearHeapLimitCallback(NearHeapLimit, 0);
  // The slot and isolate_ are cleared before the isolate is disposed, so code reached during
  // disposal finds no environment through From and sees this one as disposed.
  iso->SetData(0, nullptr);
  isolate_ = nullptr;
  iso->Dispose();
}

/* STOPPING */

void JsEnv::MarkStopped(const std::string& reason, bool error) {
  // The first stop wins and later reasons are ignored. Callers may already hold EnvsMu, so code
  // holding stop_mu_ must not lock EnvsMu or the two could deadlock.
  std::lock_guard<std::mutex> lock(stop_mu_);
  if (stopped_) return;
  stop_reason_ = reason;
  stop_error_ = error;
  stopped_ = true;
}

void JsEnv::Stop(const std::string& reason) {
  std::lock_guard<std::mutex> lock(EnvsMu());
  // The pointer is looked up before any member is used; an environment that has left the set is
  // not touched.
  if (!Envs().count(this)) return;
  MarkStopped(reason, false);
  isolate_->TerminateExecution();
}

void JsEnv::StopAll(const std::string& reason) {
  std::lock_guard<std::mutex> lock(EnvsMu());
  // Keeps the first reason, which environments created later take as their own.
  if (!g_stop_all_reason) g_stop_all_reason = reason;
  for (JsEnv* env : Envs()) {
    env->MarkStopped(reason, false);
    env->isolate_->TerminateExecution();
  }
}

// Read when an isolate is created, so it affects only environments made after the call.
void JsEnv::SetHeapLimit(size_t bytes) { g_heap_limit = bytes; }
bool JsEnv::HeapExhausted() { return g_heap_exhausted.load(); }

// Called inside a garbage collection: no script and no logging here (the
// log's call-backs may enter the script). The headroom lets the running
// script unwind after its termination.
size_t JsEnv::NearHeapLimit(void* data, size_t current, size_t initial) {
  auto* env = static_cast<JsEnv*>(data);
  (void)initial;
  g_heap_exhausted = true;
  // Shifting by 20 turns bytes into megabytes: 268435456 prints as 256.
  env->MarkStopped("the script heap is exhausted (limit " + std::to_string(current >> 20) + " MB)", true);
  env->isolate_->TerminateExecution();
  // Adds a quarter of the limit but at least 16 MB: 256 MB becomes 320 MB, and 40 MB becomes 56
  // MB. Returning the old limit would leave the script no room to unwind.
  return current + std::max<size_t>(current / 4, size_t{16} << 20);
}

void JsEnv::NoteStop() {
  std::string reason;
  bool error;
  {
    // The reason is copied and the lock released before logging, because log call-backs may come
    // back into this environment and need stop_mu_. The stop_logged_ flag limits the message to
    // one per environment.
    std::lock_guard<std::mutex> lock(stop_mu_);
    if (!stopped_ || stop_logged_) return;
    stop_logged_ = true;
    reason = stop_reason_;
    error = stop_error_;
  }
  engine::LogMessage(error ? engine::LogType::Error : engine::LogType::Warning, "script stopped: " + reason);
}

ScriptError JsEnv::StoppedError() {
  // Must come before the lock below: NoteStop takes stop_mu_ itself, and a std::mutex cannot be
  // locked twice by one thread.
  NoteStop();
  std::lock_guard<std::mutex> lock(stop_mu_);
  return ScriptError("script stopped: " + stop_reason_, "");
}

}  // namespace engine::js
