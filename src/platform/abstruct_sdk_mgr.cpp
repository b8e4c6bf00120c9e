/*
 * Supplies the base manager's default answers and the shared slot: the awaitable operations here
 * finish at once with false through Ready, while Publish and Current write and read
 * GlobalVar::SDKMgr.
 */
#include "src/platform/abstruct_sdk_mgr.h"

engine::Task<bool> AbstructSDKMgr::Ready(bool v) { co_return v; }

engine::Task<bool> AbstructSDKMgr::isLogged() { return Ready(false); }
engine::Task<bool> AbstructSDKMgr::isAuthenticated() { return Ready(false); }
engine::Task<bool> AbstructSDKMgr::Login(int loginType) {
  (void)loginType;
  return Ready(false);
}
engine::Task<bool> AbstructSDKMgr::Logout() { return Ready(false); }
engine::Task<bool> AbstructSDKMgr::HasTestQualification() { return Ready(false); }
engine::Task<bool> AbstructSDKMgr::SetLanguage(int language) {
  (void)language;
  return Ready(false);
}
engine::Task<bool> AbstructSDKMgr::UpdateGame() { return Ready(false); }

AbstructSDKMgr* AbstructSDKMgr::Current() {
  // A slot without a ComponentRef and a component of another type both end in null.
  auto ref = GlobalVar::SDKMgr.As<engine::ComponentRef>();
  return ref ? dynamic_cast<AbstructSDKMgr*>(ref->Get()) : nullptr;
}

void AbstructSDKMgr::Publish(AbstructSDKMgr* mgr) {
  GlobalVar::SDKMgr = mgr ? engine::Object(std::make_shared<engine::ComponentRef>(mgr)) : engine::Object();
}
