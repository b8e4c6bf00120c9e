// Development main script of the socket end-to-end test: connects to the
// game-server peer, sends one message and logs what comes back.
const { NetMgr, EventCenter, TSEvent, CallTS, Log, TSMain } = CS;
const self = { name: "e2e" };
// Plain V8 has no TextEncoder: ASCII is enough here.
const encode = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0)).buffer;
const decode = (b) => String.fromCharCode(...new Uint8Array(b));

CallTS.GlobalUpdate = () => {};
CallTS.GlobalFixedUpdate = () => {};
CallTS.GlobalLateUpdate = () => {};
CallTS.HandleProtoReceive = (mainKey, sonKey, buffer) => {
  const text = decode(buffer);
  Log.LogInfo("[e2e] echo c_" + mainKey + "_" + sonKey + " " + text);
  NetMgr.Instance.Disconnect(1);
};
EventCenter.Bind(TSEvent.SocketOnOpen, self, (target, args) => {
  Log.LogInfo("[e2e] SocketOnOpen " + args.join(","));
  NetMgr.Instance.SendMessage(1, 7, 9, encode("hello peer"));
});
EventCenter.Bind(TSEvent.SocketOnClose, self, (target, args) => {
  Log.LogInfo("[e2e] SocketOnClose " + args.join(","));
});
TSMain.Inst.StartTick();
NetMgr.Instance.Connect(1, "127.0.0.1", PORT_PLACEHOLDER);
Log.LogInfo("[e2e] connecting");
