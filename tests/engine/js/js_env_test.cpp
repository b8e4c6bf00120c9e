// The bridge: modules, promises, conversions, overloads, errors, wrappers,
// delegates and byte buffers, seen from the script.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/js/bindings.h"
#include "engine/js/types_private.h"
#include "tests/engine/js/mem_loader.h"
#include "tests/engine/js/test_bindings.h"

namespace js = engine::js;

ENGINE_JS_CLASS(Probe, "Probe") {
  // The three constructors form one overload set, picked by the script's arguments: none, a
  // number, or a string and a number.
  c.Constructor<>();
  c.Constructor<int>();
  c.Constructor<const std::string&, int>();
  c.Property("value", &Probe::value);
  c.ReadOnly("name", &Probe::name);
  c.StaticProperty("counter", &Probe::counter);
  c.StaticProperty("shared", &Probe::shared);
  c.StaticProperty("onTick", &Probe::onTick);
  c.StaticMethod("Twice", &Probe::Twice);
  c.StaticMethod("Big", &Probe::Big);
  // The casts select one C++ overload each, since &Probe::Pick alone is ambiguous. Registering
  // both under the same name makes them one overload set for the script.
  c.StaticMethod("Pick", static_cast<std::string (*)(int)>(&Probe::Pick));
  c.StaticMethod("Pick", static_cast<std::string (*)(const std::string&)>(&Probe::Pick));
  // A third candidate under the same script name, with a default of 5. The tests expect Pick(1) to
  // answer "int" still, and Pick(1, 2) to answer "two:3".
  c.StaticMethod("Pick", &Probe::PickTwo, js::Defaults(5));
  c.StaticMethod("Throw", &Probe::Throw);
  // A script number cannot be passed by reference, so the caller hands in an object with a value
  // field. The lambda adapts js::Ref to the plain int& that Swap writes to.
  c.StaticMethod("Swap", [](engine::Vector2 v, js::Ref<int>& out) { Probe::Swap(v, out.value); });
  c.StaticMethod("Scale", &Probe::Scale);
  c.StaticMethod("Later", &Probe::Later);
  c.StaticMethod("Echo", [](const engine::Object& o) { return o; });
  c.StaticMethod("Bytes", [](const engine::ByteArray& b) { return b; });
  // The map is taken by value, so the edit touches only this copy and the script sees it through
  // the return value. k.size() counts UTF-8 bytes: 'Map/x.json': 2 becomes 2 + 10 = 12, and '中': 0
  // becomes 3.
  c.StaticMethod("Counts", [](std::map<std::string, int> m) {
    for (auto& [k, v] : m) v += static_cast<int>(k.size());
    return m;
  });
  // Overloads declared in this order: (int64), (Vector2), (bytes), (any).
  c.StaticMethod("Kind", [](int64_t) { return std::string("number"); });
  // Order decides when several overloads fit. Null would suit the Object overload too, but it
  // reaches this one first and answers "vector"; moving the Object overload up would change that.
  c.StaticMethod("Kind", [](engine::Vector2) { return std::string("vector"); });
  c.StaticMethod("Kind", [](const engine::ByteArray&) { return std::string("bytes"); });
  c.StaticMethod("Kind", [](const engine::Object&) { return std::string("any"); });
  c.Method("Get", &Probe::Get);
  // The script reaches this as get_Item: new Probe(4).get_Item(2) gives 4 * 10 + 2 = 42.
  c.Indexer([](Probe& p, int i) { return p.value * 10 + i; });
  // JavaScript has no operator overloading, so the operator is called by name as a static
  // function. It returns a new Probe and leaves both operands unchanged.
  c.Operator("op_Addition", [](const std::shared_ptr<Probe>& a, const std::shared_ptr<Probe>& b) {
    return std::make_shared<Probe>(a->value + b->value);
  });
}

