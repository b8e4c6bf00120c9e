// What the TapTap script cases need besides the bindings: a TapTap manager
// made on the spot, the charge table, the device profile, the stand-ins'
// answers and recorded calls, frame waits and a log capture.
#include <v8.h>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/js/bindings.h"
#include "engine/js/env.h"
#include "engine/sdk/purchasing.h"
#include "engine/sdk/taptap_sdk.h"
#include "src/config/config_mgr.h"
#include "src/platform/taptap/taptap_sdk_mgr.h"

namespace bindings_test {

class TapTapProbe {};

std::unique_ptr<engine::LogCapture> g_log;

engine::Task<bool> WaitFrames(int n) {
  co_await engine::Frames(n);
  co_return true;
}

// The charge table with these ids in rows 1, 2, ...; the other sections
// empty and the audio record last.
void LoadCharges(const std::vector<int>& ids) {
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i)
    text += std::to_string(i + 1) + "\r\n" + std::to_string(ids[i]) + "\r\n";
  for (int k = 1; k < 13; ++k) text += "#";
  text += "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";
  ConfigMgr::Parse_Unpacked(std::move(text));
}

}  // namespace bindings_test

using bindings_test::TapTapProbe;

ENGINE_JS_CLASS(TapTapProbe, "TapTapProbe") {
  c.StaticMethod("Make", [] {
    auto* go = engine::GameObject::Create("[SDKMgr]");
    auto* m = go->AddComponent<TapTapSDKMgr>();
    AbstructSDKMgr::Publish(m);
    m->Init(nullptr);
    return m;
  });
  // The host registers this call-back signature; the bare runner does not.
  c.StaticMethod("AllowComplianceCallBacks", [] {
    engine::js::JsEnv::From(v8::Isolate::GetCurrent())->RegisterDelegate<void(int, const std::string&)>();
  });
  c.StaticMethod("LoadCharges", &bindings_test::LoadCharges);
  c.StaticMethod("SetProfile", [](const std::string& json) { return engine::Device::SetProfileJson(json); });
  c.StaticMethod("QueueTapTap", [](const std::string& method, const std::string& answer) {
    engine::sdk::TapTapStandIn::Queue(method, nlohmann::json::parse(answer));
  });
  c.StaticMethod("QueueStore", [](const std::string& method, const std::string& answer) {
    engine::sdk::purchasing::PurchasingStandIn::Queue(method, nlohmann::json::parse(answer));
  });
  c.StaticMethod("FireCompliance", [](int code, const std::string& msg) {
    engine::sdk::TapTapStandIn::FireCompliance(code, msg);
  });
  c.StaticMethod("TapTapCalls", [](const std::string& method) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& call : engine::sdk::TapTapStandIn::CallsOf(method)) out.push_back(call.args);
    return out.dump();
  });
  c.StaticMethod("StoreCalls", [](const std::string& method) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& call : engine::sdk::purchasing::PurchasingStandIn::CallsOf(method)) out.push_back(call.args);
    return out.dump();
  });
  c.StaticMethod("Frames", &bindings_test::WaitFrames);
  c.StaticMethod("StartLog", [] { bindings_test::g_log = std::make_unique<engine::LogCapture>(); });
  c.StaticMethod("LogCount", [](const std::string& needle) {
    return bindings_test::g_log ? bindings_test::g_log->Count(needle) : 0;
  });
}
