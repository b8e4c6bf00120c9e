// Native results and script recursion that the script cannot hold end in
// script errors, never in an abort of the process.
const { HostileProbe, EventCenter } = CS;

test("a native text past the script string limit is a script error", async () => {
  const tooLong = HostileProbe.MaxStringLength + 1;
  assertEq(HostileProbe.Text(5), "aaaaa");
  assertThrows(() => HostileProbe.Text(tooLong), "longer than a script string can be");
  // The same text as an argument of a script call-back, and as an awaited result.
  let called = false;
  assertThrows(() => HostileProbe.CallWithText(() => { called = true; }, tooLong), "longer than a script string");
  assert(!called, "the call-back must not run");
  let rejected = "";
  try {
    await HostileProbe.TextLater(tooLong);
  } catch (e) {
    rejected = String(e.message);
  }
  assert(rejected.includes("longer than a script string can be"), rejected);
});

test("a handler that re-dispatches its own event ends in the script's RangeError", () => {
  const target = {};
  let depth = 0;
  EventCenter.Bind("HOSTILE_RECURSION", target, () => {
    ++depth;
    EventCenter.Dispatch("HOSTILE_RECURSION", []);
  });
  let m;
  try {
    m = assertThrows(() => EventCenter.Dispatch("HOSTILE_RECURSION", []));
  } finally {
    EventCenter.Unbind("HOSTILE_RECURSION", target);
  }
  assert(depth > 50, "recursion depth " + depth);
  assert(m.startsWith("c++ exception:"), m.slice(0, 200));
  assert(m.includes("RangeError: Maximum call stack size exceeded"), m.slice(0, 2000));
  assert(m.includes("bytes cut"), "the middle is cut");
  assert(m.length < 20000, "bounded: " + m.length);
});

test("an array buffer that cannot be allocated is a RangeError", () => {
  let error;
  try {
    new ArrayBuffer(2 ** 45);
  } catch (e) {
    error = e;
  }
  assert(error instanceof RangeError, String(error));
  assertEq(new ArrayBuffer(8).byteLength, 8);  // the allocator still works
});