// Gives each test a fresh environment over an in-memory loader. Probe's static members outlive the
// environment, so both SetUp and TearDown reset them to keep tests from affecting one another.
class JsEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loader = std::make_shared<MemLoader>();
    env = std::make_unique<js::JsEnv>(loader);
    // The signature of the script functions that the tests store in Probe::onTick.
    env->RegisterDelegate<void(float)>();
    Probe::counter = 0;
    Probe::shared.reset();
    Probe::onTick = nullptr;
    Probe::source.reset();
  }
  void TearDown() override {
    // The delegate is dropped before the environment that its script function belongs to. Some
    // tests dispose the environment themselves, so the Dispose that follows can be the second one.
    Probe::onTick = nullptr;
    env->Dispose();
    Probe::shared.reset();
  }
  std::string Eval(const std::string& code) { return env->Eval(code); }
  std::string ErrorOf(const std::string& code) {
    try {
      env->Eval(code);
    } catch (const js::ScriptError& e) {
      return e.message();
    }
    // A marker rather than an empty string, so a script that unexpectedly succeeds shows up
    // clearly in a failed comparison. Exceptions other than ScriptError are not caught here.
    return "<no error>";
  }
  std::shared_ptr<MemLoader> loader;
  std::unique_ptr<js::JsEnv> env;
};

TEST_F(JsEnvTest, ModuleAwaitsPromiseResolvedFromNative) {
  loader->files["lib/util.mjs"] = "export const k = 2;";
  loader->files["lib/main.mjs"] =
      "import { k } from './util.mjs';\n"
      "const v = await CS.Probe.Later();\n"
      "globalThis.result = v * k;\n";
  env->ExecuteModule("lib/main.mjs");  // pending on the native task
  // The assignment stands after the await, so the global is still missing while the module is
  // suspended.
  EXPECT_EQ(Eval("String(globalThis.result)"), "undefined");
  // Probe::source starts each test empty; holding a value here shows that the script did call
  // Later.
  ASSERT_TRUE(Probe::source.has_value());
  Probe::source->SetResult(21);  // main thread: settles at once, checkpoint follows
  // The awaited 21 times the imported k of 2.
  EXPECT_EQ(Eval("String(globalThis.result)"), "42");
}

TEST_F(JsEnvTest, ModulesLoadOncePerLocationAndFailWithLoaderMessage) {
  loader->files["a.mjs"] = "globalThis.loads = (globalThis.loads || 0) + 1; export default 1;";
  // './a.mjs' and '/a.mjs' are two spellings of the same location. Together with the direct
  // execution below, a.mjs is asked for three times but its body runs once.
  loader->files["b.mjs"] = "import x from './a.mjs'; import y from '/a.mjs'; export default x + y;";
  env->ExecuteModule("b.mjs");
  env->ExecuteModule("a.mjs");
  EXPECT_EQ(Eval("String(loads)"), "1");

  // A development main script runs from an absolute path; its relative
  // imports stay in its folder.
  loader->files["/dev/out/main.mjs"] = "import d from './dep.mjs'; globalThis.dep = d;";
  loader->files["/dev/out/dep.mjs"] = "export default 'dev dep';";
  env->ExecuteModule("/dev/out/main.mjs");
  EXPECT_EQ(Eval("dep"), "dev dep");
  // An executed location is asked for as given, "." and ".." included.
  loader->files["../dev/./entry.mjs"] = "globalThis.entry = 'verbatim';";
  env->ExecuteModule("../dev/./entry.mjs");
  EXPECT_EQ(Eval("entry"), "verbatim");

  loader->files["bad.mjs"] = "import './missing.mjs';";
  // FAIL returns from the test rather than throwing, so the catch block sees only what
  // ExecuteModule raises.
  try {
    env->ExecuteModule("bad.mjs");
    FAIL();
  } catch (const js::ScriptError& e) {
    // The error has to name the module that could not be found, not just the importer.
    EXPECT_NE(std::string(e.what()).find("missing.mjs"), std::string::npos) << e.what();
  }
  // The loader now throws for this location, and its own message has to survive the trip through
  // the module system.
  loader->throw_for = "refused.mjs";
  loader->files["c.mjs"] = "import './refused.mjs';";
  try {
    env->ExecuteModule("c.mjs");
    FAIL();
  } catch (const js::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("loader refused refused.mjs"), std::string::npos) << e.what();
  }
  // A rejected top-level evaluation is an error of the step.
  loader->files["rej.mjs"] = "await Promise.resolve(); throw new Error('late failure');";
  // The awaited promise is already resolved, so the module goes on and fails before ExecuteModule
  // returns. A module that is still pending would let the call return normally.
  try {
    env->ExecuteModule("rej.mjs");
    FAIL();
  } catch (const js::ScriptError& e) {
    EXPECT_EQ(e.message(), "Error: late failure");
  }
}

