// The TapTap manager as the script sees it: its members and their access,
// login and compliance events, the store and purchases, and the records it
// hands over.
const { TapTapSDKMgr, TapTapAccount, StoreProduct, PurchaseEventArgs, StoreController, StoreExtensions,
        EventCenter, TapTapProbe: P } = CS;
const frames = (n = 3) => P.Frames(n);
const events = [];
const self = { name: "taptap-cases" };
for (const key of ["ComplianceCheckEventKey", "ComplianceCheckSuccessEventKey", "ComplianceCheckFailEventKey",
                   "ON_TAPTAP_SDK_LOGIN_DONE", "ON_TAPTAP_SDK_LOGIN_OUT", "MyLoginDone"])
  EventCenter.Bind(key, self, (t, args) => events.push(key + "(" + Array.from(args).join(",") + ")"));
P.AllowComplianceCallBacks();
P.StartLog();
const m = P.Make();

test("members and their access", () => {
  assert(m instanceof TapTapSDKMgr, "a TapTap manager");
  assertEq(m.Type, 1);
  for (const name of ["Type", "clientId", "clientToken", "enableLog", "hasCheckedCompliance", "IsIAPReady",
                      "LastPayload", "LastTransactionId", "LastReceipt"]) {
    let d;
    for (let o = m; o && !d; o = Object.getPrototypeOf(o)) d = Object.getOwnPropertyDescriptor(o, name);
    assert(d && d.get && !d.set, name + " is read-only");
  }
  for (const name of ["controller", "extension", "_iapInitStarted", "_registeredProductIds", "CurPayCall"])
    assertEq(m[name], undefined);
  assertEq(m.enableLog, true);
  assertEq(m.region, 0);
  m.region = 1;
  assertEq(m.region, 1);
  m.region = 0;
  assertEq(m.clientPublicKey, "clientPublicKey");
  assertEq(m.environment, "production");
  assertEq(m.screenOrientation, 1);
  assertEq(m.Age, -1);
  assertEq(typeof m.ComplianceCallback, "function");
  assertEq(m.AntiAddictionOptionCallback, null);
  assertEq(TapTapSDKMgr.ON_TAPTAP_SDK_LOGIN_OUT, "ON_TAPTAP_SDK_LOGIN_OUT");
  assertThrows(() => new TapTapSDKMgr(), "invalid arguments to TapTapSDKMgr constructor");
});

test("login dispatches its event by the key's current value", async () => {
  P.QueueTapTap("login", '{"unionId": "js-union", "openId": "js-open", "name": "Js"}');
  P.QueueTapTap("login", '{"error": "cancelled"}');
  events.length = 0;
  assertEq(await m.DoTapLogin(), true);
  const a = m.accountData;
  assert(a instanceof TapTapAccount, "an account record");
  assertEq(a.unionId + " " + a.openId + " " + a.name, "js-union js-open Js");
  assertEq(P.TapTapCalls("LoginWithScopes"), '[{"scopes":["public_profile"]}]');
  TapTapSDKMgr.ON_TAPTAP_SDK_LOGIN_DONE = "MyLoginDone";
  try {
    assertEq(await m.DoTapLogin(["public_profile", "user_friends"]), false);
  } finally {
    TapTapSDKMgr.ON_TAPTAP_SDK_LOGIN_DONE = "ON_TAPTAP_SDK_LOGIN_DONE";
  }
  assertEq(m.accountData, null);
  assertEq(events.join(" "), "ON_TAPTAP_SDK_LOGIN_DONE(true) MyLoginDone(false)");
});

