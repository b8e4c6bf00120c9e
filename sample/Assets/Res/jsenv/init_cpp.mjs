// Initialisation for natively compiled builds: nothing to adjust here.
import jsenv from "./init.mjs";
jsenv.runtime = "cpp";
export default jsenv;
