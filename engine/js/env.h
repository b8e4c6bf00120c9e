// The script environment: one V8 isolate and context on the main thread.
//
// Modules come only from the loader given at creation (ES modules resolved
// relative to their importer, one record per location, top-level await);
// native types are reached through the global `CS` namespace (see
// bindings.h). Nothing of Node's environment exists here: the script gets
// no file system, process or network.
//
// Every entry from native code into the script goes through an entry scope;
// when the outermost one ends, the microtask queue is drained and promise
// rejections nobody handled are written to the engine log.
#pragma once

#include <v8.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"

namespace engine::js {

/// Where module texts come from.
class ILoader {
 public:
  virtual ~ILoader() = default;
  virtual bool FileExists(const std::string& filepath) = 0;
  /// The module's text, or nullopt when it is missing. An exception fails
  /// the request with its message.
  virtual std::optional<std::string> ReadFile(const std::string& filepath, std::string& debugpath) = 0;
};

/// A script exception that reached native code: its message and the
/// script's stack. what() is the full text (the stack when it holds the
/// message, else message and stack).
class ScriptError : public std::runtime_error {
 public:
  ScriptError(std::string message, std::string stack);
  const std::string& message() const { return message_; }
  const std::string& stack() const { return stack_; }

 private:
  std::string message_;
  std::string stack_;
};

class JsEnv;
class ScriptValueRef;
struct TypeRecord;
struct EnvTypes;  // type records and wrappers of one environment (types.cpp)

/// Marks an entry from native code into the script (see file comment).
class EntryScope {
 public:
  explicit EntryScope(JsEnv* env);
  ~EntryScope();
  EntryScope(const EntryScope&) = delete;
  EntryScope& operator=(const EntryScope&) = delete;

 private:
  JsEnv* env_;
};

/// A promise settled later from native code (an awaited native member).
class PendingPromise {
 public:
  /// Settles with the value `make` builds (called inside the context);
  /// nothing happens once the environment is disposed.
  void Resolve(const std::function<v8::Local<v8::Value>(v8::Isolate*)>& make);
  void Reject(const std::string& text);
  bool alive() const { return env_ != nullptr; }

 private:
  friend class JsEnv;
  void Settle(bool resolve, const std::function<v8::Local<v8::Value>(v8::Isolate*)>& make);
  JsEnv* env_ = nullptr;
  v8::Global<v8::Promise::Resolver> resolver_;
};

class JsEnv {
 public:
  /// Creates the isolate and context; `debugPort` >= 0 opens the debugger
  /// on 127.0.0.1 (only the host decides when that is allowed).
  JsEnv(std::shared_ptr<ILoader> loader, int debugPort = -1);
  ~JsEnv();
  JsEnv(const JsEnv&) = delete;
  JsEnv& operator=(const JsEnv&) = delete;

  /// The environment owning `isolate` (null when none).
  static JsEnv* From(v8::Isolate* isolate);

  /* RUNNING */

  /// Loads, links and evaluates the module at `location`; throws
  /// ScriptError when it cannot be loaded, fails or its evaluation rejects.
  void ExecuteModule(const std::string& location);
  /// Runs a classic script and answers its completion value as text
  /// (tests, tools); throws ScriptError.
  std::string Eval(const std::string& code, const std::string& name = "eval");
  /// Per frame: platform tasks, the debugger, the base modules' timers
  /// (the function installed with __engine.setTick), microtasks.
  void Tick();
  /// Blocks until a debugger session attached (no-op without a debugger).
  void WaitDebugger();
  /// Asks for a full garbage collection.
  void RequestGC();

  /* STOPPING */

  /// Ends the script now (V8's termination; callable from any thread) and
  /// refuses every later entry with a ScriptError: the environment stays
  /// until Dispose but runs no more script. Logged once on the main thread.
  void Stop(const std::string& reason);
  /// Stop() on every live environment and on those created later in this
  /// process (a signal watcher thread calls it).
  static void StopAll(const std::string& reason);
  bool stopped() const { return stopped_.load(); }
  /// Script heap limit of environments created from now on (0: V8's
  /// default). Near the limit the script is stopped and logged as an error.
  static void SetHeapLimit(size_t bytes);
  /// Whether a script heap ran full in this process.
  static bool HeapExhausted();
  /// Releases every persistent handle, then the context and the isolate.
  /// Later calls into the environment are soft failures. Idempotent.
  void Dispose();
  bool disposed() const { return isolate_ == nullptr; }
  /// True while the script runs (native code called from it is on the
  /// stack): the isolate cannot be disposed then.
  bool InScript() const { return isolate_ && (depth_ > 0 || isolate_->IsInUse()); }

  /* DELEGATES */

  /// Allows script functions to become call-backs of signature `Sig`.
  template <class Sig>
  void RegisterDelegate() {
    delegate_sigs_.insert(SigKey<Sig>());
  }
  /// Signatures compare by their decayed parameter types.
  template <class Sig>
  static std::type_index SigKey() {
    return SigKeyOf(static_cast<Sig*>(nullptr));
  }
  bool IsDelegateRegistered(std::type_index sig) const { return delegate_sigs_.count(sig) != 0; }

  /* INTERNALS (used by the binding layer) */

