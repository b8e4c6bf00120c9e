// The table keeps the servers by socket type, TCP and KCP alike. A removed
// server moves to `retired_` and stays alive until its close has been
// delivered ("SocketOnClose"); the server then posts a prune, which joins any
// thread it has and drops it. Servers are freed only there, never inside a
// call that may run in their own tick.
//
// Re-entry: a KCP server dispatches "SocketOnClose" inside its Disconnect, so
// an entry always leaves the table before its server is told to disconnect;
// a close handler that connects again finds a free slot and keeps its server.
#include "src/net/net_mgr.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/singletons.h"
#include "src/net/socket_server.h"

NetMgr* NetMgr::Instance() { return engine::SingletonSlot<NetMgr>::GetOrMake(); }

std::optional<NetMgr::Slot>* NetMgr::FindSlot(GameSocketType socketType) {
  if (!_socketDict) return nullptr;
  for (auto& s : *_socketDict)
    if (s && s->type == socketType) return &s;
  return nullptr;
}

GameSocketServer* NetMgr::FindAny(GameSocketType socketType) const {
  auto* self = const_cast<NetMgr*>(this);
  auto* slot = self->FindSlot(socketType);
  return slot ? (*slot)->server.get() : nullptr;
}

SocketServer* NetMgr::Find(GameSocketType socketType) const {
  return dynamic_cast<SocketServer*>(FindAny(socketType));
}

KcpSocketServer* NetMgr::FindKcp(GameSocketType socketType) const {
  return dynamic_cast<KcpSocketServer*>(FindAny(socketType));
}

void NetMgr::Retire(std::shared_ptr<GameSocketServer> server) {
  if (server) retired_.push_back(std::move(server));
}

void NetMgr::Store(GameSocketType socketType, std::shared_ptr<GameSocketServer> server) {
  if (!_socketDict) _socketDict.emplace();
  if (auto* slot = FindSlot(socketType)) {
    // The entry keeps its place, as a keyed replace does.
    auto old = std::move((*slot)->server);
    (*slot)->server = std::move(server);
    Retire(old);
    old->Disconnect();
  } else if (!free_slots_.empty()) {
    size_t i = free_slots_.back();
    free_slots_.pop_back();
    (*_socketDict)[i] = Slot{socketType, std::move(server)};
  } else {
    _socketDict->push_back(Slot{socketType, std::move(server)});
  }
}

std::shared_ptr<GameSocketServer> NetMgr::Take(GameSocketType socketType) {
  auto* slot = FindSlot(socketType);
  if (!slot) return nullptr;
  auto server = std::move((*slot)->server);
  slot->reset();
  free_slots_.push_back(static_cast<size_t>(slot - _socketDict->data()));
  Retire(server);
  return server;
}

void NetMgr::Connect(GameSocketType socketType, const std::string& ip, int port) {
  // The old server's close (a KCP server's comes at once) must not find its
  // successor in the table, so the old one leaves first.
  if (auto old = Take(socketType)) old->Disconnect();
  auto server = std::make_shared<SocketServer>(socketType);
  Store(socketType, server);
  server->Connect(ip, port);
}

void NetMgr::ConnectKcp(GameSocketType socketType, const std::string& ip, int port,
                        KcpSocketServer::Options options) {
  if (auto old = Take(socketType)) old->Disconnect();
  auto server = std::make_shared<KcpSocketServer>(socketType, std::move(options));
  Store(socketType, server);
  server->Connect(ip, port);
}

void NetMgr::Disconnect(GameSocketType socketType) {
  engine::LogWarning("断开链接啊");
  if (auto server = Take(socketType)) server->Disconnect();
}

void NetMgr::DisconnectAll() {
  if (!_socketDict) return;
  std::vector<Slot> entries;
  for (auto& s : *_socketDict)
    if (s) entries.push_back(*s);
  _socketDict->clear();
  free_slots_.clear();
  for (auto& e : entries) Retire(e.server);
  for (auto& e : entries) {
    engine::LogWarning("断开链接啊=" + GameSocketTypeName(e.type));
    e.server->Disconnect();
  }
}

void NetMgr::SendMessage(GameSocketType socketType, int mainKey, int sonKey, const engine::ByteArray& data) {
  if (auto* s = FindAny(socketType)) s->SendMessage(mainKey, sonKey, data);
}

bool NetMgr::HasSocket(GameSocketType socketType) const { return FindAny(socketType) != nullptr; }

void NetMgr::OnCloseRequest(GameSocketServer* server) {
  if (FindAny(server->SocketType()) == server)
    Disconnect(server->SocketType());
  else
    server->Disconnect();  // already out of the table: only itself is closed
}

void NetMgr::PruneRetired() {
  NetMgr* inst = engine::SingletonSlot<NetMgr>::Get();
  if (!inst) return;
  auto& list = inst->retired_;
  std::vector<std::shared_ptr<GameSocketServer>> done;
  for (size_t i = 0; i < list.size();) {
    if (list[i]->CanRetire()) {
      done.push_back(std::move(list[i]));
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  for (auto& s : done) s->Join();
}

// Destroying a server ends its thread and waits for it.
void NetMgr::ResetInst() { engine::SingletonSlot<NetMgr>::Reset(); }
