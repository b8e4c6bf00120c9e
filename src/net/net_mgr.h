// The one entry point through which the script opens, uses and closes
// game-server connections: at most one server per socket type, TCP or KCP.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "src/net/game_socket_frame.h"
#include "src/net/game_socket_server.h"
#include "src/net/kcp_socket_server.h"

class SocketServer;

class NetMgr {
 public:
  /// The process-wide manager, created on first use.
  static NetMgr* Instance();

  /// Disconnects any server of the type, stores a new one and queues its connect.
  void Connect(GameSocketType socketType, const std::string& ip, int port);
  void Connect(int socketType, const std::string& ip, int port) {
    Connect(static_cast<GameSocketType>(socketType), ip, port);
  }
  /// Native only: as Connect, with a KCP server (options for tests).
  void ConnectKcp(GameSocketType socketType, const std::string& ip, int port,
                  KcpSocketServer::Options options = {});
  /// Logs "断开链接啊", then removes the type's server, if any, and disconnects it
  /// (so a close handler that reconnects keeps its new server).
  void Disconnect(GameSocketType socketType);
  void Disconnect(int socketType) { Disconnect(static_cast<GameSocketType>(socketType)); }
  /// Empties the table, then disconnects every server it held (one warning per type).
  void DisconnectAll();
  /// Hands the message to the type's server; dropped silently when there is none.
  void SendMessage(GameSocketType socketType, int mainKey, int sonKey, const engine::ByteArray& data);
  void SendMessage(int socketType, int mainKey, int sonKey, const engine::ByteArray& data) {
    SendMessage(static_cast<GameSocketType>(socketType), mainKey, sonKey, data);
  }
  /// True while the table holds a server of the type (connected or not).
  bool HasSocket(GameSocketType socketType) const;
  bool HasSocket(int socketType) const { return HasSocket(static_cast<GameSocketType>(socketType)); }

  /* SERVER SIDE */

  /// A server's close request: disconnects through the table only while the
  /// table still holds that very server, so a replaced server's late close
  /// never reaches its successor.
  void OnCloseRequest(GameSocketServer* server);
  /// Drops removed servers whose close has been delivered (joining their threads).
  static void PruneRetired();

  /* TESTS */

  /// The server the table holds for the type, or null.
  GameSocketServer* FindAny(GameSocketType socketType) const;
  /// The TCP server the table holds for the type, or null.
  SocketServer* Find(GameSocketType socketType) const;
  /// The KCP server the table holds for the type, or null.
  KcpSocketServer* FindKcp(GameSocketType socketType) const;
  /// Removed servers still alive.
  size_t RetiredCount() const { return retired_.size(); }
  /// Ends and drops every server without events (Application::Reset does this).
  static void ResetInst();

 private:
  struct Slot {
    GameSocketType type;
    std::shared_ptr<GameSocketServer> server;
  };
  // Slots in the table's enumeration order; a removed entry's slot is reused first.
  std::optional<std::vector<std::optional<Slot>>> _socketDict;
  std::vector<size_t> free_slots_;
  std::vector<std::shared_ptr<GameSocketServer>> retired_;

  std::optional<Slot>* FindSlot(GameSocketType socketType);
  void Store(GameSocketType socketType, std::shared_ptr<GameSocketServer> server);
  std::shared_ptr<GameSocketServer> Take(GameSocketType socketType);
  void Retire(std::shared_ptr<GameSocketServer> server);
};