  template <class R, class... A>
  static std::type_index SigKeyOf(R (*)(A...)) {
    return typeid(R(*)(std::decay_t<A>...));
  }

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }
  EnvTypes& types() { return *types_; }
  ILoader* loader() const { return loader_.get(); }
  /// Text of a caught exception: message and stack.
  ScriptError MakeError(v8::Local<v8::Context> ctx, const v8::TryCatch& tc);
  /// A promise whose resolver lives until it is settled or the env disposed.
  std::shared_ptr<PendingPromise> NewPending(v8::Local<v8::Promise::Resolver> resolver);
  void TrackRef(ScriptValueRef* r) { refs_.insert(r); }
  void UntrackRef(ScriptValueRef* r) { refs_.erase(r); }
  /// Runs `fn` (which calls into the script) inside scopes, converting a
  /// script exception into ScriptError.
  v8::Local<v8::Value> CallFunction(v8::Local<v8::Function> fn, int argc, v8::Local<v8::Value>* argv);
  /// Whether a debugger server is running.
  bool HasDebugger() const;
  /// The function the base modules' timers install (__engine.setTick).
  void SetTickFunction(v8::Local<v8::Value> fn);

  /* TYPE RECORDS */

  /// The record of a bound type, built now when not yet built; null when
  /// no such type is bound.
  const TypeRecord* TypeRecordOf(const std::string& name);
  /// Whether the type's record was built in this environment.
  bool IsTypeBuilt(const std::string& name) const;

 private:
  friend class EntryScope;
  static size_t NearHeapLimit(void* data, size_t current, size_t initial);
  void MarkStopped(const std::string& reason, bool error);
  /// Logs the stop once (main thread, outside V8's garbage collection).
  void NoteStop();
  /// The ScriptError of an entry refused because the script stopped.
  ScriptError StoppedError();
  /// Raises the error of a disposed or stopped environment.
  void RequireRunnable();
  struct ModuleEntry {
    std::string location;
    v8::Global<v8::Module> module;
  };

  void InstallGlobals();
  void LeaveOutermost();
  void ReportRejections();
  v8::MaybeLocal<v8::Module> LoadModule(const std::string& location);
  static std::string Resolve(const std::string& specifier, const std::string& referrer);
  static v8::MaybeLocal<v8::Module> ResolveCallback(v8::Local<v8::Context> ctx,
                                                    v8::Local<v8::String> specifier,
                                                    v8::Local<v8::FixedArray> assertions,
                                                    v8::Local<v8::Module> referrer);
  static v8::MaybeLocal<v8::Promise> DynamicImport(v8::Local<v8::Context> ctx, v8::Local<v8::Data> options,
                                                   v8::Local<v8::Value> resource,
                                                   v8::Local<v8::String> specifier,
                                                   v8::Local<v8::FixedArray> assertions);
  static void OnPromiseReject(v8::PromiseRejectMessage msg);
  const std::string* LocationOf(v8::Local<v8::Module> m);

  std::shared_ptr<ILoader> loader_;
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator_;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
  std::unique_ptr<EnvTypes> types_;
  int gc_hook_ = 0;
  std::unordered_map<std::string, ModuleEntry> modules_;
  std::unordered_multimap<int, std::string> module_hash_;
  v8::Global<v8::Function> tick_;
  struct Rejection {
    v8::Global<v8::Promise> promise;
    std::string text;
  };
  std::vector<Rejection> rejections_;
  std::unordered_set<ScriptValueRef*> refs_;
  std::vector<std::weak_ptr<PendingPromise>> pending_;
  std::unordered_set<std::type_index> delegate_sigs_;
  int depth_ = 0;
  std::atomic<bool> stopped_{false};
  std::mutex stop_mu_;
  std::string stop_reason_;
  bool stop_error_ = false;
  bool stop_logged_ = false;
  struct Debugger;
  std::unique_ptr<Debugger> debugger_;
};

/// A script value held from native code (event targets, call-back
/// identities). Equal to another when both hold the same script value;
/// empty once the environment is disposed.
class ScriptValueRef : public engine::RefObject {
 public:
  ScriptValueRef(JsEnv* env, v8::Local<v8::Value> v);
  ~ScriptValueRef() override;
  bool Equals(const engine::RefObject& other) const override;
  size_t Hash() const override { return hash_; }
  std::string ToString() const override;

  JsEnv* env() const { return env_; }
  bool alive() const { return env_ != nullptr; }
  /// True the first time it is asked after the environment was disposed: a
  /// call-back over a dead script value warns once, then does nothing.
  bool FirstDeadCall() { return !alive() && !dead_warned_.exchange(true); }
  v8::Local<v8::Value> Get() const;
  /// Called by JsEnv::Dispose.
  void Release();

 private:
  JsEnv* env_;
  v8::Global<v8::Value> value_;
  size_t hash_ = 0;
  std::atomic<bool> dead_warned_{false};
};

/// Engine-wide V8 set-up (once per process; later calls do nothing).
void InitializeV8();
v8::Platform* Platform();
/// Releases V8's process-wide memory once every environment is disposed
/// (the runner calls it before exit); V8 cannot be used again afterwards.
void ShutdownV8();

}  // namespace engine::js
