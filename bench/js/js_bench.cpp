// Script bridge costs: a bound static method against a raw V8 function
// template (the ratio is the binding layer's overhead; target <= 1.5), a
// bound property read, a native call-back into a script function (the
// per-frame delegate path) and creating the environment with the base
// modules.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/js/bindings.h"

namespace js = engine::js;

namespace {

// The native class that scripts see as CS.BenchTarget, bound further down. Its tick delegate is
// static, so it outlives any one environment and a script function stored in it has to be cleared
// by hand.
struct BenchTarget {
  int value = 7;
  static int Inc(int x) { return x + 1; }
  static inline engine::Delegate<void(float)> tick;
};

// Serves module paths relative to one root folder. A file that cannot be opened gives nullopt, and
// the error string is left untouched.
class FolderLoader : public js::ILoader {
 public:
  explicit FolderLoader(std::string root) : root_(std::move(root)) {}
  bool FileExists(const std::string& p) override { return std::filesystem::exists(root_ + "/" + p); }
  std::optional<std::string> ReadFile(const std::string& p, std::string&) override {
    std::ifstream in(root_ + "/" + p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::string root_;
};

// Does the same work as BenchTarget::Inc but straight on the V8 API, so the difference in time is
// the binding's. An argument that fails to convert counts as 0 and yields 1.
void RawInc(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int x = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  info.GetReturnValue().Set(x + 1);
}

// Builds an environment with both call targets and the loop functions the benchmarks run by name.
// V8 needs the isolate, handle and context scopes open before local handles are made, so they come
// first. rawInc is set as a global before any loop can call it, and obj is created once, so
// readLoop reads the same native object throughout.
std::unique_ptr<js::JsEnv> NewEnv() {
  auto env = std::make_unique<js::JsEnv>(std::make_shared<FolderLoader>("."));
  env->RegisterDelegate<void(float)>();
  v8::Isolate* iso = env->isolate();
  v8::Isolate::Scope is(iso);
  v8::HandleScope hs(iso);
  auto ctx = env->context();
  v8::Context::Scope cs(ctx);
  auto fn = v8::FunctionTemplate::New(iso, RawInc)->GetFunction(ctx).ToLocalChecked();
  (void)ctx->Global()->Set(ctx, js::Str(iso, "rawInc"), fn).IsJust();
  env->Eval(
      // One loop per target, so neither call site turns polymorphic.
      "globalThis.loopBound = (n) => { const f = CS.BenchTarget.Inc; let s = 0;"
      "  for (let i = 0; i < n; i++) s += f(i); return s; };"
      "globalThis.loopRaw = (n) => { const f = rawInc; let s = 0; for (let i = 0; i < n; i++) s += f(i); "
      "return s; };"
      "globalThis.obj = new CS.BenchTarget();"
      "globalThis.readLoop = (o, n) => { let s = 0; for (let i = 0; i < n; i++) s += o.value; return s; };");
  return env;
}

// Must equal the 100000 written in the script strings below: TimeLoop and the item counts rely on
// it, and a change to one alone would skew the time per call.
constexpr int kCalls = 100000;

// Answers nanoseconds per call: a loop that takes 1 ms gives 1,000,000 / 100,000 = 10. Evaluating
// the short source text is included, spread over all the calls.
double TimeLoop(js::JsEnv& env, const char* code) {
  auto t0 = std::chrono::steady_clock::now();
  env.Eval(code);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / kCalls;
}

}  // namespace

ENGINE_JS_CLASS(BenchTarget, "BenchTarget") {
  c.Constructor<>();
  c.StaticMethod("Inc", &BenchTarget::Inc);
  c.Property("value", &BenchTarget::value);
  c.StaticProperty("tick", &BenchTarget::tick);
}

// Runs both loops in turn within each iteration and in one environment, so a change in machine
// speed falls on both alike. The ratio is taken from the summed times: 2.4 ms bound against 2 ms
// raw gives 1.2.
static void BM_BoundVsRawStaticCall(benchmark::State& state) {
  auto env = NewEnv();
  double bound = 0, raw = 0;
  int n = 0;
  for (auto _ : state) {
    bound += TimeLoop(*env, "loopBound(100000)");
    raw += TimeLoop(*env, "loopRaw(100000)");
    ++n;
  }
  state.counters["bound_ns"] = bound / n;
  state.counters["raw_ns"] = raw / n;
  state.counters["ratio"] = bound / raw;
  env->Dispose();
}
BENCHMARK(BM_BoundVsRawStaticCall)->Unit(benchmark::kMillisecond);

static void BM_BoundStaticCall(benchmark::State& state) {
  auto env = NewEnv();
  for (auto _ : state) env->Eval("loopBound(100000)");
  // One iteration is 100,000 calls, so the reported item rate is calls per second.
  state.SetItemsProcessed(state.iterations() * kCalls);
  env->Dispose();
}
BENCHMARK(BM_BoundStaticCall)->Unit(benchmark::kMillisecond);

static void BM_RawTemplateCall(benchmark::State& state) {
  auto env = NewEnv();
  for (auto _ : state) env->Eval("loopRaw(100000)");
  state.SetItemsProcessed(state.iterations() * kCalls);
  env->Dispose();
}
BENCHMARK(BM_RawTemplateCall)->Unit(benchmark::kMillisecond);

// Each pass reads value through the binding 100,000 times on the same object.
static void BM_BoundPropertyRead(benchmark::State& state) {
  auto env = NewEnv();
  for (auto _ : state) env->Eval("readLoop(obj, 100000)");
  state.SetItemsProcessed(state.iterations() * kCalls);
  env->Dispose();
}
BENCHMARK(BM_BoundPropertyRead)->Unit(benchmark::kMillisecond);

static void BM_NativeToScriptDelegate(benchmark::State& state) {
  auto env = NewEnv();
  // The arrow function is converted to a native delegate once, here; the loop then times only the
  // calls into script. Adding to acc gives each call a visible effect.
  env->Eval("globalThis.acc = 0; CS.BenchTarget.tick = dt => { acc += dt; };");
  for (auto _ : state) BenchTarget::tick(0.016f);
  state.SetItemsProcessed(state.iterations());
  // Cleared before Dispose, because the static delegate would otherwise still hold a function of
  // an environment that is gone.
  BenchTarget::tick = nullptr;
  env->Dispose();
}
BENCHMARK(BM_NativeToScriptDelegate);

// The environment is created and disposed inside the loop, so the time covers set-up, both modules
// and tear-down.
static void BM_CreateEnvAndRunBaseModules(benchmark::State& state) {
  std::string root = std::string(CLIENT_SOURCE_DIR) + "/sample/Assets/Res";
  for (auto _ : state) {
    js::JsEnv env(std::make_shared<FolderLoader>(root));
    env.ExecuteModule("jsenv/load.mjs");
    env.ExecuteModule("jsenv/modular.mjs");
    env.Dispose();
  }
}
BENCHMARK(BM_CreateEnvAndRunBaseModules)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
