/*
 * Connects the game to the channel SDK through a manager that sends requests and a listener that
 * receives results. Init binds the consent event, installs the listener, then either shows the
 * privacy dialog or goes straight to AgainInit. The dialog's answer comes back through the
 * listener, which stores it as a preference and dispatches the event that the manager handles.
 * Login results are written to the manager's userInfo before script is told through EventCenter.
 */
#include "src/platform/quick/quick_sdk_mgr.h"

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "src/shell/event_center.h"

using engine::sdk::QuickSDK;

namespace {
// One blank role that lives as long as the program, so Role can return a reference to it.
const engine::sdk::QuickGameRoleInfo& Empty() {
  static const engine::sdk::QuickGameRoleInfo none;
  return none;
}
}  // namespace

// Bind and Unbind both take their target from here, so a binding is removed under the same
// component that made it.
engine::Object QuickSDKMgr::Self() { return engine::Object(std::make_shared<engine::ComponentRef>(this)); }

// The script may have set roleInfo to null.
const engine::sdk::QuickGameRoleInfo& QuickSDKMgr::Role() { return roleInfo ? *roleInfo : Empty(); }

void QuickSDKMgr::Init(AbstructSDKMgr::AwakeAfterCallback callBack) {
  // An empty callback is stored as an empty delegate, so the test in AgainInit still recognises
  // it.
  AwakeAfterCallback = callBack ? engine::Delegate<void()>(std::move(callBack)) : engine::Delegate<void()>();
  const std::string& key = MyQuickSDKListener::ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT;
  // Removes the binding of an earlier Init; otherwise one consent would run the handler twice.
  EventCenter::Unbind(key, Self());
  // Lambdas cannot be compared, so the binding carries an identity made of this object and the
  // method name.
  EventCenter::Bind(key, Self(),
                    engine::Delegate<void(const engine::Object&, const engine::ObjectArray&)>::WithIdentity(
                        engine::Object(std::make_shared<engine::MethodIdentity>(
                            this, "ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT")),
                        [this](const engine::Object& t, const engine::ObjectArray& a) {
                          ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT(t, a);
                        }));
  // Must come before the dialog, whose answer arrives through the listener.
  QuickSDK::setListener(MyQuickSDKListener::Inst());
  // The default 0 makes a first start, with nothing stored, show the dialog; a stored 1 skips it.
  if (engine::PlayerPrefs::GetInt(MyQuickSDKListener::ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE, 0) < 1) {
    ShowPrivace();
    return;
  }
  AgainInit();
}

void QuickSDKMgr::OnDestroy() {
  // The bound lambda holds a bare `this`, so it must not outlive the component.
  EventCenter::Unbind(MyQuickSDKListener::ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT, Self());
}

void QuickSDKMgr::ShowPrivace() {
  engine::LogInfo("ShowPrivace========来调起隐私弹窗");
  QuickSDK::showPrivace();
}

void QuickSDKMgr::ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT(const engine::Object& target,
                                                      const engine::ObjectArray& args) {
  (void)target;
  (void)args;
  // The event is sent for a refusal too, and its argument is ignored: the stored preference
  // decides. After a refusal it is 0 and nothing happens.
  if (engine::PlayerPrefs::GetInt(MyQuickSDKListener::ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE, 0) > 0) AgainInit();
}

// The continuation follows the init call directly and does not wait for onInitSuccess, which only
// logs. Called again, it initialises the SDK but finds no continuation unless one was set since.
void QuickSDKMgr::AgainInit() {
  QuickSDK::init();
  // Taken and cleared first: start-up goes on once per Init.
  engine::Delegate<void()> cb = std::move(AwakeAfterCallback);
  AwakeAfterCallback = engine::Delegate<void()>();
  if (cb) cb();
}

void QuickSDKMgr::QuickLogin() { QuickSDK::login(); }
void QuickSDKMgr::QuickLogout() { QuickSDK::logout(); }
void QuickSDKMgr::Exit() { QuickSDK::exit(); }
// Logged in means a user record with a non-empty uid; onLogoutSuccess ends that by setting the
// record to null.
bool QuickSDKMgr::QuickIsLogged() const { return userInfo && !userInfo->uid.empty(); }
// The three submits send roleInfo as it stands, so script must fill it first; a null one goes out
// as the blank role.
void QuickSDKMgr::SubmitCreateRole() { QuickSDK::createRole(Role()); }
void QuickSDKMgr::SubmitEnterGame() { QuickSDK::enterGame(Role()); }
void QuickSDKMgr::SubmitUpdateRole() { QuickSDK::updateRole(Role()); }
// A null order is not skipped: the SDK gets a blank one, together with the current role.
void QuickSDKMgr::Pay(const std::shared_ptr<engine::sdk::QuickOrderInfo>& orderInfo) {
  static const engine::sdk::QuickOrderInfo none;
  QuickSDK::pay(orderInfo ? *orderInfo : none, Role());
}
int QuickSDKMgr::GetChannelType() { return QuickSDK::channelType(); }
std::string QuickSDKMgr::GetUserId() { return QuickSDK::userId(); }
std::string QuickSDKMgr::Ver() { return QuickSDK::sdkVersion(); }
std::string QuickSDKMgr::GetParentChannelType() { return QuickSDK::parentChannelType(); }
std::string QuickSDKMgr::GetChannelVersion() { return QuickSDK::channelVersion(); }
std::string QuickSDKMgr::GetChannelName() { return QuickSDK::channelName(); }

