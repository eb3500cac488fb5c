// How long the live preview takes to show a person's key press and click, in Debian's headless
// Chromium through Playwright: from the browser's keydown or pointerdown to the first frame
// painted into the page's canvas after it. Reports the median and the 95th percentile of each.
// A benchmark, not a test: it prints figures and checks nothing.
//
//   node bench/serve_latency.mjs build/fmhost/fmhost build/plugin/Brelka.so [ACTIONS]
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../fmhost/tests/browser/package.json'));
const { chromium } = require('playwright-core');

const [FMHOST, PLUGIN, count = '60'] = process.argv.slice(2);
if (!FMHOST || !PLUGIN) {
  console.error('usage: node bench/serve_latency.mjs FMHOST PLUGIN [ACTIONS]');
  process.exit(2);
}
const ACTIONS = Number(count);
const work = mkdtempSync(path.join(os.tmpdir(), 'serve-latency-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

const DIALOG = 'Brelka_InputDialog ( "Latency" ; "OK¶Cancel" ; "text¶Name:" ; "" ; "checkbox¶Signed" ; 0 )';

// Where the name field and the check box are, from the scripted host's layout dump.
function layout() {
  const file = path.join(work, 'layout.fmscript');
  writeFileSync(file, `Brelka_Set ( "blur" ; 1 )\n@dump\n@tap "Cancel"\n${DIALOG}\n`);
  const out = execFileSync(FMHOST, ['--json', '--plugin', PLUGIN, file], { encoding: 'utf8' });
  const dump = JSON.parse(out.split('\n').find(l => l.startsWith('{"dump"'))).dump;
  const [px, py] = dump.panel;
  const at = (s, fx) => ({ x: px + s.frame[0] + s.frame[2] * fx, y: py + s.frame[1] + s.frame[3] / 2 });
  const field = dump.sections.find(s => Object.values(s.texts || {}).includes('Name:'));
  const box = dump.sections.find(s => Object.values(s.texts || {}).includes('Signed'));
  // The switch sits left in its section, where the description is right of it.
  return { screen: dump.screen, field: at(field, 0.75), toggle: { x: px + box.frame[0] + 80, y: at(box, 0).y } };
}

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

async function main() {
  const where = layout();
  const file = path.join(work, 'serve.fmscript');
  writeFileSync(file, `Brelka_Set ( "blur" ; 1 )\n${DIALOG}\n`);
  const host = spawn(FMHOST, ['serve', '--port', '0', '--plugin', PLUGIN, file], { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  const port = await new Promise((resolve, reject) => {
    host.stderr.on('data', d => {
      stderr += d;
      const m = stderr.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve(Number(m[1]));
    });
    host.on('exit', code => reject(new Error(`fmhost serve exited (${code}): ${stderr}`)));
  });
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1500, height: 1000 } });
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.locator('#status', { hasText: 'A dialog is waiting for you' }).waitFor();
    await page.waitForFunction(() => Number(document.querySelector('#screen').dataset.frame) > 0);
    // Paint times of frames, and the times of the person's input, on the page's clock.
    await page.evaluate(() => {
      window.paints = [];
      window.inputs = [];
      const screen = document.querySelector('#screen');
      new MutationObserver(() => window.paints.push(performance.now()))
        .observe(screen, { attributes: true, attributeFilter: ['data-frame'] });
      document.addEventListener('keydown', () => window.inputs.push(performance.now()), true);
      document.addEventListener('pointerdown', () => window.inputs.push(performance.now()), true);
    });
    const box = await page.locator('#frame').boundingBox();
    const toPage = p => ({ x: box.x + p.x * box.width / where.screen[0], y: box.y + p.y * box.height / where.screen[1] });
    const field = toPage(where.field), toggle = toPage(where.toggle);
    await page.mouse.click(field.x, field.y);
    await page.waitForTimeout(1000);

    const measure = async act => {
      const latencies = [];
      for (let i = 0; i < ACTIONS; ++i) {
        await page.evaluate(() => { window.paints = []; window.inputs = []; });
        await act(i);
        await page.waitForTimeout(250);
        const { paints, inputs } = await page.evaluate(() => ({ paints: window.paints, inputs: window.inputs }));
        const shown = paints.find(t => t >= inputs[0]);
        if (inputs.length && shown !== undefined) latencies.push(shown - inputs[0]);
      }
      return latencies;
    };
    const keys = await measure(i => page.keyboard.press(i % 10 === 9 ? 'Backspace' : String.fromCharCode(97 + (i % 26))));
    const clicks = await measure(() => page.mouse.click(toggle.x, toggle.y));
    for (const [name, values] of [['key press', keys], ['click', clicks]]) {
      console.log(`${name}: ${values.length} of ${ACTIONS} shown; median ${quantile(values, 0.5).toFixed(1)} ms, ` +
        `p95 ${quantile(values, 0.95).toFixed(1)} ms, worst ${Math.max(...values).toFixed(1)} ms`);
    }
  } finally {
    await browser.close();
    host.kill('SIGKILL');
  }
}

main().catch(e => { console.error(e); process.exit(1); });
