/*
 * Builds the SDK manager for a type number and starts it, running the start-up continuation
 * through the manager's Init or directly when there is no manager.
 */
#include "src/platform/factory/sdk_mgr_factory.h"

#include <memory>

#include "src/platform/quick/quick_sdk_mgr.h"
#include "src/platform/taptap/taptap_sdk_mgr.h"
#include "src/platform/zorv/zorv_sdk_mgr.h"

AbstructSDKMgr* SDKMgrFactory::Create(int type) {
  // The object is made before the type is looked at, so it exists even when no manager is added.
  auto* go = engine::GameObject::Create("[SDKMgr]");
  AbstructSDKMgr* mgr = nullptr;
  // Types without a manager built here add nothing.
  if (type == static_cast<int>(SDKType::Zorv)) mgr = go->AddComponent<ZorvSDKMgr>();
  if (type == static_cast<int>(SDKType::TapTap)) mgr = go->AddComponent<TapTapSDKMgr>();
  if (type == static_cast<int>(SDKType::Quick)) mgr = go->AddComponent<QuickSDKMgr>();
  AbstructSDKMgr::Publish(mgr);
  return mgr;
}

AbstructSDKMgr* SDKMgrFactory::Start(int type, std::function<void()> awakeAfter) {
  AbstructSDKMgr* mgr = Create(type);
  if (!mgr) {
    if (awakeAfter) awakeAfter();
    return nullptr;
  }
  // The flag is shared because the lambda may be copied; every copy then sees that the
  // continuation has run.
  auto called = std::make_shared<bool>(false);
  mgr->Init([called, awakeAfter] {
    if (*called) return;
    *called = true;
    if (awakeAfter) awakeAfter();
  });
  engine::GameObject::DontDestroyOnLoad(mgr->gameObject());
  return mgr;
}
