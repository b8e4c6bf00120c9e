// The channel SDK's listener and records, Apple purchases and the ad
// manager as the script sees them.
const { EventCenter, MyQuickSDKListener, QuickSDKMgr, QuickUserInfo, QuickOrderInfo, QuickGameRoleInfo,
        QuickPayResult, AppleIAPMgr, AppleIAPPayResult, DirichletAdMgr, GlobalVar } = CS;

// Settles with the arguments of the key's next dispatch (the runner steps frames meanwhile).
const next = (key) => new Promise((resolve) => {
  const self = { name: "waiter" };
  EventCenter.Bind(key, self, (t, args) => { EventCenter.Unbind(key, self); resolve(Array.from(args || [])); });
});

function record(keys) {
  const seen = [];
  const self = { name: "tape" };
  for (const k of keys) EventCenter.Bind(k, self, (t, args) => seen.push([k, ...Array.from(args || [])]));
  return { seen, done: () => { for (const k of keys) EventCenter.Unbind(k, self); } };
}

test("listener keys are script-writable and the listener is one", () => {
  const l = MyQuickSDKListener.Inst;
  assert(l === MyQuickSDKListener.Inst, "one listener");
  assertEq(MyQuickSDKListener.ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE, "ON_CS_QUICK_SDK_PRIVACE_AGREE_CODE");
  MyQuickSDKListener.ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT = "X";
  assertEq(MyQuickSDKListener.ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT, "X");
  MyQuickSDKListener.ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT = "ON_CS_QUICK_SDK_PRIVACE_AGREE_EVENT";
  assertThrows(() => new QuickSDKMgr(), "invalid arguments to QuickSDKMgr constructor");
});

test("a login call-back without the channel manager still logs and dispatches", () => {
  assertEq(GlobalVar.SDKMgr, null);
  const tape = record(["ON_SDK_LOGIN_SUCCESS", "ON_SDK_LOGOUT_SUCCESS", "ON_SDK_PAY_FAILED"]);
  const u = new QuickUserInfo();
  u.uid = "u1";
  MyQuickSDKListener.Inst.onLoginSuccess(u);
  MyQuickSDKListener.Inst.onLogoutSuccess();
  const r = new QuickPayResult();
  r.orderId = "o9";
  MyQuickSDKListener.Inst.onPayFailed(r);
  tape.done();
  assertEq(tape.seen.length, 3);
  assertEq(tape.seen[0][0], "ON_SDK_LOGIN_SUCCESS");
  assert(tape.seen[2][1] instanceof QuickPayResult, "the payment result record");
  assertEq(tape.seen[2][1].orderId, "o9");
});

test("the channel SDK's records carry their fields", () => {
  const o = new QuickOrderInfo();
  o.cpOrderID = "cp";
  o.amount = 6.5;
  o.count = 2;
  assertEq(o.cpOrderID + " " + o.amount + " " + o.count, "cp 6.5 2");
  const role = new QuickGameRoleInfo();
  role.gameRoleID = "r1";
  assertEq(role.gameRoleID, "r1");
});

test("Apple purchases answer 0 at once and results parse safely", () => {
  const m = AppleIAPMgr.Inst;
  const got = [];
  m.Pay("", "o1", (c) => got.push(c));
  m.Pay("p1", "o2", (c) => got.push(c));
  m.Restore((c) => got.push(c));
  assertEq(got.join(","), "0,0,0");
  assertEq(m.CanMakePayments(), false);
  // A code far outside int and a text that is not JSON leave empty values.
  m.OnAppleIAPPaySuccess('{"transactionId": "t", "code": 1e300}');
  assertEq(m.LastTransactionId, "");
  m.OnAppleIAPPaySuccess("not json");
  assertEq(m.LastProductId, "");
  m.OnAppleIAPPaySuccess('{"transactionId": "t2", "receipt": "R", "productId": "p"}');
  assertEq(m.LastTransactionId + m.LastReceipt + m.LastProductId, "t2Rp");
  m.FinishLastTransaction();
  assertEq(m.LastTransactionId, null);
  assertEq(m.LastProductId, "p");
  assertEq(m.Parse, undefined);
  assertEq(m.InvokeCall, undefined);
  const r = new AppleIAPPayResult();
  r.code = 3;
  r.receipt = "x";
  assertEq(r.code + r.receipt, "3x");
});

test("ad keys are read-only and the manager is static", () => {
  assertEq(DirichletAdMgr.EVENT_REWARD_VERIFY, "DIRICHLET_AD_REWARD_VERIFY");
  assertThrows(() => { "use strict"; DirichletAdMgr.EVENT_REWARD_VERIFY = "x"; });
  assertEq(DirichletAdMgr.EVENT_REWARD_VERIFY, "DIRICHLET_AD_REWARD_VERIFY");
  assertThrows(() => new DirichletAdMgr(), "invalid arguments to DirichletAdMgr constructor");
  assertEq(DirichletAdMgr.DispatchSafe, undefined);
});

test("ad spaces cross as numbers: truncated, and NaN takes the exception path", async () => {
  const M = DirichletAdMgr;
  const tape = record([M.EVENT_INIT_SUCCESS, M.EVENT_REWARD_LOADED, M.EVENT_REWARD_LOAD_FAIL]);
  M.LoadRewardVideo(NaN);
  const inited = next(M.EVENT_INIT_SUCCESS);
  M.Init(5, "key");
  await inited;
  assert(M.IsInitialized(), "initialised");
  const loadedNow = next(M.EVENT_REWARD_LOADED);
  M.LoadRewardVideo(123.9);
  M.LoadRewardVideo(Infinity, "u", "gold", 3);
  await loadedNow;
  tape.done();
  const text = tape.seen.map((e) => e.map(String).join("|")).join(" / ");
  assert(text.startsWith("DIRICHLET_AD_REWARD_LOAD_FAIL|NaN|exception|"), text);
  assert(text.includes("DIRICHLET_AD_INIT_SUCCESS"), text);
  assert(text.includes("DIRICHLET_AD_REWARD_LOAD_FAIL|Infinity|exception|"), text);
  const loaded = tape.seen.find((e) => e[0] === M.EVENT_REWARD_LOADED);
  assertEq(typeof loaded[1], "number");
  assertEq(loaded[1], 123);
  assert(M.IsRewardReady(), "ready");
  assertEq(M.ShowSplash(), false);
});
