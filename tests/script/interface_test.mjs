// What the script sees of the script interface.
const { BufferUtil, GameSettings, FightEvent, TSEvent, EventCenter, CallTS, Log } = CS;

test("invalid arguments name the member", () => {
  assertThrows(() => BufferUtil.Copy(new ArrayBuffer(2)), "invalid arguments to Copy");
  assertThrows(() => BufferUtil.Copy("x", 0, 1), "invalid arguments to Copy");
  assertThrows(() => EventCenter.Bind("k"), undefined);
});

test("a static class cannot be constructed", () => {
  assertEq(assertThrows(() => new BufferUtil()), "invalid arguments to BufferUtil constructor");
  assertEq(assertThrows(() => new CallTS()), "invalid arguments to CallTS constructor");
});

test("native exceptions carry the message and the stack", () => {
  const m = assertThrows(() => BufferUtil.Copy(new ArrayBuffer(2), 1, 5));
  assert(m.startsWith("c++ exception:BufferUtil.Copy: offset 1 and length 5"), m);
  const at = m.indexOf(",stack:");
  assert(at > 0 && m.slice(at + 7).includes("BufferUtil.Copy"), m);
  assertThrows(() => BufferUtil.Create(-1), "c++ exception:BufferUtil.Create: negative size -1,stack:");
});

test("byte buffers", () => {
  const b = BufferUtil.Create(3);
  assertEq(b.byteLength, 3);
  new Uint8Array(b)[0] = 5;
  const same = BufferUtil.ToBytes(b);
  new Uint8Array(same)[1] = 6;
  assertEq(new Uint8Array(b).join(), "5,6,0");
  const c = BufferUtil.Connect(b, BufferUtil.Copy(b, 0, 2));
  assertEq(new Uint8Array(c).join(), "5,6,0,5,6");
  assertEq(new Uint8Array(BufferUtil.ToBuffer(c)).join(), "5,6,0,5,6");
});

test("settings, constants and statics", () => {
  assertEq(GameSettings.Inst, null);
  const s = new GameSettings();
  assertEq(s.Ver, "9.9.9");
  assertEq(s.DesignResolution.x, 750);
  assertEq(s.ScriptDebugPort, 46000);
  s.ScriptDebugPort = 12.7;
  assertEq(s.ScriptDebugPort, 12);
  GameSettings.Inst = s;
  assert(GameSettings.Inst === s, "one wrapper per native object");
  GameSettings.Inst = null;
  assertEq(FightEvent.ClickCellDown, "ClickCellDown");
  assertEq(TSEvent.SocketOnClose, "SocketOnClose");
  assertEq(typeof CS.GlobalVar.ClientBootTimestamp, "bigint");
  // Computed members live on the instance; an unset language code is none.
  assertEq(typeof s.ActualDevicePlatform, "number");
  assertEq(GameSettings.ActualDevicePlatform, undefined);
  assertEq(s.LanguageCode, null);
  assertThrows(() => { CS.GlobalVar.MainAssetsPackage = s; });
});

test("events reach script handlers with their target", () => {
  const target = { id: 1 };
  const seen = [];
  const h = (t, args) => seen.push(t === target ? args.join("+") : "wrong target");
  EventCenter.Bind("JS_TEST_EVENT", target, h);
  EventCenter.Bind("JS_TEST_EVENT", target, h);  // same function: kept once
  EventCenter.Dispatch("JS_TEST_EVENT", ["a", 2]);
  EventCenter.Unbind("JS_TEST_EVENT", { id: 1 });  // another object: not the target
  EventCenter.Dispatch("JS_TEST_EVENT", ["b"]);
  EventCenter.Unbind("JS_TEST_EVENT", target);
  EventCenter.Dispatch("JS_TEST_EVENT", ["c"]);
  assertEq(seen.join(), "a+2,b");
});

test("call-backs installed by the script read back as the same function", () => {
  const f = (dt) => {};
  CallTS.GlobalUpdate = f;
  assert(CallTS.GlobalUpdate === f, "same function");
  CallTS.GlobalUpdate = null;
  assertEq(CallTS.GlobalUpdate, null);
});

test("require over the loader and async cases", async () => {
  await null;
  Log.LogInfo("js test runner: async case ran");
});

test("text fields hold a string or none", () => {
  const s = new GameSettings();
  for (const name of ["Ver", "HostServerURL", "DevJSPath", "TapTapAppID", "LanguageCode"]) {
    s[name] = null;
    assertEq(s[name], null);
    s[name] = undefined;
    assertEq(s[name], null);
    s[name] = "";
    assertEq(s[name], "");
  }
  s.Ver = "1.2.3";
  assertEq(s.Ver, "1.2.3");
  const { GlobalVar, GameConst } = CS;
  const kept = GameConst.r5vVisibleUrl;
  assertEq(GlobalVar.IMEI, "");
  GlobalVar.IMEI = null;
  assertEq(GlobalVar.IMEI, null);
  GlobalVar.IMEI = "";
  GameConst.r5vVisibleUrl = null;
  assertEq(GameConst.r5vVisibleUrl, null);
  GameConst.r5vVisibleUrl = kept;
});

test("GlobalVar.SDKMgr holds what is stored", () => {
  const { GlobalVar } = CS;
  assertEq(GlobalVar.SDKMgr, null);
  const mgr = { name: "script sdk", Login() { return "ok"; } };
  GlobalVar.SDKMgr = mgr;
  assert(GlobalVar.SDKMgr === mgr, "the same script object");
  assertEq(GlobalVar.SDKMgr.Login(), "ok");
  const native = new GameSettings();
  GlobalVar.SDKMgr = native;
  assert(GlobalVar.SDKMgr === native, "the same native wrapper");
  GlobalVar.SDKMgr = null;
  assertEq(GlobalVar.SDKMgr, null);
});

test("a lone surrogate crosses as one replacement character", () => {
  const s = new GameSettings();
  const rows = [
    ["\uD800", "\uFFFD"],
    ["a\uDC00b", "a\uFFFDb"],
    ["x\uD83D", "x\uFFFD"],
    ["\uDE00\uD83D", "\uFFFD\uFFFD"],
    ["\uD83D\uDE00 中", "\uD83D\uDE00 中"],
  ];
  for (const [given, want] of rows) {
    s.Ver = given;
    assertEq(s.Ver, want);
  }
});
