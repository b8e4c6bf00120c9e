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
  // A rewarded ad after the purchase: every outcome arrives as an event.
  async function rewardedAd() {
    const A = CS.DirichletAdMgr;
    const seen = [];
    for (const k of [A.EVENT_INIT_SUCCESS, A.EVENT_REWARD_LOADED, A.EVENT_REWARD_SHOW, A.EVENT_REWARD_CLICK,
                     A.EVENT_REWARD_VERIFY, A.EVENT_REWARD_CLOSE, A.EVENT_REWARD_LOAD_FAIL])
      EventCenter.Bind(k, self, (t, args) => seen.push(k + "(" + Array.from(args || []).join(",") + ")"));
    A.Init(5001, "e2e-media-key");
    await until(() => A.IsInitialized());
    A.LoadRewardVideo(9001.5, "e2e-union", "gold", 10);
    await until(() => A.IsRewardReady());
    say("ad shown " + A.ShowRewardVideo());
    await until(() => seen.some((e) => e.startsWith(A.EVENT_REWARD_CLOSE)));
    say("ad events " + seen.join(" "));
    say("ad released " + !A.IsRewardReady());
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
