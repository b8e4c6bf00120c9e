// Runs JavaScript test files in the script host's environment.
//
//   js_test_runner FILE [ROOT]
//
// FILE is an ES module location under ROOT (default: its folder). The module
// registers cases with test(name, fn) (fn may be async) and checks with
// assert(cond, text), assertEq(a, b), assertThrows(fn, textPart). Each case
// prints "[ OK ] name" or "[FAIL] name: message"; the exit code is the
// number of failures (0 when all passed). The bindings linked into the
// runner (client_shell_bindings, client_script_bindings, and those of
// runners made with client_js_runner) are reachable under CS.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/dispatcher.h"
#include "engine/js/env.h"

namespace fs = std::filesystem;

namespace {

class FolderLoader : public engine::js::ILoader {
 public:
  explicit FolderLoader(fs::path root) : root_(std::move(root)) {}
  bool FileExists(const std::string& p) override { return fs::is_regular_file(root_ / p); }
  std::optional<std::string> ReadFile(const std::string& p, std::string& debugpath) override {
    debugpath = (root_ / p).string();
    std::ifstream in(root_ / p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  fs::path root_;
};

const char* kHarness = R"JS(
globalThis.__cases = [];
globalThis.__results = [];
globalThis.test = (name, fn) => __cases.push({ name, fn });
globalThis.assert = (cond, text) => { if (!cond) throw new Error('assertion failed: ' + (text || '')); };
globalThis.assertEq = (a, b) => {
  if (a !== b) throw new Error('expected ' + JSON.stringify(b) + ' but got ' + JSON.stringify(a));
};
globalThis.assertThrows = (fn, part) => {
  try { fn(); } catch (e) {
    const m = String(e && e.message !== undefined ? e.message : e);
    if (part !== undefined && !m.includes(part)) throw new Error('error "' + m + '" lacks "' + part + '"');
    return m;
  }
  throw new Error('no error thrown' + (part ? ' (wanted "' + part + '")' : ''));
};
globalThis.__runAll = async () => {
  for (const c of __cases) {
    try { await c.fn(); __results.push('[ OK ] ' + c.name); }
    catch (e) { __results.push('[FAIL] ' + c.name + ': ' + String(e && e.stack || e)); }
  }
  globalThis.__done = true;
};
)JS";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: js_test_runner FILE [ROOT]\n";
    return 2;
  }
  fs::path file = argv[1];
  fs::path root = argc > 2 ? fs::path(argv[2]) : file.parent_path();
  std::string location = fs::relative(file, root).generic_string();
  engine::SetMainThread();
  int failures = 0;
  try {
    engine::js::JsEnv env(std::make_shared<FolderLoader>(root));
    env.RegisterDelegate<void(float)>();
    env.RegisterDelegate<void(int)>();
    env.RegisterDelegate<void(const std::string&)>();
    env.RegisterDelegate<void(int, int, engine::ByteArray)>();
    env.Eval(kHarness, "harness");
    env.ExecuteModule(location);
    env.Eval("__runAll()", "run");
    // Async cases may wait on frames (native tasks, timers).
    for (int frame = 0; frame < 600 && env.Eval("String(!!globalThis.__done)") != "true"; ++frame) {
      engine::Application::Get().Step(1.0f / 60.0f);
      env.Tick();
    }
    if (env.Eval("String(!!globalThis.__done)") != "true") {
      std::cout << "[FAIL] " << location << ": cases did not finish within 600 frames\n";
      ++failures;
    }
    std::string results = env.Eval("__results.join('\\n')");
    std::cout << results << "\n";
    std::istringstream in(results);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("[FAIL]", 0) == 0) ++failures;
    if (env.Eval("String(__cases.length)") == "0") {
      std::cout << "[FAIL] " << location << ": no test cases\n";
      ++failures;
    }
  } catch (const std::exception& e) {
    std::cout << "[FAIL] " << location << ": " << e.what() << "\n";
    ++failures;
  }
  return failures > 125 ? 125 : failures;
}
