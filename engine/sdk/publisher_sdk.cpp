/*
 * Routes SDK call-backs, addressed by object name and method, to the behaviours that registered
 * for them, and fires those the device profile scripts. An observed activity call enters OnCall,
 * which passes each well-formed profile entry to Send; Send posts to the main thread, where
 * Deliver looks up the handler and runs it. The registrations sit in one list without a lock, so
 * only Send may be used off the main thread. Scripted call-backs start once InstallPublisherSdk
 * has run, which the first Register sees to.
 */
#include "engine/sdk/publisher_sdk.h"

#include <atomic>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"

namespace engine::sdk {
namespace {

struct Entry {
  Handle<Behaviour> owner;
  std::string method;
  MessageHandler handler;
};

struct Router {
  std::vector<Entry> entries;
  bool hooked = false;
};

// The flag outlives a reset, which empties only the entries, so the hook is added once.
Router& R() {
  static Router r;
  if (!r.hooked) {
    r.hooked = true;
    Application::AddResetHook([] { R().entries.clear(); });
  }
  return r;
}

void Prune(Router& r) {
  std::erase_if(r.entries, [](const Entry& e) { return !e.owner; });
}

// Sends the call-backs the profile scripts for this call.
void OnCall(const ActivityCall& call) {
  nlohmann::json sdk = Device::ProfileSection("sdk");
  if (!sdk.is_object()) return;
  auto cbs = sdk.find("callbacks");
  if (cbs == sdk.end() || !cbs->is_object()) return;
  auto list = cbs->find(call.method);
  if (list == cbs->end()) return;
  std::string object = "[SDKMgr]";
  if (auto o = sdk.find("object"); o != sdk.end() && o->is_string()) object = o->get<std::string>();
  if (!list->is_array()) {
    LogWarning("device profile: sdk call-backs of " + call.method + " must be a list");
    return;
  }
  // An entry without its own target uses the default: ["m", "1"] goes to "[SDKMgr]" unless the
  // section names another object.
  for (const auto& e : *list) {
    if (e.is_array() && e.size() == 2 && e[0].is_string() && e[1].is_string()) {
      MessageRouter::Send(object, e[0].get<std::string>(), e[1].get<std::string>());
    } else if (e.is_object() && e.contains("method") && e["method"].is_string()) {
      std::string target =
          e.contains("object") && e["object"].is_string() ? e["object"].get<std::string>() : object;
      std::string arg = e.contains("arg") && e["arg"].is_string() ? e["arg"].get<std::string>() : "";
      MessageRouter::Send(target, e["method"].get<std::string>(), arg);
    } else {
      LogWarning("device profile: a call-back of " + call.method + " is neither [method, arg] nor an object");
    }
  }
}

}  // namespace

void InstallPublisherSdk() {
  static std::atomic<bool> installed{false};
  // exchange returns the old value, so one caller adds the observer; a second observer would send
  // each scripted call-back twice.
  if (installed.exchange(true)) return;
  Device::AddCallObserver(&OnCall);
}

void MessageRouter::Register(Behaviour* owner, const std::string& method, MessageHandler handler) {
  InstallPublisherSdk();
  Router& r = R();
  Prune(r);
  r.entries.push_back(Entry{Handle<Behaviour>(owner), method, std::move(handler)});
}

void MessageRouter::Unregister(Behaviour* owner) {
  Router& r = R();
  std::erase_if(r.entries, [owner](const Entry& e) { return !e.owner || e.owner.Get() == owner; });
}

void MessageRouter::Send(std::string object, std::string method, std::string arg) {
  PostToMainThread([object = std::move(object), method = std::move(method), arg = std::move(arg)] {
    Deliver(object, method, arg);
  });
}

bool MessageRouter::Deliver(const std::string& object, const std::string& method, const std::string& arg) {
  Router& r = R();
  Prune(r);
  // Copied out of the list before it runs, because a handler may register or unregister and so
  // move or destroy the entry it came from.
  MessageHandler handler;
  for (const Entry& e : r.entries) {
    Behaviour* b = e.owner.Get();
    if (b && e.method == method && b->gameObject() && b->gameObject()->name() == object) {
      handler = e.handler;
      break;
    }
  }
  if (!handler) {
    LogWarning("SDK call-back to an unknown method: " + object + "." + method);
    return false;
  }
  try {
    handler(arg);
  } catch (const std::exception& ex) {
    LogError("SDK call-back " + object + "." + method + " failed: " + ex.what());
  }
  // True means a handler was found, even if it threw.
  return true;
}

size_t MessageRouter::Count() {
  Router& r = R();
  Prune(r);
  return r.entries.size();
}

}  // namespace engine::sdk
