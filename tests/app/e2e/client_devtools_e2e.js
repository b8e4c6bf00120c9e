// A real DevTools client attaches to the client's script debugger
// (UseDevJS + WaitForDebugger), evaluates an expression against the running
// program, lets it go on, and the client then runs to a clean exit.
// Usage: node client_devtools_e2e.js <client> <source dir>
'use strict';

const assert = require('assert');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const CDP = require('chrome-remote-interface');

const [client, sourceDir] = process.argv.slice(2);

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

(async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'client-devtools-'));
  const dev = path.join(tmp, 'dev');
  fs.mkdirSync(dev);
  fs.writeFileSync(path.join(dev, 'main.js'),
    'globalThis.answer = 6 * 7;\nCS.Log.LogInfo("[dev] main ran");\n');
  const port = await freePort();
  const settings = JSON.parse(fs.readFileSync(path.join(sourceDir, 'sample/settings.json'), 'utf8'));
  Object.assign(settings.GameSettings, { UseDevJS: true, DevJSPath: dev, ScriptDebugPort: port, WaitForDebugger: true });
  fs.writeFileSync(path.join(tmp, 'settings.json'), JSON.stringify(settings));

  const proc = spawn(client, ['--settings', path.join(tmp, 'settings.json'), '--data', path.join(tmp, 'data'),
                              '--frames', '30', '--clock', 'manual'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  proc.stdout.on('data', (d) => { log += d; });
  proc.stderr.on('data', (d) => { log += d; });
  const exited = new Promise((resolve) => proc.on('exit', (code) => resolve(code)));

  let targets;
  for (let i = 0; i < 200 && !targets; ++i) {
    try {
      targets = await CDP.List({ host: '127.0.0.1', port });
    } catch (e) {
      await sleep(100);
    }
  }
  assert(targets && targets.length === 1, 'no debugger target\n' + log);
  const cdp = await CDP({ host: '127.0.0.1', port, local: true });
  await cdp.Runtime.enable();
  const r = await cdp.Runtime.evaluate({ expression: 'CS.GameSettings.Inst.Ver + ":" + answer', returnByValue: true });
  assert.strictEqual(r.result.value, '1.0.0:42');
  assert(!log.includes('stopped after'), 'the client did not wait for the debugger');
  await cdp.Runtime.runIfWaitingForDebugger();
  await cdp.close();

  const code = await exited;
  assert.strictEqual(code, 0, log);
  assert(log.includes('[dev] main ran'), log);
  assert(log.includes('client: stopped after 30 frames'), log);
  fs.rmSync(tmp, { recursive: true, force: true });
  console.log('client devtools end to end: ok');
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
