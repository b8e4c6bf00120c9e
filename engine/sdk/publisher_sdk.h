// The publisher SDK stand-in behind the device layer's activity calls, and
// the router of its call-backs.
//
// The SDK answers calls through the device profile (engine/core/device.h)
// and calls back by (object name, method, one string). Call-backs cross to
// the main thread through the dispatcher, so tests may fire them from any
// thread; the router hands each to the behaviour that registered the method
// on an object of that name, and logs an unknown one at warning.
//
// The profile can script call-backs after calls:
//   "sdk": {"object": "[SDKMgr]",                       // default target
//           "callbacks": {"setSDKListener": [["onReceiveCode", "1"]],
//                         "login": [["loginSuccess", "{\"userId\": 7}"],
//                                   {"object": "Other", "method": "m", "arg": "x"}]}}
// Each call of a listed method sends its call-backs, in order.
#pragma once

#include <functional>
#include <string>

#include "engine/core/scene.h"

namespace engine::sdk {

using MessageHandler = std::function<void(const std::string& arg)>;

class MessageRouter {
 public:
  /// Registers `handler` for `method` of `owner` (addressed by its object's
  /// name). The entry goes with the behaviour. Main thread.
  static void Register(Behaviour* owner, const std::string& method, MessageHandler handler);
  /// Drops every entry of `owner`.
  static void Unregister(Behaviour* owner);
  /// Hands the message to the main thread; any thread.
  static void Send(std::string object, std::string method, std::string arg);
  /// Delivers now (main thread): answers whether a behaviour took it. The
  /// argument is never logged (it may hold a login token).
  static bool Deliver(const std::string& object, const std::string& method, const std::string& arg);
  /// Live registrations (tests).
  static size_t Count();
};

/// Installs the stand-in's scripted call-backs (idempotent; Register does it).
void InstallPublisherSdk();

}  // namespace engine::sdk
