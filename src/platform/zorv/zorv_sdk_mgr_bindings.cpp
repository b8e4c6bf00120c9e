// Script bindings of ZorvSDKMgr and ZorvToken.
//
// ZorvSDKMgr: the interface table counts 88 call-backs, but the members it
// names give 87 (constructor entry, 4 fields with 3 setters, 25 constants,
// the 3 overrides, 38 SDK calls, getZorvToken, isEmulator, 9 call-backs and
// the 2 reports); nothing unnamed is bound to make up the difference, and
// never the signing key. ZorvSDKEvent is not bound.
#include "engine/js/bindings.h"
#include "src/platform/zorv/zorv_sdk_mgr.h"

namespace js = engine::js;
using Text = std::optional<std::string>;

ENGINE_JS_CLASS(ZorvToken, "ZorvToken") {
  c.Constructor<>();
  c.Constructor([](int32_t userId, const Text& sdkUserId, const Text& userName, const Text& sdkUserName,
                   bool isAdult, const Text& token, const Text& extend) {
    return std::make_shared<ZorvToken>(userId, sdkUserId, userName, sdkUserName, isAdult, token, extend);
  });
  c.Constructor([](const Text& errorMsg) { return std::make_shared<ZorvToken>(errorMsg); });
  c.Property("success", &ZorvToken::success);
  c.Property("userId", &ZorvToken::userId);
  c.Property("sdkUserId", &ZorvToken::sdkUserId);
  c.Property("userName", &ZorvToken::userName);
  c.Property("sdkUserName", &ZorvToken::sdkUserName);
  c.Property("isAdult", &ZorvToken::isAdult);
  c.Property("token", &ZorvToken::token);
  c.Property("timestamp", &ZorvToken::timestamp);
  c.Property("extend", &ZorvToken::extend);
  c.Property("errorMsg", &ZorvToken::errorMsg);
  c.Method("isSuccess", &ZorvToken::isSuccess);
  c.Method("setSuccess", &ZorvToken::setSuccess);
  c.Method("getUserId", &ZorvToken::getUserId);
  c.Method("setUserId", &ZorvToken::setUserId);
  c.Method("getSdkUserId", &ZorvToken::getSdkUserId);
  c.Method("setSdkUserId", &ZorvToken::setSdkUserId);
  c.Method("getUserName", &ZorvToken::getUserName);
  c.Method("setUserName", &ZorvToken::setUserName);
  c.Method("getSdkUserName", &ZorvToken::getSdkUserName);
  c.Method("setSdkUserName", &ZorvToken::setSdkUserName);
  c.Method("getIsAdult", &ZorvToken::getIsAdult);
  c.Method("setIsAdult", &ZorvToken::setIsAdult);
  c.Method("getToken", &ZorvToken::getToken);
  c.Method("setToken", &ZorvToken::setToken);
  c.Method("getTimestamp", &ZorvToken::getTimestamp);
  c.Method("setTimestamp", &ZorvToken::setTimestamp);
  c.Method("getExtend", &ZorvToken::getExtend);
  c.Method("setExtend", &ZorvToken::setExtend);
  c.Method("getErrorMsg", &ZorvToken::getErrorMsg);
  c.Method("setErrorMsg", &ZorvToken::setErrorMsg);
  c.Method("toString", &ZorvToken::toString);
}

