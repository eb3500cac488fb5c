// The live preview under load, on 127.0.0.1 with plain sockets: what the page sends faster
// than the host can take is refused with 429 instead of queued without end, output kept for
// the page stays bounded, slow or idle connections do not starve the page, and Ctrl-C ends
// the host within a second whatever is queued.
//
//   FMHOST=build/fmhost/fmhost PLUGIN=build/plugin/Brelka.so node --test load_checks.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';

const FMHOST = process.env.FMHOST;
const PLUGIN = process.env.PLUGIN;
assert.ok(FMHOST && PLUGIN, 'set FMHOST and PLUGIN to the fmhost program and the plug-in to load');
const STEP_MS = 20000;
const DIALOG = 'Brelka_InputDialog ( "Busy" ; "OK" ; "text¶Name:" ; "" )';

async function within(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms); });
  try { return await Promise.race([promise, timeout]); } finally { clearTimeout(timer); }
}

// fmhost serve on a free port, with its output collected and its end awaited.
async function serve(...calcs) {
  const args = ['serve', '--port', '0', '--plugin', PLUGIN];
  for (const c of calcs) args.push('-e', c);
  const child = spawn(FMHOST, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const host = { child, stdout: '', stderr: '' };
  child.stdout.on('data', d => { host.stdout += d; });
  child.stderr.on('data', d => { host.stderr += d; });
  host.exited = new Promise(resolve => child.on('exit', (code, signal) => resolve({ code, signal })));
  host.port = await within(new Promise((resolve, reject) => {
    child.stderr.on('data', () => {
      const m = host.stderr.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve(Number(m[1]));
    });
    child.on('exit', code => reject(new Error(`fmhost serve exited (${code}):\n${host.stderr}`)));
  }), STEP_MS, 'fmhost serve to start');
  return host;
}

function request(port, { method = 'GET', path = '/', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path, headers, agent: false }, res => {
      const chunks = [];
      res.on('data', c => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks).toString() }));
    });
    req.setTimeout(STEP_MS, () => req.destroy(new Error(`${method} ${path}: no answer`)));
    req.on('error', reject);
    req.end(body);
  });
}

// The page's event stream: its messages as they come, and the token from its hello.
async function openStream(port) {
  const stream = { text: '' };
  stream.token = await within(new Promise((resolve, reject) => {
    const req = http.get({ host: '127.0.0.1', port, path: '/events', agent: false }, res => {
      res.on('data', c => {
        stream.text += c;
        const m = stream.text.match(/"viewer":"([0-9a-f]+)"/);
        if (m) resolve(m[1]);
      });
    });
    req.on('error', reject);
    stream.close = () => req.destroy();
  }), STEP_MS, 'the hello of the event stream');
  return stream;
}

const post = (port, token, path, value) => request(port, {
  method: 'POST', path, body: JSON.stringify(value),
  headers: { 'Content-Type': 'application/json', 'X-Brelka-Viewer': token }
});

// Sends Ctrl-C and answers how long the host took to end, and how.
async function interrupt(host) {
  const start = Date.now();
  host.child.kill('SIGINT');
  const end = await within(host.exited, 5000, 'fmhost serve to end after Ctrl-C');
  return { ...end, seconds: (Date.now() - start) / 1000 };
}

function residentMegabytes(pid) {
  const m = readFileSync(`/proc/${pid}/status`, 'utf8').match(/VmRSS:\s+(\d+) kB/);
  return Number(m[1]) / 1024;
}

test('calculations from the page wait in a bounded queue; Ctrl-C ends the host over a waiting dialog',
  { timeout: 60000 }, async t => {
    // The dialog holds the calculation thread, so everything the page sends waits.
    const host = await serve(DIALOG);
    try {
      const stream = await openStream(host.port);
      const answers = [];
      for (let i = 0; i < 101; ++i) answers.push(await post(host.port, stream.token, '/eval', { calc: `${i} + 1` }));
      assert.deepEqual(answers.slice(0, 100).map(a => a.status), Array(100).fill(202));
      assert.equal(answers[100].status, 429, answers[100].body);
      assert.match(answers[100].body, /too many calculations are waiting/);
      const { code, seconds } = await interrupt(host);
      t.diagnostic(`Ctrl-C over a waiting dialog and 100 queued calculations: ended in ${seconds} s`);
      assert.equal(code, 3, host.stderr);
      assert.ok(seconds <= 1.5, `Ctrl-C took ${seconds} s`);
      assert.match(host.stderr, /100 calculations were still waiting and did not run/);
      assert.match(stream.text, /event: ended/);
      stream.close();
    } finally {
      host.child.kill('SIGKILL');
    }
  });