TEST_F(JsEnvTest, ModuleErrorsAreReportedOnceWithTheirLocation) {
  // Installed before any module runs, so that the counts further down cover the whole test.
  engine::LogCapture cap;
  // Compile errors in the executed module, in a static import, a dynamic
  // import and a text compiled for require: each names file:line and shows
  // the source line with a caret under the column.
  loader->files["syn.mjs"] = "const a = 1;\nlet x = ;\n";
  loader->files["imp.mjs"] = "import './syn.mjs';";
  loader->files["dyn.mjs"] = "await import('./syn.mjs');";
  loader->files["link.mjs"] = "// first\nimport { nope } from './lib.mjs';";
  loader->files["lib.mjs"] = "export const yes = 1;";
  // Columns count from 1: the stray ';' is the ninth character of "let x = ;", hence eight spaces
  // before the caret.
  const std::string at_syn = "    at syn.mjs:2:9\nlet x = ;\n        ^";
  // Three rows expect the same text because the error belongs to syn.mjs, whichever module brought
  // it in.
  struct Row {
    std::string location, want;
  } rows[] = {{"syn.mjs", at_syn},
              {"imp.mjs", at_syn},
              {"dyn.mjs", at_syn},
              {"link.mjs", "    at link.mjs:2:10\nimport { nope } from './lib.mjs';\n         ^"}};
  for (auto& r : rows) {
    try {
      env->ExecuteModule(r.location);
      // ADD_FAILURE records the problem and lets the loop go on to the remaining rows.
      ADD_FAILURE() << r.location;
    } catch (const js::ScriptError& e) {
      // rfind with position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(std::string(e.what()).rfind("SyntaxError: ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(r.want), std::string::npos) << r.location << ": " << e.what();
    }
  }
  // The script returns an empty string if nothing is thrown, which makes the search fail. The
  // error is in the second line of the text, where '}' is the third character.
  EXPECT_NE(Eval("try { __engine.compile('1 +\\n+ }', 'lib/req.js'); '' } catch (e) { e.stack }")
                .find("    at lib/req.js:2:3\n+ }\n  ^"),
            std::string::npos);
  // A long line shows a window around the column.
  loader->files["long.mjs"] = std::string(5000, ' ') + "let y = ;";
  try {
    env->ExecuteModule("long.mjs");
    ADD_FAILURE();
  } catch (const js::ScriptError& e) {
    // The source line has over 5000 characters, so a message below 400 cannot be quoting all of
    // it. The column reported is still the real one, 5000 + 9.
    EXPECT_LT(std::string(e.what()).size(), 400u) << e.what();
    EXPECT_NE(std::string(e.what()).find("    at long.mjs:1:5009\n...   "), std::string::npos) << e.what();
  }
  // A top-level throw and a top-level await that rejects: the caller's
  // error, not an unhandled rejection as well.
  loader->files["throw.mjs"] = "throw new Error('top throw');";
  loader->files["tla.mjs"] = "await Promise.reject(new Error('top reject'));";
  EXPECT_THROW(env->ExecuteModule("throw.mjs"), js::ScriptError);
  EXPECT_THROW(env->ExecuteModule("tla.mjs"), js::ScriptError);
  // Both failures already reached the caller as exceptions. A log entry as well would report the
  // same error twice.
  EXPECT_EQ(cap.Count("Unhandled promise rejection"), 0);
  // One that rejects later stays unhandled and is reported once.
  loader->files["later.mjs"] = "globalThis.fail = null; await new Promise((r, j) => { fail = j; });";
  // Returns normally, as the promise is still pending. The module sets globalThis.fail first
  // because module code is strict and assigning to an undeclared name would throw.
  env->ExecuteModule("later.mjs");
  // The rejection comes after ExecuteModule has returned, so no caller is left to receive it and
  // the log is the only place for it.
  Eval("fail(new Error('later reject'))");
  EXPECT_EQ(cap.Count("Unhandled promise rejection"), 1);
}

TEST_F(JsEnvTest, UnhandledRejectionReachesLog) {
  engine::LogCapture cap;
  Eval("Promise.reject(new Error('nobody listens')); Promise.reject(1).catch(() => {});");
  // Two promises are rejected but the second has a handler, so only the first counts.
  EXPECT_EQ(cap.Count("Unhandled promise rejection"), 1);
  EXPECT_TRUE(cap.Contains("nobody listens"));
}

