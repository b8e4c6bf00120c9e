// Platform patches. There is no Node environment: no files, processes or
// network reach the script; only an inert `process.env` for libraries.
if (typeof globalThis.process === "undefined") globalThis.process = { env: {}, platform: "native" };
export default globalThis.process;
