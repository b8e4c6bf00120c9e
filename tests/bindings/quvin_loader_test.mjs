// The UI loader as the script sees it: a constructor and nothing else of its own.
test("QuvinLoader constructs", () => {
  const l = new CS.QuvinLoader();
  assert(l instanceof CS.QuvinLoader, "instance");
  assert(l !== new CS.QuvinLoader(), "one object per construction");
  assertEq(typeof l.ToString(), "string");
  assertEq(l.LoadExternal, undefined);
  assertEq(l.FreeExternal, undefined);
});