TEST_F(JsEnvTest, OverloadChoiceAndErrors) {
  EXPECT_EQ(Eval("CS.Probe.Pick(1)"), "int");
  EXPECT_EQ(Eval("CS.Probe.Pick('a')"), "string");
  EXPECT_EQ(Eval("CS.Probe.Pick(null)"), "string");  // a string parameter takes none
  EXPECT_EQ(Eval("CS.Probe.Pick(1, 2)"), "two:3");
  // A boolean is not turned into a number or a string to make an overload fit; with no match the
  // call fails and names the method.
  EXPECT_EQ(ErrorOf("CS.Probe.Pick(true)"), "Error: invalid arguments to Pick");
  EXPECT_EQ(ErrorOf("CS.Probe.Pick(1, 2, 3)"), "Error: invalid arguments to Pick");
  EXPECT_EQ(ErrorOf("CS.Probe.Pick(true, 4)"), "Error: invalid arguments to Pick");
  // Value kinds against the expected masks: numbers only for any numeric
  // parameter (4); a copied value type takes none, native or plain objects.
  const std::pair<const char*, const char*> kinds[] = {
      {"1", "number"},
      {"2.5", "number"},
      {"1n", "any"},
      {"{x: 1}", "vector"},
      {"null", "vector"},
      {"new ArrayBuffer(1)", "bytes"},
      {"new Uint8Array(2)", "bytes"},
      {"new Date()", "any"},
      {"[1]", "any"},
      {"() => 0", "any"},
      {"'s'", "any"},
      {"true", "any"},
  };
  // 1n answers "any" although the first overload takes int64_t: in overload choice a BigInt is not
  // a number, so it falls through to the Object overload.
  for (auto& [arg, want] : kinds) EXPECT_EQ(Eval(std::string("CS.Probe.Kind(") + arg + ")"), want) << arg;
  // The constructor overloads.
  EXPECT_EQ(Eval("new CS.Probe().value + ',' + new CS.Probe(3).value + ',' + new CS.Probe('n', 4).name"),
            "0,3,n");
  // An empty object fits none of the three constructors. Calling the class without new ends in the
  // same error.
  EXPECT_EQ(ErrorOf("new CS.Probe({})"), "Error: invalid arguments to Probe constructor");
  EXPECT_EQ(ErrorOf("CS.Probe()"), "Error: invalid arguments to Probe constructor");
}

TEST_F(JsEnvTest, NativeExceptionHasPrefixMessageAndStack) {
  std::string msg = ErrorOf("CS.Probe.Throw('broken pipe')");
  // The native message sits between a fixed prefix and ",stack:", so a script that parses this
  // text depends on the exact layout.
  EXPECT_EQ(msg.rfind("Error: c++ exception:broken pipe,stack:", 0), 0u) << msg;
  EXPECT_NE(msg.find("Probe.Throw"), std::string::npos) << msg;
  // The receiver of an instance member must be of its type.
  std::string r = ErrorOf("CS.Probe.prototype.Get.call({}, 1)");
  // Get is called on a plain object. That must end in a script error, as native code would
  // otherwise treat an unrelated object as a Probe.
  EXPECT_NE(r.find("c++ exception:"), std::string::npos) << r;
}

TEST_F(JsEnvTest, NumbersConvertByTruncationAndSaturation) {
  // 2.9 is cut to 2 and doubled; rounding would give 6. For -2.9 the result is -4, where rounding
  // down would give -6.
  EXPECT_EQ(Eval("CS.Probe.Twice(2.9)"), "4");
  EXPECT_EQ(Eval("CS.Probe.Twice(-2.9)"), "-4");
  EXPECT_EQ(Eval("CS.Probe.Twice(NaN)"), "0");
  EXPECT_EQ(Eval("CS.Probe.Twice(undefined)"), "0");
  // A value beyond the int range stops at the nearest limit instead of wrapping, and infinities do
  // the same.
  EXPECT_EQ(Eval("(p => { p.value = 1e12; return p.value; })(new CS.Probe())"), "2147483647");
  EXPECT_EQ(Eval("(p => { p.value = -Infinity; return p.value; })(new CS.Probe())"), "-2147483648");
  EXPECT_EQ(Eval("typeof CS.Probe.Big(1n)"), "bigint");
  // This input is 2^53 + 1, which a double cannot hold. The exact result, one higher, shows that
  // the value crosses as a 64-bit integer and not by way of a double.
  EXPECT_EQ(Eval("String(CS.Probe.Big(9007199254740993n))"), "9007199254740994");
  EXPECT_EQ(Eval("String(CS.Probe.Big(5))"), "6");
}

