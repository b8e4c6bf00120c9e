// Access to native types: CS, and holders for by-reference parameters.
import jsenv from "./init.mjs";
globalThis.$ref = (value) => ({ value });
globalThis.$unref = (ref) => ref.value;
jsenv.CS = globalThis.CS;
export default globalThis.CS;
