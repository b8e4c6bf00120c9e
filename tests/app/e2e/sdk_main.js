// Development main script of the publisher SDK end-to-end test: once the
// start-up has made the manager, it listens to the SDK and logs in.
const { GlobalVar, EventCenter, Log, CallTS, TSMain, ZorvSDKMgr, ZorvToken } = CS;
const self = { name: "sdk-e2e" };
const say = (t) => Log.LogInfo("[sdk] " + t);
let started = false;

EventCenter.Bind("ZorvSDKOnReceiveCodeCall", self, (target, args) => say("code " + args[0]));
let logins = 0;
EventCenter.Bind("ZorvSDKLoginSuccessCall", self, () => {
  const m = GlobalVar.SDKMgr;
  say("login success " + m.loggined + " " + m.zorvToken.userId);
  if (++logins > 1) return;
  // A token whose number does not fit is refused; the last one stays.
  m.loginSuccess('{"userId": 1e300}');
  say("after a bad token " + m.zorvToken.userId);
  const t = new ZorvToken(5, "su", "un", "sun", true, "tk", "ex");
  say("token " + t.getIsAdult() + " " + t.isSuccess() + " " + t.getTimestamp());
  GlobalVar.SDKMgr = m;  // written back, still the manager itself
  const again = GlobalVar.SDKMgr;
  again.isLogged().then((v) => say("isLogged " + v + " " + (again === m)));
  again.Login(0).then((v) => say("base Login " + v + " " + again.GetPlayerRemainingTime()));
});

// No member of the manager answers the signing key.
function keyIsHidden(m) {
  const seen = new Set();
  for (let o = m; o; o = Object.getPrototypeOf(o)) {
    for (const k of Object.getOwnPropertyNames(o)) {
      if (seen.has(k)) continue;
      seen.add(k);
      const d = Object.getOwnPropertyDescriptor(o, k);
      if (!d || typeof d.get !== "function") continue;
      const v = m[k];
      if (typeof v === "string" && v.includes("KEY_PLACEHOLDER")) return false;
    }
  }
  for (const k of Object.getOwnPropertyNames(ZorvSDKMgr)) {
    try {
      const v = ZorvSDKMgr[k];
      if (typeof v === "string" && v.includes("KEY_PLACEHOLDER")) return false;
    } catch (e) {}
  }
  return seen.size > 0;
}

CallTS.GlobalUpdate = () => {
  if (started) return;
  const m = GlobalVar.SDKMgr;
  if (!m) return;
  started = true;
  say("manager type " + m.Type + " tag " + ZorvSDKMgr.gameTag + " key hidden " + keyIsHidden(m));
  m.setSDKListener();
  m.login();
};
CallTS.GlobalFixedUpdate = () => {};
CallTS.GlobalLateUpdate = () => {};
TSMain.Inst.StartTick();
