// Script bindings of the channel SDK manager, its listener and the SDK's
// records the script fills or receives. The manager's Login, Logout and
// isLogged are its own (plain, not awaitable); they hide the base's.
#include "engine/js/bindings.h"
#include "src/platform/quick/quick_sdk_mgr.h"

using engine::sdk::QuickErrorMsg;
using engine::sdk::QuickGameRoleInfo;
using engine::sdk::QuickOrderInfo;
using engine::sdk::QuickPayResult;
using engine::sdk::QuickUserInfo;

// The listener's login calls receive this record and SetUser puts it in the manager's userInfo.
// Its uid is what isLogged tests.
ENGINE_JS_CLASS(QuickUserInfo, "QuickUserInfo") {
  c.Constructor<>();
  c.Property("uid", &QuickUserInfo::uid);
  c.Property("userName", &QuickUserInfo::userName);
  c.Property("token", &QuickUserInfo::token);
}

// Login-failure events carry errMsg as plain text; the record itself is needed only to call the
// listener's failure methods.
ENGINE_JS_CLASS(QuickErrorMsg, "QuickErrorMsg") {
  c.Constructor<>();
  c.Property("errMsg", &QuickErrorMsg::errMsg);
}

// Script fills one of these as the manager's roleInfo before a Submit call or Pay, since those
// send its current content without checking it.
ENGINE_JS_CLASS(QuickGameRoleInfo, "QuickGameRoleInfo") {
  c.Constructor<>();
  c.Property("serverID", &QuickGameRoleInfo::serverID);
  c.Property("serverName", &QuickGameRoleInfo::serverName);
  c.Property("gameRoleName", &QuickGameRoleInfo::gameRoleName);
  c.Property("gameRoleID", &QuickGameRoleInfo::gameRoleID);
  c.Property("gameUserBalance", &QuickGameRoleInfo::gameUserBalance);
  c.Property("vipLevel", &QuickGameRoleInfo::vipLevel);
  c.Property("gameUserLevel", &QuickGameRoleInfo::gameUserLevel);
  c.Property("partyName", &QuickGameRoleInfo::partyName);
  c.Property("roleCreateTime", &QuickGameRoleInfo::roleCreateTime);
}

// Passed to the manager's Pay, which adds the current role on its own, so the order needs no role
// data.
ENGINE_JS_CLASS(QuickOrderInfo, "QuickOrderInfo") {
  c.Constructor<>();
  c.Property("goodsID", &QuickOrderInfo::goodsID);
  c.Property("goodsName", &QuickOrderInfo::goodsName);
  c.Property("goodsDesc", &QuickOrderInfo::goodsDesc);
  c.Property("quantifier", &QuickOrderInfo::quantifier);
  c.Property("cpOrderID", &QuickOrderInfo::cpOrderID);
  c.Property("callbackUrl", &QuickOrderInfo::callbackUrl);
  c.Property("extrasParams", &QuickOrderInfo::extrasParams);
  c.Property("price", &QuickOrderInfo::price);
  c.Property("amount", &QuickOrderInfo::amount);
  c.Property("count", &QuickOrderInfo::count);
}

// Reaches script as the single argument of the ON_SDK_PAY_FAILED and ON_SDK_PAY_CANCEL events.
ENGINE_JS_CLASS(QuickPayResult, "QuickPayResult") {
  c.Constructor<>();
  c.Property("orderId", &QuickPayResult::orderId);
  c.Property("cpOrderId", &QuickPayResult::cpOrderId);
  c.Property("extraParam", &QuickPayResult::extraParam);
}

