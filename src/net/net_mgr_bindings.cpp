// Script bindings of NetMgr: each operation taking a socket type is offered
// with the type first and its integer twin second (both read a number).
#include "engine/js/bindings.h"
#include "src/net/net_mgr.h"

ENGINE_JS_CLASS(NetMgr, "NetMgr") {
  c.Constructor<>();
  c.StaticProperty("Instance", []() { return NetMgr::Instance(); });
  c.Method("Connect",
           static_cast<void (NetMgr::*)(GameSocketType, const std::string&, int)>(&NetMgr::Connect));
  c.Method("Connect", static_cast<void (NetMgr::*)(int, const std::string&, int)>(&NetMgr::Connect));
  c.Method("Disconnect", static_cast<void (NetMgr::*)(GameSocketType)>(&NetMgr::Disconnect));
  c.Method("Disconnect", static_cast<void (NetMgr::*)(int)>(&NetMgr::Disconnect));
  c.Method("DisconnectAll", &NetMgr::DisconnectAll);
  c.Method("SendMessage", static_cast<void (NetMgr::*)(GameSocketType, int, int, const engine::ByteArray&)>(
                              &NetMgr::SendMessage));
  c.Method("SendMessage",
           static_cast<void (NetMgr::*)(int, int, int, const engine::ByteArray&)>(&NetMgr::SendMessage));
  c.Method("HasSocket", static_cast<bool (NetMgr::*)(GameSocketType) const>(&NetMgr::HasSocket));
  c.Method("HasSocket", static_cast<bool (NetMgr::*)(int) const>(&NetMgr::HasSocket));
}
