// The game in a phone-sized headless Chromium, played by touch.
//
//   node tests/web/test_web.mjs URL OUTDIR
//
// Needs playwright-core (scripts/web installs it; NODE_PATH or TA_WEB_TOOLS
// points at its node_modules) and the system's Chromium. Prints one line per
// check, the figures, and a closing "N passed, N failed" line; exits non-zero
// on any failure.
import { createRequire } from 'module';
import { mkdirSync } from 'fs';

const [url, outDir = 'build-web/shots'] = process.argv.slice(2);
if (!url) {
  console.error('usage: node tests/web/test_web.mjs URL [OUTDIR]');
  process.exit(1);
}
mkdirSync(outDir, { recursive: true });
const require = createRequire((process.env.TA_WEB_TOOLS || process.cwd()) + '/');
const { chromium } = require('playwright-core');

const results = [];
const figures = {};
function check(name, ok, detail = '') {
  results.push(ok);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  return ok;
}

const browser = await chromium.launch({
  executablePath: process.env.TA_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'],
});
// One context for the whole run: its IndexedDB is the phone's storage.
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true,
                                           isMobile: true, deviceScaleFactor: 1 });
const page = await context.newPage();
const cdp = await context.newCDPSession(page);
const consoleErrors = [];
const consoleLines = [];
let firstFrameMs = null;
page.on('console', (m) => {
  const t = m.text();
  consoleLines.push(t);
  const harmless = /GPU stall due to ReadPixels|favicon/.test(t);
  if ((m.type() === 'error' || (m.type() === 'warning' && /failed|error/i.test(t))) && !harmless)
    consoleErrors.push(t);
  const f = t.match(/first frame at (\d+) ms/);
  if (f) firstFrameMs = Number(f[1]);
});
page.on('pageerror', (e) => consoleErrors.push('page error: ' + e.message));

const status = () => page.evaluate(() => JSON.parse(Module.ccall('ta_status', 'string', [], [])));
const uiRect = async (name) => {
  const r = await page.evaluate((n) => Module.ccall('ta_ui_rect', 'string', ['string'], [n]), name);
  if (!r) return null;
  const [x, y, w, h] = r.split(' ').map(Number);
  const box = await page.locator('#canvas').boundingBox();
  return { x: box.x + x + w / 2, y: box.y + y + h / 2 };
};
async function waitFor(fn, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    try { if (await fn()) return true; } catch (e) { /* page still loading */ }
    if (Date.now() > end) { console.log(`  (waited ${ms} ms for ${what})`); return false; }
    await page.waitForTimeout(50);
  }
}
async function open(query) {
  firstFrameMs = null;
  const started = Date.now();
  await page.goto(url + query, { waitUntil: 'load' });
  const ok = await waitFor(async () => firstFrameMs !== null && (await status()).frames > 2, 30000, 'the first frame');
  return { ok, wallMs: Date.now() - started };
}
async function tapUi(name) {
  const p = await uiRect(name);
  if (!p) return false;
  await page.touchscreen.tap(p.x, p.y);
  return true;
}
async function fpsOver(ms) {
  await page.waitForTimeout(ms);
  return (await status()).fps;
}

