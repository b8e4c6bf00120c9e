// Module system: CommonJS `require` over the same loader. Executed by the host.
import jsenv from "./load.mjs";

// The other base modules; one missing from the package is skipped (the
// host traced it as unavailable).
for (const m of ["./cpp.mjs", "./timer.mjs", "./events.mjs", "./promises.mjs", "./polyfill.mjs",
                 "./nodepatch.mjs", "./dispose.mjs"]) {
  if (!jsenv.exists("jsenv/" + m.slice(2))) continue;
  await import(m);
}

const cache = new Map();
const dirname = (p) => (p.lastIndexOf("/") >= 0 ? p.slice(0, p.lastIndexOf("/")) : "");
function normalize(path) {
  const out = [];
  for (const seg of path.split("/")) {
    if (seg === "..") out.pop();
    else if (seg && seg !== ".") out.push(seg);
  }
  return out.join("/");
}
function resolve(spec, from) {
  const base = spec.startsWith("./") || spec.startsWith("../") ? normalize(dirname(from) + "/" + spec) : normalize(spec);
  for (const c of [base, base + ".js", base + ".js.txt", base + "/index.js"]) if (jsenv.exists(c)) return c;
  return base;
}
function load(path) {
  if (cache.has(path)) return cache.get(path).exports;
  const module = { exports: {}, id: path, loaded: false };
  cache.set(path, module);
  try {
    const fn = jsenv.native.compile(jsenv.loadText(path), path);
    fn.call(module.exports, module.exports, (s) => load(resolve(s, path)), module, path, dirname(path));
  } catch (e) {
    cache.delete(path);
    throw e;
  }
  module.loaded = true;
  return module.exports;
}
globalThis.require = (spec) => load(resolve(spec, ""));
jsenv.require = globalThis.require;
export default jsenv;
