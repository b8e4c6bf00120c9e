// The second scene's behaviour as the script sees it: its instance, the
// debug values both ways, the curves as copies, the fake-disconnect switch
// and the map update without a map.
const { Boot_R5V, GlobalVar, BootR5VProbe: P } = CS;

const b = P.Make(JSON.stringify({
  varInt: 3, varFloat: 0.5, varBool: true, varString: "s", varV3: { x: 1, y: 2, z: 3 },
  _dropCurve: { keys: [{ time: 0, value: 0 }, { time: 1, value: 4 }] },
}));

test("the instance and the debug values both ways", () => {
  assert(Boot_R5V.Instance === b, "Instance is the made behaviour");
  assertEq(b.varInt, 3);
  assertEq(b.varFloat, 0.5);
  assertEq(b.varBool, true);
  assertEq(b.varString, "s");
  for (const [name, value] of [["varInt", 9], ["varInt2", -4], ["varFloat", 1.25], ["varFloat2", 2.5],
                               ["varBool", false], ["varBool2", true], ["varString", "x"], ["varString2", "y"]]) {
    b[name] = value;
    assertEq(b[name], value, name);
  }
  const v = b.varV3;
  assertEq(v.z, 3);
  v.z = 7;
  assertEq(b.varV3.z, 3, "varV3 comes out as a copy");
  b.varV3 = { x: 4, y: 5, z: 6 };
  assertEq(b.varV3.y, 5);
  for (const name of ["_instance", "_showFPS", "_dropCurve", "_hitShakeCurve"]) assertEq(b[name], undefined, name);
});

test("curves: keys are copies, Evaluate reads the curve", () => {
  const c = b.DropCurve;
  assertEq(c.length, 2);
  const keys = c.keys;
  keys[1].value = 100;
  assertEq(c.keys[1].value, 4);
  assertEq(c.Evaluate(1), 4);
  assertEq(b.HitShakeCurve.length, 0);
});

test("FakeDisconnect both ways", () => {
  Boot_R5V.FakeDisconnect = true;
  assertEq(Boot_R5V.FakeDisconnect, true);
  assertEq(GlobalVar.FakeDisconnect, true);
  Boot_R5V.FakeDisconnect = false;
  assertEq(GlobalVar.FakeDisconnect, false);
});

test("TryDynamicUpdate without a map does nothing", () => {
  b.TryDynamicUpdate();
});

test("gone: Instance is none", () => {
  P.Destroy(b);
  assertEq(Boot_R5V.Instance, null);
});
