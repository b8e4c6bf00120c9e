// Bridge initialisation: the namespace of the bridge's own helpers.
const jsenv = globalThis.jsenv || {};
jsenv.version = "1";
jsenv.native = globalThis.__engine;
globalThis.jsenv = jsenv;
export default jsenv;