try {
  // 1. First visit: empty storage, the test level.
  const cold = await open('?level=fixture');
  check('the page draws its first frame', cold.ok, `first frame ${firstFrameMs} ms after navigation`);
  figures.firstFrameColdMs = firstFrameMs;
  let s = await status();
  check('the start panel shows the first level', s.levelText === 'Level 1' && s.level === 'fixture', s.levelText);
  await page.screenshot({ path: `${outDir}/start-panel.png` });

  // 2. Tap to play, then win with the debug key.
  check('"Tap to play" is tapped by touch', await tapUi('PlayButton'));
  check('the start panel hides after the tap', await waitFor(async () => !(await uiRect('PlayButton')), 5000, 'the panel'));
  await page.keyboard.press('Space');
  check('the debug key wins the level', await waitFor(async () => (await status()).state === 3, 5000, 'the win'));
  await page.waitForTimeout(1500);  // the win panel settles
  await page.screenshot({ path: `${outDir}/win-panel.png` });
  check('the win panel offers to continue', !!(await uiRect('ContinueButton')));

  // 3. A reload (and a warm cache): the stored progress is back.
  await page.waitForTimeout(500);  // the write-back to IndexedDB is asynchronous
  const warm = await open('?level=fixture');
  figures.firstFrameWarmMs = firstFrameMs;
  s = await status();
  check('progress survives a page reload', warm.ok && s.levelText === 'Level 2', s.levelText);

  // The phone's back gesture pauses the game; a tap goes on.
  await page.evaluate(() => history.back());
  await page.waitForTimeout(400);
  const f1 = (await status()).frames;
  await page.waitForTimeout(600);
  const f2 = (await status()).frames;
  await page.touchscreen.tap(195, 422);
  await page.waitForTimeout(600);
  const f3 = (await status()).frames;
  check('the back gesture pauses and a tap resumes', f1 === f2 && f3 > f2, `frames ${f1}, ${f2}, ${f3}`);

  // 4. A real level, played by its bot through real touch events.
  await open('?level=cartridge&bot=touch&seed=1');
  await page.waitForTimeout(1000);
  const box = await page.locator('#canvas').boundingBox();
  let down = false;
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: box.x + x, y: box.y + y }] });
  let last = { x: 0, y: 0 };
  let shotMid = false;
  const won = await waitFor(async () => {
    const events = JSON.parse(await page.evaluate(() => Module.ccall('ta_bot_take', 'string', [], [])));
    for (const e of events) {
      if (e[0] === 'down') { await touch('touchStart', e[1], e[2]); down = true; last = { x: e[1], y: e[2] }; }
      else if (e[0] === 'move' && down) { await touch('touchMove', e[1], e[2]); last = { x: e[1], y: e[2] }; }
      else if (e[0] === 'up' && down) { await touch('touchEnd', last.x, last.y); down = false; }
      else if (e[0] === 'keydown') await page.keyboard.down(e[1]);
      else if (e[0] === 'keyup') await page.keyboard.up(e[1]);
    }
    const st = await status();
    if (!shotMid && st.state === 1 && down) {
      shotMid = true;
      figures.fps_cartridge = st.fps;
      await page.screenshot({ path: `${outDir}/cartridge.png` });
    }
    return st.state === 3;
  }, 90000, 'the cartridge win');
  check('the cartridge level is won by touch', won);

  // 5. Frame rate of every shipped level at 390x844 (the game's own count).
  const shipped = await page.evaluate(() => Module.ccall('ta_levels', 'string', [], []));
  for (const name of shipped.split(',').filter(Boolean)) {
    await open(`?level=${name}`);
    await tapUi('PlayButton');
    figures[`fps_${name}`] = Number((await fpsOver(3000)).toFixed(1));
  }
  // A damaged store starts clean with a warning, as on the desktop.
  // Paused first, so the running game writes nothing over the damage before the reload.
  await page.evaluate(() => {
    Module.ccall('ta_pause', null, ['number'], [1]);
    FS.writeFile('/save/prefs.db', 'not a database');
    Module.ccall('ta_persist', null, [], []);
  });
  await page.waitForTimeout(500);
  const before = consoleErrors.length, linesBefore = consoleLines.length;
  await open('?level=fixture');
  s = await status();
  const warned = consoleLines.slice(linesBefore).some((t) => /is damaged/.test(t));
  check('a damaged store is set aside and the game starts clean', s.levelText === 'Level 1' && warned, s.levelText);
  consoleErrors.splice(before);

  const mem = await page.evaluate(() => ({ js: performance.memory ? performance.memory.usedJSHeapSize : 0,
                                           wasm: Module.HEAP8 ? Module.HEAP8.length : 0 }));
  figures.jsHeapMB = Number((mem.js / 1048576).toFixed(1));
  figures.wasmMemoryMB = Number((mem.wasm / 1048576).toFixed(1));
  check('no console errors', consoleErrors.length === 0, consoleErrors.slice(0, 3).join(' | '));
} catch (e) {
  check('the browser test ran to its end', false, e.message);
} finally {
  await browser.close();
}

console.log('figures: ' + JSON.stringify(figures));
const passed = results.filter(Boolean).length, failed = results.length - passed;
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
