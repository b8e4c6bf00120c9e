// The table keeps the servers by socket type; a removed server moves to
// `retired_` and stays alive until its socket thread has queued its close and
// the main thread has delivered "SocketOnClose"; the server then posts a
// prune, which joins the (ending) thread and drops it.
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

SocketServer* NetMgr::Find(GameSocketType socketType) const {
  auto* self = const_cast<NetMgr*>(this);
  auto* slot = self->FindSlot(socketType);
  return slot ? (*slot)->server.get() : nullptr;
}

void NetMgr::Retire(std::shared_ptr<SocketServer> server) {
  if (server) retired_.push_back(std::move(server));
}

void NetMgr::Connect(GameSocketType socketType, const std::string& ip, int port) {
  if (!_socketDict) _socketDict.emplace();
  auto server = std::make_shared<SocketServer>(socketType);
  if (auto* slot = FindSlot(socketType)) {
    auto old = std::move((*slot)->server);
    (*slot)->server = server;  // the entry keeps its place, as a keyed replace does
    old->Disconnect();
    Retire(std::move(old));
  } else if (!free_slots_.empty()) {
    size_t i = free_slots_.back();
    free_slots_.pop_back();
    (*_socketDict)[i] = Slot{socketType, server};
  } else {
    _socketDict->push_back(Slot{socketType, server});
  }
  server->Connect(ip, port);
}

void NetMgr::Disconnect(GameSocketType socketType) {
  engine::LogWarning("断开链接啊");
  auto* slot = FindSlot(socketType);
  if (!slot) return;
  auto server = (*slot)->server;
  server->Disconnect();
  slot->reset();
  free_slots_.push_back(static_cast<size_t>(slot - _socketDict->data()));
  Retire(std::move(server));
}

void NetMgr::DisconnectAll() {
  if (!_socketDict) return;
  std::vector<Slot> entries;
  for (auto& s : *_socketDict)
    if (s) entries.push_back(*s);
  for (auto& e : entries) {
    engine::LogWarning("断开链接啊=" + GameSocketTypeName(e.type));
    e.server->Disconnect();
  }
  _socketDict->clear();
  free_slots_.clear();
  for (auto& e : entries) Retire(std::move(e.server));
}

void NetMgr::SendMessage(GameSocketType socketType, int mainKey, int sonKey, const engine::ByteArray& data) {
  if (auto* s = Find(socketType)) s->SendMessage(mainKey, sonKey, data);
}

bool NetMgr::HasSocket(GameSocketType socketType) const { return Find(socketType) != nullptr; }

void NetMgr::OnCloseRequest(SocketServer* server) {
  if (Find(server->SocketType()) == server)
    Disconnect(server->SocketType());
  else
    server->Disconnect();  // already out of the table: only itself is closed
}

void NetMgr::PruneRetired() {
  NetMgr* inst = engine::SingletonSlot<NetMgr>::Get();
  if (!inst) return;
  auto& list = inst->retired_;
  std::vector<std::shared_ptr<SocketServer>> done;
  for (size_t i = 0; i < list.size();) {
    if (list[i]->IsCloseDelivered() || !list[i]->HasThread()) {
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
