// Development main script of the TapTap end-to-end run: once the start-up
// has made the TapTap manager, it logs in, checks compliance, starts the
// store and buys one product. Each step is an async function of `steps`,
// run in order; a step added at the end runs after the purchase.
const { GlobalVar, EventCenter, Log, CallTS, TSMain, TapTapSDKMgr } = CS;
const self = { name: "taptap-e2e" };
const say = (t) => Log.LogInfo("[taptap] " + t);
const frames = (n) => new Promise((resolve) => {
  let left = n;
  waiters.push(() => --left <= 0 && (resolve(), true));
});
const until = async (cond, limit = 120) => {
  for (let i = 0; i < limit && !cond(); ++i) await frames(1);
  return cond();
};
const waiters = [];
let complianceOk = false;

EventCenter.Bind(TapTapSDKMgr.ON_TAPTAP_SDK_LOGIN_DONE, self, (t, args) => say("login done " + args[0]));
EventCenter.Bind(TapTapSDKMgr.ComplianceCheckEventKey, self, (t, args) => say("compliance " + args[0]));
EventCenter.Bind(TapTapSDKMgr.ComplianceCheckSuccessEventKey, self, (t, args) => {
  complianceOk = true;
  say("compliance success " + args[0]);
});

const steps = [
  async function login(m) {
    say("manager type " + m.Type + " ready " + m.IsIAPReady);
    const ok = await m.DoTapLogin();
    say("login " + ok + " " + m.accountData.unionId);
  },
  async function compliance(m) {
    say("compliance started " + (await m.StartCheckCompliance()) + " age " + m.Age);
    say("compliance checked " + (await until(() => complianceOk)) + " " + m.hasCheckedCompliance);
  },
  async function store(m) {
    m.InitIAP();
    say("store ready " + (await until(() => m.IsIAPReady)));
  },
  async function purchase(m) {
    let result = -1;
    m.OnPurchaseClicked("6001", (r) => { result = r; });
    await until(() => result !== -1);
    say("purchase " + result + " " + m.LastTransactionId + " " + m.LastPayload.split("|")[0]);
  },
];
globalThis.taptapSteps = steps;  // a later step may be pushed here

async function run(m) {
  for (const step of steps) {
    try {
      await step(m);
    } catch (e) {
      say("step " + step.name + " failed: " + e);
      return;
    }
  }
  say("all steps done");
}

let started = false;
CallTS.GlobalUpdate = () => {
  for (let i = waiters.length - 1; i >= 0; --i) if (waiters[i]()) waiters.splice(i, 1);
  if (started) return;
  const m = GlobalVar.SDKMgr;
  if (!m) return;
  started = true;
  run(m);
};
CallTS.GlobalFixedUpdate = () => {};
CallTS.GlobalLateUpdate = () => {};
TSMain.Inst.StartTick();
