// Drives inspector_host with a real DevTools client (chrome-remote-interface).
// Usage: node devtools_client.js <path to inspector_host>
// NODE_PATH must reach the folder where chrome-remote-interface was installed.
'use strict';

const assert = require('assert');
const { spawn } = require('child_process');
const readline = require('readline');

let CDP;
try {
  CDP = require('chrome-remote-interface');
} catch (e) {
  console.error('chrome-remote-interface is not installed (NODE_PATH=' + process.env.NODE_PATH + '): ' + e.message);
  process.exit(2);
}

const host = spawn(process.argv[2], [], { stdio: ['ignore', 'pipe', 'inherit'] });
const lines = [];
const waiters = [];
readline.createInterface({ input: host.stdout }).on('line', (line) => {
  console.log('host: ' + line);
  lines.push(line);
  for (const w of waiters.splice(0)) w();
});
const exited = new Promise((resolve) => host.on('exit', (code, signal) => resolve({ code, signal })));

function waitLine(pred) {
  return new Promise((resolve) => {
    const check = () => {
      const l = lines.find(pred);
      if (l !== undefined) resolve(l);
      else waiters.push(check);
    };
    check();
  });
}

function once(client, event) {
  return new Promise((resolve) => client.once(event, resolve));
}

async function value(client, expression) {
  const r = await client.Runtime.evaluate({ expression, returnByValue: true });
  assert.ok(!r.exceptionDetails, 'evaluate threw: ' + JSON.stringify(r.exceptionDetails));
  return r.result.value;
}

async function main() {
  const port = Number((await waitLine((l) => l.startsWith('PORT '))).slice(5));
  const opts = { host: '127.0.0.1', port };

  const version = await CDP.Version(opts);
  assert.strictEqual(version['Protocol-Version'], '1.3');
  const targets = await CDP.List(opts);
  assert.strictEqual(targets.length, 1);
  const target = targets[0];
  assert.strictEqual(target.webSocketDebuggerUrl, `ws://127.0.0.1:${port}/${target.id}`);
  assert.ok(target.devtoolsFrontendUrl.includes(`ws=127.0.0.1:${port}/${target.id}`));
  assert.strictEqual(target.title, '脚本 inspector host');

  const client = await CDP({ ...opts, target, local: true });
  const created = once(client, 'Runtime.executionContextCreated');
  await client.Runtime.enable();
  assert.strictEqual((await created).context.name, '脚本 inspector host');
  await client.Debugger.enable();

  // The host is blocked in WaitForSession: its script has not run yet.
  assert.strictEqual(await value(client, '6*7'), 42);
  assert.strictEqual(await value(client, 'embedderGlobal'), '来自宿主');
  assert.strictEqual(await value(client, 'embedderNumber + 1'), 1235);
  assert.strictEqual(await value(client, 'typeof afterWait'), 'undefined');
  assert.ok(!lines.includes('RESUMED'));

  // Releasing the host runs its script, which stops at `debugger`
  // (a pause entered from the embedder's own call).
  const paused = once(client, 'Debugger.paused');
  await client.Runtime.runIfWaitingForDebugger();
  const p1 = await paused;
  assert.strictEqual(p1.reason, 'other');
  assert.strictEqual(await value(client, 'typeof afterWait'), 'undefined');
  const resumed = once(client, 'Debugger.resumed');
  await client.Debugger.resume();
  await resumed;
  await waitLine((l) => l === 'RESUMED');
  assert.strictEqual(await value(client, 'afterWait'), 'ran');

  // A pause inside a protocol command: the resume is dispatched from the
  // nested message loop while the evaluate is still on the stack.
  client.once('Debugger.paused', () => client.Debugger.resume());
  assert.strictEqual(await value(client, 'debugger; 6*7'), 42);

  // Text beyond the BMP and beyond 64 KiB in both directions.
  assert.strictEqual(await value(client, '"等待调试器 😀".length'), 8);
  assert.strictEqual(await value(client, '"😀"'), '😀');
  const big = 'y'.repeat(100000);
  assert.strictEqual(await value(client, `'${big}'.length`), 100000);
  assert.strictEqual((await value(client, '"z".repeat(200000)')).length, 200000);

  // Leaving while paused inside a command must resume the script and let
  // the host end the session cleanly.
  const lastPause = once(client, 'Debugger.paused');
  client.Runtime.evaluate({ expression: 'debugger; globalThis.after = 1' }).catch(() => {});
  await lastPause;
  await client.close();

  const { code, signal } = await exited;
  assert.strictEqual(signal, null, 'host died by ' + signal);
  assert.strictEqual(code, 0, 'host exit code');
  assert.ok(lines.includes('DONE'));
  console.log('devtools client: all checks passed');
}

const timer = setTimeout(() => {
  console.error('devtools client: timed out');
  host.kill('SIGKILL');
  process.exit(1);
}, 60000);

main().then(
  () => clearTimeout(timer),
  (e) => {
    console.error(e);
    host.kill('SIGKILL');
    process.exit(1);
  },
);