TEST_F(JsEnvTest, ValueTypesRefsIndexerOperators) {
  EXPECT_EQ(Eval("JSON.stringify(CS.Probe.Scale({x: 1, y: 2, z: 3}, 2))"), "{\"x\":2,\"y\":4,\"z\":6}");
  // Null for a copied value type means the zero vector, not an error.
  EXPECT_EQ(Eval("JSON.stringify(CS.Probe.Scale(null, 2))"), "{\"x\":0,\"y\":0,\"z\":0}");
  // Swap writes 2 + 5 into the holder's value field, and the script reads it back after the call.
  EXPECT_EQ(Eval("const h = {value: 0}; CS.Probe.Swap({x: 2, y: 5}, h); String(h.value)"), "7");
  EXPECT_EQ(Eval("String(new CS.Probe(4).get_Item(2))"), "42");
  // An index that is not a number gives undefined rather than being converted or raising an error.
  EXPECT_EQ(Eval("String(new CS.Probe(4).get_Item('2'))"), "undefined");
  EXPECT_EQ(Eval("CS.Probe.op_Addition(new CS.Probe(1), new CS.Probe(2)).value"), "3");
  EXPECT_EQ(Eval("new CS.Probe(5).Get(1)"), "6");
  EXPECT_EQ(Eval("new CS.Probe(5) instanceof CS.Probe"), "true");
}

TEST_F(JsEnvTest, OneWrapperPerNativeObject) {
  Probe::shared = std::make_shared<Probe>(9);
  EXPECT_EQ(Eval("CS.Probe.shared === CS.Probe.shared"), "true");
  // The write goes through the wrapper to the native object itself, so a second read and the C++
  // side both see 11.
  EXPECT_EQ(Eval("const o = CS.Probe.shared; o.value = 11; CS.Probe.shared.value"), "11");
  EXPECT_EQ(Probe::shared->value, 11);
  // A native object created by the script keeps living while native code holds it.
  Eval("CS.Probe.shared = new CS.Probe(77);");
  // No script variable holds the new object, so its wrapper may be collected here. The native
  // object has to survive through Probe::shared alone.
  env->RequestGC();
  EXPECT_EQ(Probe::shared->value, 77);
  // Objects travel as engine::Object and come back as the same script value.
  EXPECT_EQ(Eval("const t = {}; CS.Probe.Echo(t) === t"), "true");
  EXPECT_EQ(Eval("CS.Probe.Echo(CS.Probe.shared) === CS.Probe.shared"), "true");
  EXPECT_EQ(Eval("CS.Probe.Echo('s') + CS.Probe.Echo(2.5) + CS.Probe.Echo(null)"), "s2.5null");
  // A text-keyed map crosses as a plain object, both ways.
  EXPECT_EQ(Eval("JSON.stringify(CS.Probe.Counts({a: 1, 'Map/x.json': 2, '中': 0}))"),
            "{\"Map/x.json\":12,\"a\":2,\"中\":3}");
}

TEST_F(JsEnvTest, DelegatesKeepIdentityAndCarryScriptErrors) {
  Eval("globalThis.seen = []; globalThis.f = dt => seen.push(dt); CS.Probe.onTick = f;");
  ASSERT_TRUE(Probe::onTick);
  Probe::onTick(0.5f);
  EXPECT_EQ(Eval("seen.join()"), "0.5");
  // Reading the property gives back the script function itself, not a new wrapper around the
  // delegate.
  EXPECT_EQ(Eval("CS.Probe.onTick === f"), "true");
  auto first = Probe::onTick;
  Eval("CS.Probe.onTick = f;");
  // Storing the same function again gives an equal delegate, so native code can compare delegates
  // to recognise a handler. A different function compares unequal below.
  EXPECT_TRUE(first == Probe::onTick);
  Eval("CS.Probe.onTick = () => {};");
  EXPECT_FALSE(first == Probe::onTick);

  Eval("CS.Probe.onTick = function boom() { throw new Error('tick failed'); };");
  try {
    // Here native code is the caller, so the script's error has to arrive as a C++ exception with
    // the script's own stack.
    Probe::onTick(1);
    FAIL();
  } catch (const js::ScriptError& e) {
    EXPECT_EQ(e.message(), "Error: tick failed");
    EXPECT_NE(e.stack().find("boom"), std::string::npos) << e.stack();
  }
  env->Dispose();
  // Kept across a disposal (a reload): dropped at its first call with one
  // warning, and silent from then on.
  engine::LogCapture log;
  // The delegate lives in a static member and can still be called after its environment is gone.
  // Three calls stand for three frames: each must return quietly, with a single warning among
  // them.
  for (int frame = 0; frame < 3; ++frame) EXPECT_NO_THROW(Probe::onTick(1));
  EXPECT_EQ(log.Count("outlived its script environment"), 1);
  EXPECT_EQ(log.Texts(engine::LogType::Exception).size(), 0u);
}

