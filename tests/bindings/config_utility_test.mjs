// ConfigUtility as the script calls it.
const { ConfigUtility: U } = CS;

test("scalar cells", () => {
  assertEq(U.ParseInt(" -42 "), -42);
  assertEq(U.ParseInt(""), 0);
  assertEq(U.ParseInt(null), 0);
  assertEq(U.ParseFloat("1.5"), 1.5);
  assertEq(U.ParseBool("TRUE"), true);
  assertEq(U.ParseBool(null), false);
  assertThrows(() => U.ParseInt(" "), "c++ exception:");
  assertThrows(() => U.ParseInt("2147483648"), "c++ exception:");
  assertThrows(() => U.ParseBool("yes"), "c++ exception:");
});

test("list parsers answer null for an empty cell and arrays otherwise", () => {
  for (const f of ["ParseIntList", "ParseFloatList", "ParseStringList", "ParseIntList2", "ParseFloatList2",
                   "ParseStringList2", "ParseIntList3", "ParseFloatList3", "ParseStringList3"]) {
    assertEq(U[f](""), null);
    assertEq(U[f](null), null);
    const empty = U[f]("[]");
    assert(Array.isArray(empty) && empty.length === 0, f);
  }
  assertEq(JSON.stringify(U.ParseIntList("[1,2,]")), "[1,2]");
  assertEq(JSON.stringify(U.ParseFloatList("[0.5, 2]")), "[0.5,2]");
  assertEq(JSON.stringify(U.ParseStringList('["a,]",b,""]')), '["a,]",""]');
  assertEq(JSON.stringify(U.ParseIntList2("[[1,2],[3]]")), "[[1,2],[3]]");
  assertEq(JSON.stringify(U.ParseIntList2("[[]]")), "[[]]");
  assertEq(JSON.stringify(U.ParseStringList3('[[["x"],["y","z"]]]')), '[[["x"],["y","z"]]]');
  assertThrows(() => U.ParseIntList("[1,,2]"), "c++ exception:");
});

test("Base64 with and without an encoding", () => {
  const utf8 = 0, unicode = 1, bigEndian = 2, ascii = 3, latin1 = 4;
  assertEq(U.EncodeBase64("配置"), "6YWN572u");
  assertEq(U.EncodeBase64(utf8, "配置"), "6YWN572u");
  assertEq(U.EncodeBase64(unicode, "ab"), "YQBiAA==");
  assertEq(U.EncodeBase64(bigEndian, "ab"), "AGEAYg==");
  assertEq(U.EncodeBase64(ascii, "é"), "Pw==");
  assertEq(U.EncodeBase64(latin1, "é"), "6Q==");
  assertEq(U.DecodeBase64("6YWN572u"), "配置");
  assertEq(U.DecodeBase64(unicode, "YQBiAA=="), "ab");
  assertEq(U.DecodeBase64(latin1, "6Q=="), "é");
  assertEq(U.DecodeBase64("/w=="), "\uFFFD");
  assertThrows(() => U.DecodeBase64("a*bc"), "c++ exception:");
  // A null text is the argument error of the native side, not "no text".
  assertThrows(() => U.EncodeBase64(null), "c++ exception:");
  assertThrows(() => U.DecodeBase64(utf8, null), "c++ exception:");
  assertThrows(() => U.EncodeBase64(99, "a"), "unknown encoding 99");
});

test("a call no overload takes names the member", () => {
  assertThrows(() => U.EncodeBase64(5), "invalid arguments to EncodeBase64");
  assertThrows(() => U.EncodeBase64("a", "b"), "invalid arguments to EncodeBase64");
  assertThrows(() => U.DecodeBase64(), "invalid arguments to DecodeBase64");
  assertThrows(() => U.DecodeBase64(0, "YQ==", 1), "invalid arguments to DecodeBase64");
  assertEq(assertThrows(() => new U()), "invalid arguments to ConfigUtility constructor");
  assertEq(U.GetLinkedConfigs, undefined);
});