// No constructor is bound: script uses the manager that the factory adds to its object.
ENGINE_JS_CLASS(QuickSDKMgr, "QuickSDKMgr") {
  c.Base<AbstructSDKMgr>();
  // Script may set either record to null: isLogged then answers false, and the role calls send a
  // blank role.
  c.Property("userInfo", &QuickSDKMgr::userInfo);
  c.Property("roleInfo", &QuickSDKMgr::roleInfo);
  // AgainInit takes whatever delegate is here, so a value set by script before consent replaces
  // the one given to Init.
  c.Property("AwakeAfterCallback", &QuickSDKMgr::AwakeAfterCallback);
  // Type is a method natively; the getter turns it into a property without a setter.
  c.Property("Type", [](QuickSDKMgr& self) { return self.Type(); });
  // Script passes a delegate while the native Init expects its own callback type, so this adapter
  // wraps one in the other.
  c.Method("Init", [](QuickSDKMgr& self, engine::Delegate<void()> callBack) {
    AbstructSDKMgr::AwakeAfterCallback cb;
    // An empty delegate is left unwrapped. Wrapping it would give Init a callback that looks set
    // and then calls nothing.
    if (callBack) cb = [callBack] { callBack(); };
    self.Init(std::move(cb));
  });
  c.Method("ShowPrivace", &QuickSDKMgr::ShowPrivace);
  c.Method("ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT", &QuickSDKMgr::ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT);
  c.Method("AgainInit", &QuickSDKMgr::AgainInit);
  // Login, Logout and isLogged map to the Quick… methods, whose native names differ so that they
  // do not clash with the base's.
  c.Method("Login", &QuickSDKMgr::QuickLogin);
  c.Method("Logout", &QuickSDKMgr::QuickLogout);
  c.Method("Exit", &QuickSDKMgr::Exit);
  c.Method("isLogged", &QuickSDKMgr::QuickIsLogged);
  c.Method("SubmitCreateRole", &QuickSDKMgr::SubmitCreateRole);
  c.Method("SubmitEnterGame", &QuickSDKMgr::SubmitEnterGame);
  c.Method("SubmitUpdateRole", &QuickSDKMgr::SubmitUpdateRole);
  // The role is not a parameter here; it is read from roleInfo at the time of the call.
  c.Method("Pay", &QuickSDKMgr::Pay);
  c.Method("GetChannelType", &QuickSDKMgr::GetChannelType);
  c.Method("GetUserId", &QuickSDKMgr::GetUserId);
  c.Method("Ver", &QuickSDKMgr::Ver);
  c.Method("GetParentChannelType", &QuickSDKMgr::GetParentChannelType);
  c.Method("GetChannelVersion", &QuickSDKMgr::GetChannelVersion);
  c.Method("GetChannelName", &QuickSDKMgr::GetChannelName);
}

// Script reaches the one listener through Inst, and its methods are bound so that script can also
// raise a result itself.
ENGINE_JS_CLASS(MyQuickSDKListener, "MyQuickSDKListener") {
  c.StaticProperty("Inst", [] { return MyQuickSDKListener::Inst(); });
  // Both keys are bound by address, not through a getter, so a write from script changes the
  // string native code reads. Change them before Init: it binds under the event key of that
  // moment, while the listener dispatches under the current one.
  c.StaticProperty("ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE",
                   &MyQuickSDKListener::ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE);
  c.StaticProperty("ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT",
                   &MyQuickSDKListener::ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT);
  c.Method("onInitSuccess", &MyQuickSDKListener::onInitSuccess);
  c.Method("onInitFailed", &MyQuickSDKListener::onInitFailed);
  // Called from script this does what the SDK's own call does: it replaces the manager's userInfo
  // and dispatches the login event.
  c.Method("onLoginSuccess", &MyQuickSDKListener::onLoginSuccess);
  c.Method("onSwitchAccountSuccess", &MyQuickSDKListener::onSwitchAccountSuccess);
  c.Method("onLoginFailed", &MyQuickSDKListener::onLoginFailed);
  c.Method("onLogoutSuccess", &MyQuickSDKListener::onLogoutSuccess);
  c.Method("onSucceed", &MyQuickSDKListener::onSucceed);
  c.Method("onFailed", &MyQuickSDKListener::onFailed);
  c.Method("onPaySuccess", &MyQuickSDKListener::onPaySuccess);
  c.Method("onPayFailed", &MyQuickSDKListener::onPayFailed);
  c.Method("onPayCancel", &MyQuickSDKListener::onPayCancel);
  c.Method("onExitSuccess", &MyQuickSDKListener::onExitSuccess);
  // This and the refusal below write the stored consent, and the refusal also quits the game, so
  // calling them from script has lasting effects.
  c.Method("onPrivaceAgree", &MyQuickSDKListener::onPrivaceAgree);
  c.Method("onPrivaceRefuse", &MyQuickSDKListener::onPrivaceRefuse);
  c.Method("onCallbackSuccess", &MyQuickSDKListener::onCallbackSuccess);
  c.Method("onCallbackFaild", &MyQuickSDKListener::onCallbackFaild);
}
