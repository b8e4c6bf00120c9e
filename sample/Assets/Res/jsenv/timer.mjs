// Timers, pumped once per frame by the host on the engine's unscaled
// clock (a manual clock drives them too).
import jsenv from "./init.mjs";
let nextId = 1;
const timers = new Map();
const now = () => jsenv.native.now();
function add(fn, ms, args, repeat) {
  const id = nextId++;
  timers.set(id, { fn, ms: Math.max(0, Number(ms) || 0), at: now() + Math.max(0, Number(ms) || 0), args, repeat });
  return id;
}
globalThis.setTimeout = (fn, ms, ...args) => add(fn, ms, args, false);
globalThis.setInterval = (fn, ms, ...args) => add(fn, ms, args, true);
globalThis.clearTimeout = globalThis.clearInterval = (id) => { timers.delete(id); };
jsenv.native.setTick(() => {
  const t = now();
  for (const [id, tm] of [...timers]) {
    if (!timers.has(id) || tm.at > t) continue;
    if (tm.repeat) tm.at = t + tm.ms; else timers.delete(id);
    try { tm.fn(...tm.args); } catch (e) { console.error(e); }
  }
});
export default jsenv;
