// Module loading: texts from the host's loader. Executed by the host.
import jsenv from "./init.mjs";

for (const m of ["./init_cpp.mjs", "./log.mjs"]) {
  if (jsenv.native.exists("jsenv/" + m.slice(2))) await import(m);
}
jsenv.exists = (path) => jsenv.native.exists(path);
jsenv.loadText = (path) => jsenv.native.readModule(path);
export default jsenv;