ENGINE_JS_CLASS(ZorvSDKMgr, "ZorvSDKMgr") {
  c.Base<AbstructSDKMgr>();
  c.Property("BiUrl", [](ZorvSDKMgr& self) { return self.BiUrl(); });
  c.Property("sdkInited", &ZorvSDKMgr::sdkInited);
  c.Property("loggined", &ZorvSDKMgr::loggined);
  c.Property("zorvToken", &ZorvSDKMgr::zorvToken);

  c.Constant("CODE_NO_NETWORK", ZorvSDKMgr::CODE_NO_NETWORK);
  c.Constant("CODE_INIT_SUCCESS", ZorvSDKMgr::CODE_INIT_SUCCESS);
  c.Constant("CODE_INIT_FAIL", ZorvSDKMgr::CODE_INIT_FAIL);
  c.Constant("CODE_UNINIT", ZorvSDKMgr::CODE_UNINIT);
  c.Constant("CODE_LOGIN_SUCCESS", ZorvSDKMgr::CODE_LOGIN_SUCCESS);
  c.Constant("CODE_LOGIN_FAIL", ZorvSDKMgr::CODE_LOGIN_FAIL);
  c.Constant("CODE_UNLOGIN", ZorvSDKMgr::CODE_UNLOGIN);
  c.Constant("CODE_LOGOUT_SUCCESS", ZorvSDKMgr::CODE_LOGOUT_SUCCESS);
  c.Constant("CODE_LOGOUT_FAIL", ZorvSDKMgr::CODE_LOGOUT_FAIL);
  c.Constant("CODE_PAY_SUCCESS", ZorvSDKMgr::CODE_PAY_SUCCESS);
  c.Constant("CODE_PAY_FAIL", ZorvSDKMgr::CODE_PAY_FAIL);
  c.Constant("CODE_PARAM_ERROR", ZorvSDKMgr::CODE_PARAM_ERROR);
  c.Constant("CODE_PARAM_NOT_COMPLETE", ZorvSDKMgr::CODE_PARAM_NOT_COMPLETE);
  c.Constant("CODE_SUBMIT_EXTRA_DADA_SUCCESS", ZorvSDKMgr::CODE_SUBMIT_EXTRA_DADA_SUCCESS);
  c.Constant("CODE_UPDATE_URL", ZorvSDKMgr::CODE_UPDATE_URL);
  c.Constant("CODE_GET_ONLINE_TIME", ZorvSDKMgr::CODE_GET_ONLINE_TIME);
  c.Constant("TYPE_SELECT_SERVER", ZorvSDKMgr::TYPE_SELECT_SERVER);
  c.Constant("TYPE_CREATE_ROLE", ZorvSDKMgr::TYPE_CREATE_ROLE);
  c.Constant("TYPE_ENTER_GAME", ZorvSDKMgr::TYPE_ENTER_GAME);
  c.Constant("TYPE_LEVEL_UP", ZorvSDKMgr::TYPE_LEVEL_UP);
  c.Constant("TYPE_EXIT_GAME", ZorvSDKMgr::TYPE_EXIT_GAME);
  c.Constant("gameTag", std::string(ZorvSDKMgr::gameTag));
  c.Constant("submitBiMaxNum", ZorvSDKMgr::submitBiMaxNum);
  c.Constant("ZorvActiveBiEventCacheKey", std::string(ZorvSDKMgr::ZorvActiveBiEventCacheKey));
  c.Constant("ZorvR5VBiEventCacheKey", std::string(ZorvSDKMgr::ZorvR5VBiEventCacheKey));

  // The overrides.
  c.Property("Type", [](ZorvSDKMgr& self) { return self.Type(); });
  c.Method("Init", [](ZorvSDKMgr& self, engine::Delegate<void()> callback) {
    AbstructSDKMgr::AwakeAfterCallback cb;
    if (callback) cb = [callback] { callback(); };
    self.Init(std::move(cb));
  });
  c.Method("isLogged", &ZorvSDKMgr::isLogged);

  c.Method("login", &ZorvSDKMgr::login);
  c.Method("logout", &ZorvSDKMgr::logout);
  c.Method("switchLogin", &ZorvSDKMgr::switchLogin);
  c.Method("exit", &ZorvSDKMgr::exit);
  c.Method("setSDKListener", &ZorvSDKMgr::setSDKListener);
  c.Method("showAccountCenter", &ZorvSDKMgr::showAccountCenter);
  c.Method("toast", &ZorvSDKMgr::toast);
  c.Method("pay", &ZorvSDKMgr::pay);
  c.Method("submitExtraData", &ZorvSDKMgr::submitExtraData);
  c.Method("isSupportShowAccountCenter", &ZorvSDKMgr::isSupportShowAccountCenter);
  c.Method("getAppID", &ZorvSDKMgr::getAppID);
  c.Method("getChannelID", &ZorvSDKMgr::getChannelID);
  c.Method("getSubChannelID", &ZorvSDKMgr::getSubChannelID);
  c.Method("getVersionNum", &ZorvSDKMgr::getVersionNum);
  for (const char* name : {"getAppKey",
                           "getChannelName",
                           "getSubChannelName",
                           "getUserID",
                           "getZorvTokenStr",
                           "getDeviceUID",
                           "getNetworkType",
                           "getImei",
                           "getSDKVersion",
                           "getSDKExtension",
                           "getCommonInfo",
                           "getVersionName",
                           "getBuildInfo_MANUFACTURER",
                           "getBuildInfo_BRAND",
                           "getBuildInfo_BOARD",
                           "getBuildInfo_DEVICE",
                           "getBuildInfo_MODEL",
                           "getBuildInfo_DISPLAY",
                           "getBuildInfo_PRODUCT",
                           "getBuildInfo_FINGERPRINT",
                           "getBuildInfo_ID",
                           "getBuildInfo_SERIAL",
                           "getBuildInfo_TAGS"}) {
    std::string method = name;
    c.Method(method, [method](ZorvSDKMgr& self) { return self.GetText(method); });
  }
  c.Method("getDeviceIDRandom", &ZorvSDKMgr::getDeviceIDRandom);
  c.Method("getZorvToken", &ZorvSDKMgr::getZorvToken);
  c.Method("isEmulator", &ZorvSDKMgr::isEmulator);

  c.Method("myLogout", &ZorvSDKMgr::myLogout);
  c.Method("mySwitchLogin", &ZorvSDKMgr::mySwitchLogin);
  c.Method("myExit", &ZorvSDKMgr::myExit);
  c.Method("onReceiveCode", &ZorvSDKMgr::onReceiveCode);
  c.Method("loginSuccess", &ZorvSDKMgr::loginSuccess);
  c.Method("loginFail", &ZorvSDKMgr::loginFail);
  c.Method("onSwitchAccount", &ZorvSDKMgr::onSwitchAccount);
  c.Method("onLogout", &ZorvSDKMgr::onLogout);
  c.Method("onNoSupportShowAccountCenter", &ZorvSDKMgr::onNoSupportShowAccountCenter);

  c.Method("submitActiveBiData", &ZorvSDKMgr::submitActiveBiData);
  c.Method("SubmitR5VBiData", &ZorvSDKMgr::SubmitR5VBiData);
}
