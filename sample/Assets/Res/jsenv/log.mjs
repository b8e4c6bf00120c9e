// console over the engine log (levels: 0 error, 2 warning, 3 info).
import jsenv from "./init.mjs";
const text = (args) => args.map((a) => (typeof a === "string" ? a : (() => {
  try { return a instanceof Error ? String(a.stack || a) : JSON.stringify(a) ?? String(a); } catch (e) { return String(a); }
})())).join(" ");
const sink = (level) => (...args) => jsenv.native.log(level, text(args));
globalThis.console = {
  log: sink(3), info: sink(3), debug: sink(3), trace: sink(3),
  warn: sink(2), error: sink(0),
};
export default globalThis.console;
