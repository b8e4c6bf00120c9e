// Script bindings of AbstructSDKMgr. A manager is a behaviour made by the
// start-up, so the script has no constructor; Type and isLoggedWithPlatform
// are read-only.
#include "engine/core/delegate.h"
#include "engine/js/bindings.h"
#include "src/platform/abstruct_sdk_mgr.h"

// The member pointers below name virtual methods, so a call from the script runs the override of
// the actual manager even though only the base is bound.
ENGINE_JS_CLASS(AbstructSDKMgr, "AbstructSDKMgr") {
  c.Property("isLoggedWithPlatform", [](AbstructSDKMgr& self) { return self.isLoggedWithPlatform(); });
  c.Property("Type", [](AbstructSDKMgr& self) { return self.Type(); });
  c.Method("Init", [](AbstructSDKMgr& self, engine::Delegate<void()> callback) {
    AbstructSDKMgr::AwakeAfterCallback cb;
    // A null delegate leaves cb empty, because a wrapping lambda would always test as set and hide
    // from Init that there is nothing to call. The capture is by copy, so the callback stays
    // usable after this call returns.
    if (callback) cb = [callback] { callback(); };
    self.Init(std::move(cb));
  });
  c.Method("isLogged", &AbstructSDKMgr::isLogged);
  c.Method("isAuthenticated", &AbstructSDKMgr::isAuthenticated);
  c.Method("Login", &AbstructSDKMgr::Login);
  c.Method("Logout", &AbstructSDKMgr::Logout);
  c.Method("HasTestQualification", &AbstructSDKMgr::HasTestQualification);
  // A member pointer carries no default arguments, so the 0 from the declaration has to be
  // repeated here.
  c.Method("SetLanguage", &AbstructSDKMgr::SetLanguage, engine::js::Defaults(0));
  c.Method("StartupAntiAddiction", &AbstructSDKMgr::StartupAntiAddiction);
  c.Method("ExitAntiAddiction", &AbstructSDKMgr::ExitAntiAddiction);
  c.Method("GetAntiAddictionToken", &AbstructSDKMgr::GetAntiAddictionToken);
  c.Method("GetPlayerAgeRange", &AbstructSDKMgr::GetPlayerAgeRange);
  c.Method("GetPlayerRemainingTime", &AbstructSDKMgr::GetPlayerRemainingTime);
  c.Method("ConfirmAntiAddictionEnterGame", &AbstructSDKMgr::ConfirmAntiAddictionEnterGame);
  c.Method("ConfirmAntiAddictionLeaveGame", &AbstructSDKMgr::ConfirmAntiAddictionLeaveGame);
  c.Method("ShowBillboard", &AbstructSDKMgr::ShowBillboard);
  c.Method("UpdateGame", &AbstructSDKMgr::UpdateGame);
}
