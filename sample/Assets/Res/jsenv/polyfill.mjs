// Polyfills of what the engine lacks without a browser or Node.
if (typeof globalThis.global === "undefined") globalThis.global = globalThis;
if (typeof globalThis.queueMicrotask === "undefined")
  globalThis.queueMicrotask = (fn) => { Promise.resolve().then(fn); };
export default globalThis;
