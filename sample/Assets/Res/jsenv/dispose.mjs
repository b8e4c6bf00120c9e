// Disposal hooks run by script code before the host disposes the environment.
import jsenv from "./init.mjs";
const hooks = [];
jsenv.onDispose = (fn) => { hooks.push(fn); };
jsenv.dispose = () => { for (const f of hooks.splice(0)) { try { f(); } catch (e) { console.error(e); } } };
export default jsenv;