test('a storm of input is bounded: the host stays small, answers the page, and ends on Ctrl-C',
  { timeout: 60000 }, async t => {
    const host = await serve(DIALOG);
    try {
      const stream = await openStream(host.port);
      const before = residentMegabytes(host.child.pid);
      // Eight senders of 1 MB pastes and key batches for three seconds.
      const paste = { events: Array.from({ length: 250 }, () => ({ type: 'text', text: 'x'.repeat(4000) })) };
      const keys = { events: Array.from({ length: 256 }, (_, i) => (i % 2 ? { type: 'backspace' } : { type: 'text', text: 'k' })) };
      const statuses = {};
      const until = Date.now() + 3000;
      const sender = async body => {
        while (Date.now() < until) {
          const { status } = await post(host.port, stream.token, '/event', body);
          statuses[status] = (statuses[status] || 0) + 1;
        }
      };
      const storm = Promise.all([0, 1, 2, 3, 4, 5, 6, 7].map(i => sender(i % 2 ? paste : keys)));
      // Meanwhile the page itself is still answered quickly.
      await new Promise(r => setTimeout(r, 1000));
      const asked = Date.now();
      const page = await request(host.port);
      const answeredIn = Date.now() - asked;
      await storm;
      assert.equal(page.status, 200);
      assert.ok(answeredIn < 1000, `the page took ${answeredIn} ms during the storm`);
      assert.deepEqual(Object.keys(statuses).filter(s => s !== '204' && s !== '429'), [], JSON.stringify(statuses));
      assert.ok(statuses[429] > 0, `nothing was refused: ${JSON.stringify(statuses)}`);
      const grown = residentMegabytes(host.child.pid) - before;
      assert.ok(grown < 200, `the host grew by ${grown.toFixed(0)} MB`);
      const { seconds } = await interrupt(host);
      t.diagnostic(`storm: ${JSON.stringify(statuses)}, grew ${grown.toFixed(0)} MB, page answered in ${answeredIn} ms, ` +
        `Ctrl-C ended the host in ${seconds} s`);
      assert.ok(seconds <= 1.5, `Ctrl-C took ${seconds} s after the storm`);
      stream.close();
    } finally {
      host.child.kill('SIGKILL');
    }
  });

test('output kept for the page is bounded, and a huge result reaches the page cut short',
  { timeout: 60000 }, async () => {
    // About 3 MB of text, three times.
    const big = 'Let ( [ a = "xxxxxxxxxx" ; b = Substitute ( a ; "x" ; a ) ; c = Substitute ( b ; "x" ; b ) ; ' +
      'd = Substitute ( c ; "x" ; b ) ] ; Substitute ( d ; "x" ; "xxx" ) )';
    const host = await serve(big, big, big, '"done"');
    try {
      const stream = await openStream(host.port);
      await within((async () => { while (!stream.text.includes('"text":"done"')) await new Promise(r => setTimeout(r, 50)); })(),
        STEP_MS, 'the results to reach the page');
      const lines = stream.text.split('\n').filter(l => l.startsWith('data: ') && l.includes('"stream":"out"'));
      const longest = Math.max(...lines.map(l => l.length));
      assert.ok(longest < 70 * 1024, `a line of ${longest} bytes was sent`);
      assert.match(stream.text, /more bytes; the terminal shows the whole line/);
      // The terminal gets every result whole.
      assert.equal(host.stdout.split('\n').filter(l => l.length === 3000000).length, 3);
      stream.close();
    } finally {
      host.child.kill('SIGKILL');
    }
  });

test('fifty slow clients do not starve the page', { timeout: 60000 }, async t => {
  const host = await serve('1');
  const sockets = [];
  try {
    const stream = await openStream(host.port);
    // Each sends its request line and then one header line every three seconds, never ending.
    for (let i = 0; i < 50; ++i) {
      const socket = net.connect(host.port, '127.0.0.1');
      socket.on('error', () => {});
      socket.write('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n');
      socket.timer = setInterval(() => socket.write(`X-Slow-${i}: 1\r\n`), 3000);
      sockets.push(socket);
    }
    await new Promise(r => setTimeout(r, 500));
    const times = [];
    for (let round = 0; round < 8; ++round) {
      const start = Date.now();
      const [page, screen] = await Promise.all([
        request(host.port),
        request(host.port, { path: '/screen.png', headers: { 'X-Brelka-Viewer': stream.token } })]);
      times.push(Date.now() - start);
      assert.equal(page.status, 200);
      assert.equal(screen.status, 200);
      await new Promise(r => setTimeout(r, 400));
    }
    t.diagnostic(`with 50 slow clients the page and its screen were answered in ${times.join(', ')} ms`);
    assert.ok(Math.max(...times) < 1000, `the page waited ${Math.max(...times)} ms`);
    stream.close();
  } finally {
    for (const s of sockets) { clearInterval(s.timer); s.destroy(); }
    host.child.kill('SIGKILL');
  }
});