TEST_F(JsEnvTest, StopFromAnotherThreadEndsTheScriptForGood) {
  Eval("CS.Probe.onTick = () => {};");
  engine::LogCapture log;
  // The pause gives the main thread time to enter the endless loop, so the stop has to interrupt
  // running code.
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    env->Stop("stopped by the test");
  });
  // Caught by the script, the stop must still end it.
  try {
    // Each pass catches its own error, so an ordinary exception could not leave this loop. It also
    // crosses into native code and back each time.
    Eval("for (;;) { try { CS.Probe.Throw('x'); } catch (e) {} }");
    ADD_FAILURE() << "the loop ended by itself";
  } catch (const js::ScriptError& e) {
    EXPECT_EQ(e.message(), "script stopped: stopped by the test");
  }
  stopper.join();
  // The stop lasts: new code and existing delegates keep throwing, while Tick stays callable so
  // that a frame loop can go on. This differs from a disposed environment, whose delegates only
  // warn.
  EXPECT_THROW(Eval("1"), js::ScriptError);
  EXPECT_THROW(Probe::onTick(1), js::ScriptError);
  EXPECT_NO_THROW(env->Tick());
  // Several calls above threw because of the stop, yet it is logged once.
  EXPECT_EQ(log.Count("script stopped: stopped by the test"), 1);
}

TEST_F(JsEnvTest, ByteBuffersAreShared) {
  auto bytes = engine::MakeBytes(engine::Bytes{1, 2, 3});
  Probe::shared = std::make_shared<Probe>();
  // Script buffer -> native array and back: the same bytes.
  Eval("globalThis.buf = new ArrayBuffer(4); new Uint8Array(buf)[0] = 9;");
  Eval("globalThis.back = CS.Probe.Bytes(buf); new Uint8Array(back)[1] = 8;");
  // 9 was written through the first buffer and 8 through the returned one. Seeing both here shows
  // that neither direction made a copy.
  EXPECT_EQ(Eval("new Uint8Array(buf).join()"), "9,8,0,0");
  // A typed array passes only its own window: elements 1 and 2, two bytes of the four in the
  // buffer.
  EXPECT_EQ(Eval("CS.Probe.Bytes(new Uint8Array(buf).subarray(1, 3)).byteLength"), "2");
}

TEST_F(JsEnvTest, TypesAreBuiltOnFirstUse) {
  // Registration alone does not build the type; the first mention of CS.Probe in a script does.
  EXPECT_FALSE(env->IsTypeBuilt("Probe"));
  Eval("CS.Probe");
  EXPECT_TRUE(env->IsTypeBuilt("Probe"));
  const js::TypeRecord* r = env->TypeRecordOf("Probe");
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->copy);
  // Static members are stored with a "_static" suffix, while instance members such as "value" keep
  // their plain name.
  ASSERT_TRUE(r->members.count("Twice_static"));
  EXPECT_EQ(r->members.at("Twice_static").kind, js::MemberKind::Method);
  EXPECT_EQ(r->members.at("Twice_static").mode, js::kFastBinding);
  EXPECT_EQ(r->members.at("value").kind, js::MemberKind::Property);
  EXPECT_EQ(r->members.at(".ctor").kind, js::MemberKind::Constructor);
  // The entry comes from the Indexer registration, not from a method of that name.
  EXPECT_TRUE(r->members.count("get_Item"));
  // An unknown type name reads as undefined instead of throwing, so a script can test whether a
  // type exists.
  EXPECT_EQ(Eval("String(CS.NoSuchType)"), "undefined");
}

TEST(JsEnvDebugger, OpensOnlyWhenAPortIsGiven) {
  auto loader = std::make_shared<MemLoader>();
  js::JsEnv none(loader);
  EXPECT_FALSE(none.HasDebugger());
  js::JsEnv debug(loader, 0);  // 0: any free loopback port
  EXPECT_TRUE(debug.HasDebugger());
  // A tick with no debugger client connected has to return without waiting for one.
  debug.Tick();
  // No fixture is used here, so the test disposes both environments itself; the two are alive side
  // by side until this point.
  debug.Dispose();
  none.Dispose();
}