test("compliance: the code table through the registered call-back", async () => {
  events.length = 0;
  m.ComplianceCheck(1200, "limit");
  m.ComplianceCheck(1030, "other");
  P.FireCompliance(1100, "tired");
  await frames();
  assertEq(events.join(" "), "ComplianceCheckEventKey(1200,limit) ComplianceCheckFailEventKey(1200) " +
           "ComplianceCheckEventKey(1030,other) ComplianceCheckEventKey(1100,tired) ComplianceCheckFailEventKey(1100,tired)");
  // A script-made account starts a check for its union id.
  const acc = new TapTapAccount();
  acc.unionId = "mine";
  P.QueueTapTap("ageRange", "16");
  P.QueueTapTap("startup", "[[500, \"\"]]");
  assertEq(await m.StartCheckCompliance(acc), true);
  assertEq(m.Age, 16);
  await frames();
  assertEq(m.hasCheckedCompliance, true);
  assertEq(JSON.parse(P.TapTapCalls("Startup")).pop().userIdentifier, "mine");
  let status = -1;
  P.QueueTapTap("paymentLimit", '{"error": "no"}');
  m.CheckPaymentLimit(600, (s) => { status = s; });
  await frames();
  assertEq(status, 0);
  let n = 0;
  TapTapSDKMgr.testCall(5, (x) => { n = x; });
  assertEq(n, 5);
});

test("purchases: before ready, the store's start, one started inside a call-back", async () => {
  m.OnPurchaseClicked("6001", null);  // nothing to call, nothing thrown
  let early = -1;
  m.OnPurchaseClicked("6001", (r) => { early = r; });
  assertEq(early, 0);
  assertEq(m.IsIAPReady, false);

  P.LoadCharges([0, 5, 5, 7]);
  m.InitIAP();
  await frames();
  assertEq(m.IsIAPReady, true);
  assertEq(JSON.parse(P.StoreCalls("Initialize"))[0].products.join(","), "5,7");
  const got = [];
  m.OnPurchaseClicked("5", (r) => {
    got.push("first " + r);
    m.OnPurchaseClicked("7", "pay-7", (r2) => got.push("second " + r2));
  });
  assert(/^unknown\|5\|\d+$/.test(m.LastPayload), m.LastPayload);
  await frames();
  assertEq(got.join(", "), "first 1, second 1");
  assertEq(m.LastPayload, "pay-7");
  assertEq(m.LastTransactionId, "stand-in-2");
  assertEq(m.BuildPayPayload("7").split("|").slice(0, 2).join("|"), "unknown|7");
});

test("the store's call-backs called by the script with records it made", () => {
  const p = new StoreProduct();
  p.id = "6003";
  p.transactionId = "T-9";
  p.receipt = "R-9";
  assertEq(p.hasReceipt, true);
  const args = new PurchaseEventArgs();
  args.purchasedProduct = p;
  assertEq(m.ProcessPurchase(args), 0);  // complete
  assertEq(m.LastTransactionId + " " + m.LastReceipt, "T-9 R-9");
  m.OnPurchaseFailed(null, 4);
  assertEq(P.LogCount("[TapTapIAP] 购买失败: , reason: UserCancelled"), 1);
  m.OnInitializeFailed(2);
  assertEq(P.LogCount("[TapTapIAP] 初始化失败: AppNotKnown, message: , 本次注册商品: 5, 7"), 1);
  const c = new StoreController([p]);
  assertEq(c.all.length, 1);
  m.OnInitialized(c, new StoreExtensions());
  assertEq(m.IsIAPReady, true);
  assertEq(P.LogCount("拉到 1 个"), 1);
  m.OnInitialized(null, null);
  assertEq(m.IsIAPReady, false);
});

test("InitIAP on a platform other than Android only warns", () => {
  assertEq(P.SetProfile('{"platform": "WindowsPlayer"}'), "");
  const before = JSON.parse(P.StoreCalls("Initialize")).length;
  m.InitIAP();
  assertEq(P.LogCount("[TapTapSDKMgr] 当前平台 WindowsPlayer 不支持 TapTap IAP，跳过初始化，请在 Android 真机上验证"), 1);
  assertEq(JSON.parse(P.StoreCalls("Initialize")).length, before);
  assertEq(P.SetProfile("{}"), "");
});
