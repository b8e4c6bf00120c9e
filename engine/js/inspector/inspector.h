// Script debugger: V8's inspector served over the DevTools protocol
// (HTTP target list plus one WebSocket session) on 127.0.0.1.
//
// Threading: everything here runs on the isolate's thread. The server owns
// no thread; the frame loop calls Poll() once per frame, and the server only
// blocks inside WaitForSession() and while the script is paused at a
// breakpoint (runMessageLoopOnPause), pumping its sockets itself.
//
// Wiring (the script environment): create one server after the context when
// a debugger port is given (>= 0), call Poll() every frame, WaitForSession()
// for "wait for a debugger", and destroy the server before the context and
// the isolate. Link the `engine_js_inspector` library.
//
// Served on 127.0.0.1 only: GET /json and /json/list (the one target, with
// webSocketDebuggerUrl ws://127.0.0.1:PORT/ID and devtoolsFrontendUrl),
// /json/version, and the WebSocket upgrade on /ID. /json/protocol is not
// served (V8 carries no copy of the protocol description), so protocol
// libraries use their bundled one (chrome-remote-interface: `local: true`).
// Requests whose Host header is neither a loopback name nor an IP literal
// are refused, so a web page cannot read the target id by DNS rebinding.
// Messages are bounded by ws::kMaxMessage (16 MiB); bad input closes the
// connection with an HTTP error or a WebSocket close code.
#pragma once

#include <v8-inspector.h>
#include <v8-platform.h>
#include <v8.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::js {

class InspectorServer final : public v8_inspector::V8InspectorClient {
 public:
  /// Creates the inspector for `context` and listens on 127.0.0.1:`port`
  /// (0 picks a free port; see Port()). `platform` must come from
  /// v8::platform::NewDefaultPlatform (its task queue is pumped while
  /// waiting) or be null. A port that cannot be opened is logged as an error
  /// and leaves the server inert: Listening() is false and the script runs
  /// undebugged. Call on the isolate's thread with the isolate entered.
  InspectorServer(v8::Platform* platform, v8::Isolate* isolate, v8::Local<v8::Context> context, int port,
                  std::string title);
  /// Disconnects the session, tells V8 the context is gone and closes every
  /// socket. Must run before the context and the isolate are disposed, on
  /// the isolate's thread.
  ~InspectorServer() override;

  InspectorServer(const InspectorServer&) = delete;
  InspectorServer& operator=(const InspectorServer&) = delete;

  /* FRAME LOOP */

  /// Non-blocking: accepts connections, answers HTTP requests, reads frames
  /// and dispatches protocol messages to V8, writes pending output. Call
  /// once per frame.
  void Poll();

  /// Blocks, pumping the sockets, until a DevTools client has attached and
  /// sent Runtime.runIfWaitingForDebugger (what front-ends send once their
  /// breakpoints are set, as for `node --inspect-brk`). Answers at once when
  /// the attached session already sent it. Answers false without waiting
  /// when the server is not listening, or false as soon as `stop` answers
  /// true (checked between pumps, at least every 100 ms).
  bool WaitForSession(const std::function<bool()>& stop = {});

  /* STATE */

  /// True while a DevTools client is attached over WebSocket.
  bool HasSession() const;
  /// True when the listening socket is open.
  bool Listening() const { return listen_fd_ >= 0; }
  /// The bound port (the chosen one when constructed with 0), or -1.
  int Port() const { return port_; }
  /// The target's id: the WebSocket path is "/" + TargetId().
  const std::string& TargetId() const { return id_; }
  /// "ws://127.0.0.1:PORT/ID".
  std::string WebSocketUrl() const;

  /* V8InspectorClient */

  void runMessageLoopOnPause(int context_group_id) override;
  void quitMessageLoopOnPause() override;
  void runIfWaitingForDebugger(int context_group_id) override;
  double currentTimeMS() override;
  v8::Local<v8::Context> ensureDefaultContextInGroup(int context_group_id) override;

 private:
  struct Connection;
  class Channel;

  void Pump(int timeout_ms);
  void Accept();
  bool HasRoom() const;  // a slot for one more connection
  void ExpireHeads();    // closes connections whose request head is overdue
  void ReadFrom(Connection& c);
  void HandleHttp(Connection& c);
  void HandleFrames(Connection& c);
  void DispatchPending();
  void WriteTo(Connection& c);
  void SendHttp(Connection& c, int status, const char* reason, const std::string& body,
                const char* content_type = "application/json; charset=UTF-8");
  void StartSession(Connection& c);
  void EndSession();
  void Reap();
  std::string TargetListJson() const;
  void SendToFrontend(const v8_inspector::StringView& view);

  v8::Platform* platform_;
  v8::Isolate* isolate_;
  v8::Global<v8::Context> context_;
  std::string title_;
  std::string id_;
  int listen_fd_ = -1;
  int port_ = -1;

  std::unique_ptr<v8_inspector::V8Inspector> inspector_;
  std::unique_ptr<Channel> channel_;
  std::unique_ptr<v8_inspector::V8InspectorSession> session_;
  std::vector<std::unique_ptr<Connection>> connections_;
  Connection* session_conn_ = nullptr;

  int dispatch_depth_ = 0;     // nesting of dispatchProtocolMessage on the stack
  bool drop_session_ = false;  // the session's client left while V8 was dispatching
  bool paused_ = false;
  bool quit_pause_ = false;
  bool run_requested_ = false;  // Runtime.runIfWaitingForDebugger seen this session
};

}  // namespace engine::js
