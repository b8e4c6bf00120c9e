// Promises: native awaitable members already answer Promises; rejections
// nobody handles are logged by the host.
import jsenv from "./init.mjs";
jsenv.delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export default jsenv;
