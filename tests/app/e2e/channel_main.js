// Development main script of the channel SDK end-to-end test: it watches
// whether start-up's continuation still waits on the manager, and once it
// has gone on, logs in and reports a role.
const { GlobalVar, EventCenter, Log, CallTS, TSMain, QuickOrderInfo } = CS;
const self = { name: "channel-e2e" };
const say = (t) => Log.LogInfo("[quick] " + t);
let seen = false;
let wentOn = false;

EventCenter.Bind("ON_SDK_LOGIN_SUCCESS", self, () => {
  const m = GlobalVar.SDKMgr;
  say("login " + m.GetUserId() + " " + m.isLogged());
  m.roleInfo.gameRoleID = "r1";
  m.SubmitEnterGame();
  const o = new QuickOrderInfo();
  o.cpOrderID = "cp-1";
  m.Pay(o);
});
EventCenter.Bind("ON_SDK_PAY_CANCEL", self, (t, args) => say("pay cancel " + args[0].cpOrderId));

CallTS.GlobalUpdate = () => {
  const m = GlobalVar.SDKMgr;
  if (!m) return;
  const waiting = m.AwakeAfterCallback !== null;
  if (!seen) {
    seen = true;
    say("manager type " + m.Type + " waiting " + waiting);
  }
  if (!waiting && !wentOn) {
    wentOn = true;
    say("start-up went on");
    m.Login();
  }
};
CallTS.GlobalFixedUpdate = () => {};
CallTS.GlobalLateUpdate = () => {};
TSMain.Inst.StartTick();
