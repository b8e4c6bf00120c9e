// Development main script of the quit end-to-end test: listens to every log
// line, opens `Main` and `Chat` against the game-server peer and says when
// both are open; the test then stops the client with both still open.
const { NetMgr, EventCenter, TSEvent, FightEvent, CallTS, Log, TSMain } = CS;
const self = { name: "quit" };
let lines = 0;
let opens = 0;

CallTS.GlobalUpdate = () => {};
CallTS.GlobalFixedUpdate = () => {};
CallTS.GlobalLateUpdate = () => {};
EventCenter.Bind(FightEvent.ON_LOG_RECEIVED, self, () => {
  lines++;
});
EventCenter.Bind(TSEvent.SocketOnOpen, self, (target, args) => {
  opens++;
  if (opens === 2) Log.LogInfo("[e2e] both open, " + lines + " lines seen");
});
EventCenter.Bind(TSEvent.SocketOnClose, self, (target, args) => {
  Log.LogInfo("[e2e] SocketOnClose " + args.join(","));
});
TSMain.Inst.StartTick();
NetMgr.Instance.Connect(1, "127.0.0.1", PORT_PLACEHOLDER);
NetMgr.Instance.Connect(2, "127.0.0.1", PORT_PLACEHOLDER);