// The cast gives null both when no manager is published and when it is of another kind.
QuickSDKMgr* QuickSDKMgr::Current() { return dynamic_cast<QuickSDKMgr*>(AbstructSDKMgr::Current()); }

// The listener.

namespace {
engine::Handle<engine::Behaviour> g_listener;
}

// The handle is checked on each call, so the listener is built again only if the old one no longer
// resolves.
MyQuickSDKListener* MyQuickSDKListener::Inst() {
  if (auto* l = dynamic_cast<MyQuickSDKListener*>(g_listener.Get())) return l;
  auto* go = engine::GameObject::Create(ObjectName);
  engine::GameObject::DontDestroyOnLoad(go);
  auto* l = go->AddComponent<MyQuickSDKListener>();
  g_listener = engine::Handle<engine::Behaviour>(l);
  return l;
}

// The user is kept on the manager, not here, so isLogged and script read one place. `from` serves
// only the warning, and a null user clears the record.
void MyQuickSDKListener::SetUser(std::shared_ptr<engine::sdk::QuickUserInfo> user, const char* from) {
  QuickSDKMgr* mgr = QuickSDKMgr::Current();
  if (!mgr) {
    engine::LogWarning(std::string("MyQuickSDKListener.") + from +
                       ": the SDK manager is not the channel SDK's; the user is not kept");
    return;
  }
  mgr->userInfo = std::move(user);
}

void MyQuickSDKListener::onInitSuccess() {
  engine::LogInfo("MyQuickSDKListener.onInitSuccess: 渠道 SDK 初始化成功");
}

void MyQuickSDKListener::onInitFailed(std::shared_ptr<engine::sdk::QuickErrorMsg> error) {
  engine::LogError("MyQuickSDKListener.onInitFailed: " + (error ? error->errMsg : std::string()));
}

void MyQuickSDKListener::onLoginSuccess(std::shared_ptr<engine::sdk::QuickUserInfo> user) {
  // The user is stored before the event goes out, so its handlers already see the login.
  SetUser(std::move(user), "onLoginSuccess");
  engine::LogInfo("登录成功了！！");
  EventCenter::Dispatch("ON_SDK_LOGIN_SUCCESS");
}

void MyQuickSDKListener::onSwitchAccountSuccess(std::shared_ptr<engine::sdk::QuickUserInfo> user) {
  SetUser(std::move(user), "onSwitchAccountSuccess");
  EventCenter::Dispatch("ON_SDK_SWITCH_ACCOUNT_SUCCESS");
}

void MyQuickSDKListener::onLoginFailed(std::shared_ptr<engine::sdk::QuickErrorMsg> error) {
  engine::LogInfo("登录失败了！！");
  // Script receives the message text alone, empty when the SDK gives no error record.
  EventCenter::Dispatch("ON_SDK_LOGIN_FAILED", {engine::Object(error ? error->errMsg : std::string())});
}

void MyQuickSDKListener::onLogoutSuccess() {
  // Cleared before the event, so its handlers find isLogged false.
  SetUser(nullptr, "onLogoutSuccess");
  EventCenter::Dispatch("ON_SDK_LOGOUT_SUCCESS");
}

void MyQuickSDKListener::onSucceed(const std::string& infos) {
  engine::LogInfo("MyQuickSDKListener.onSucceed: " + infos);
}

void MyQuickSDKListener::onFailed(const std::string& message) {
  engine::LogError("MyQuickSDKListener.onFailed, Detail: " + message);
}

void MyQuickSDKListener::onPaySuccess(std::shared_ptr<engine::sdk::QuickPayResult> result) {
  // Success is only logged, while failure and cancel are passed on as events.
  engine::LogInfo("MyQuickSDKListener.onPaySuccess, orderId: " + (result ? result->orderId : std::string()));
}

void MyQuickSDKListener::onPayFailed(std::shared_ptr<engine::sdk::QuickPayResult> result) {
  // The whole record is the event's argument, and it may be null.
  EventCenter::Dispatch("ON_SDK_PAY_FAILED", {engine::Object(std::move(result))});
}

void MyQuickSDKListener::onPayCancel(std::shared_ptr<engine::sdk::QuickPayResult> result) {
  EventCenter::Dispatch("ON_SDK_PAY_CANCEL", {engine::Object(std::move(result))});
}

// Leaves the game only once the SDK confirms the exit that Exit asked for.
void MyQuickSDKListener::onExitSuccess() { QuickSDK::exitGame(); }

void MyQuickSDKListener::onPrivaceAgree() {
  engine::LogInfo("MyQuickSDKListener.onPrivaceAgree: 用户同意隐私协议");
  // Must be stored before the dispatch, because the manager's handler reads the preference to
  // decide whether to go on.
  engine::PlayerPrefs::SetInt(ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE, 1);
  EventCenter::Dispatch(ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT, {engine::Object(true)});
}

void MyQuickSDKListener::onPrivaceRefuse() {
  // Storing 0 keeps the handler from going on and makes the next Init show the dialog again.
  // Quitting comes last, after the event's handlers have been told.
  engine::PlayerPrefs::SetInt(ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE, 0);
  EventCenter::Dispatch(ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT, {engine::Object(false)});
  QuickSDK::exitGame();
}

void MyQuickSDKListener::onCallbackSuccess(const std::string& msg) {
  engine::LogInfo("MyQuickSDKListener.onCallbackSuccess: " + msg);
}

void MyQuickSDKListener::onCallbackFaild(const std::string& msg) {
  engine::LogInfo("MyQuickSDKListener.onCallbackFaild: " + msg);
}
