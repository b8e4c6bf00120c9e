#include "src/shell/android_utils.h"

#include "engine/core/application.h"
#include "engine/core/singletons.h"

namespace {
std::shared_ptr<AndroidJavaClass> g_class;
std::shared_ptr<AndroidJavaObject> g_activity;
const bool kHooked = [] {
  engine::RegisterSingletonReset("AndroidUtils", &AndroidUtils::ResetInst);
  return true;
}();
}  // namespace

engine::Handle<IOSUtils> IOSUtils::inst_;

std::optional<std::string> AndroidJavaObject::CallString(const std::string& method,
                                                         const std::vector<engine::JavaArg>& args) {
  return engine::Device::CallActivity(method, args);
}

void AndroidJavaObject::Call(const std::string& method, const std::vector<engine::JavaArg>& args) {
  engine::JavaAnswer a = engine::Device::Invoke(method, args);
  if (a.kind == engine::JavaAnswer::Kind::Raise) throw engine::ActivityCallError(a.s);
}

bool AndroidJavaObject::CallBool(const std::string& method, const std::vector<engine::JavaArg>& args) {
  engine::JavaAnswer a = engine::Device::Invoke(method, args);
  if (a.kind == engine::JavaAnswer::Kind::Default) return false;
  if (a.kind == engine::JavaAnswer::Kind::Bool) return a.b;
  if (a.kind == engine::JavaAnswer::Kind::Raise) throw engine::ActivityCallError(a.s);
  throw engine::ActivityCallError(method + " does not answer a boolean");
}

int AndroidJavaObject::CallInt(const std::string& method, const std::vector<engine::JavaArg>& args) {
  engine::JavaAnswer a = engine::Device::Invoke(method, args);
  if (a.kind == engine::JavaAnswer::Kind::Default) return 0;
  if (a.kind == engine::JavaAnswer::Kind::Int) return a.i;
  if (a.kind == engine::JavaAnswer::Kind::Raise) throw engine::ActivityCallError(a.s);
  throw engine::ActivityCallError(method + " does not answer an int");
}

std::shared_ptr<AndroidJavaObject> AndroidJavaClass::GetStaticObject(const std::string& field) {
  (void)field;  // the device layer has one activity
  return std::make_shared<AndroidJavaObject>();
}

std::shared_ptr<AndroidJavaClass> AndroidUtils::JavaClass() {
  if (!g_class) g_class = std::make_shared<AndroidJavaClass>("app.client.PlayerActivity");
  return g_class;
}

std::shared_ptr<AndroidJavaObject> AndroidUtils::JavaObject() {
  if (!g_activity) g_activity = JavaClass()->GetStaticObject("currentActivity");
  return g_activity;
}

std::optional<std::string> AndroidUtils::GetWifiMacAddress() {
  return JavaObject()->CallString("getWifiMacAddress");
}
std::optional<std::string> AndroidUtils::GetMacAddress() { return JavaObject()->CallString("getMacAddress"); }
std::optional<std::string> AndroidUtils::GetIMEI() { return JavaObject()->CallString("getIMEI"); }

void AndroidUtils::OpenWeb(const std::string& url, bool inApp) {
  JavaObject()->Call("openWeb", {engine::JavaArg(url), engine::JavaArg(inApp)});
}

void AndroidUtils::ResetInst() {
  g_class.reset();
  g_activity.reset();
}

IOSUtils* IOSUtils::Inst() {
  if (auto* p = inst_.Get()) return p;
  auto* go = engine::GameObject::Create("[IOSUtils]");
  engine::GameObject::DontDestroyOnLoad(go);
  auto* u = go->AddComponent<IOSUtils>();
  inst_ = engine::Handle<IOSUtils>(u);
  return u;
}
