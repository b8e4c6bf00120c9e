// The UI resource loader a script installs, called from native code as the
// UI toolkit calls it: the release policy travels through the script's
// holder both ways.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/js/env.h"
#include "src/content/assets/asset_mgr.h"
#include "tests/engine/js/mem_loader.h"

using engine::ui::DestroyMethod;

TEST(AssetMgrBindings, ScriptResourceLoaderAnswersThroughItsHolder) {
  engine::Application::Get().Reset();
  auto env = std::make_unique<engine::js::JsEnv>(std::make_shared<MemLoader>());
  env->Eval(R"(
    CS.AssetMgr.LoadFairyGUIAsset = (name, ext, type, holder) => {
      globalThis.seen = name + ext + " " + type + " " + holder.value;
      holder.value = 4;
      return null;
    };)");
  DestroyMethod dm = DestroyMethod::Unload;
  EXPECT_EQ(AssetMgr::LoadFairyGUIAsset("Main_atlas0", ".png", "Texture2D", dm), nullptr);
  EXPECT_EQ(dm, DestroyMethod::Custom);
  EXPECT_EQ(env->Eval("globalThis.seen"), "Main_atlas0.png Texture2D 1");

  // A loader whose script is gone raises instead of calling into it.
  env->Dispose();
  EXPECT_ANY_THROW(AssetMgr::LoadFairyGUIAsset("Main_atlas0", ".png", "", dm));
  env.reset();
  AssetMgr::ResetInst();  // restores the name mapping
  ASSERT_TRUE(AssetMgr::LoadFairyGUIAsset);
  EXPECT_EQ(AssetMgr::LoadFairyGUIAsset("NoUnderscore", ".png", "", dm), nullptr);
  EXPECT_EQ(dm, DestroyMethod::None);
}
