// ManualGC reaches the heap of each live script environment, and only while
// it lives.
#include <gtest/gtest.h>

#include "engine/core/gc.h"
#include "engine/js/env.h"
#include "src/utility/common_utility_ts_only.h"
#include "tests/engine/js/mem_loader.h"

namespace {

TEST(GcHook, ManualGCCollectsTheScriptHeap) {
  engine::js::JsEnv env(std::make_shared<MemLoader>());
  env.Eval("globalThis.ref = new WeakRef({ big: new Array(1000).fill(1) }); 0");
  env.Tick();  // ends the job that made it: the target is no longer kept
  EXPECT_EQ(env.Eval("String(ref.deref() !== undefined)"), "true");
  env.Tick();
  CommonUtilityTSOnly::ManualGC();
  EXPECT_EQ(env.Eval("String(ref.deref() === undefined)"), "true");
}

TEST(GcHook, ADisposedEnvironmentLeavesTheCollectors) {
  int before = engine::GarbageCollector::collections();
  {
    engine::js::JsEnv env(std::make_shared<MemLoader>());
    env.Dispose();
  }
  CommonUtilityTSOnly::ManualGC();  // nothing left to reach a disposed isolate
  EXPECT_EQ(engine::GarbageCollector::collections(), before + 1);
}

}  // namespace
