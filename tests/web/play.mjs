// The web game end to end in headless Chromium, against the real research
// server that serves it (started by tools/test-web.sh):
//   node tests/web/play.mjs URL OUT_DIR SERVER_BINARY SERVER_DATA_DIR
// A new player: the page loads, the welcome screen is drawn (a screenshot
// compared with a blank page), the questionnaire is answered, the four
// handles are dragged with touch events, CRASH is tapped; the server must
// then hold that session's START, GAME, CRASH (judged) and TIPS lines once
// each. The full-screen control enters full screen when tapped on the
// welcome screen and shows while posing. A reload keeps the profile (no
// questionnaire). Prints one line per
// check, the figures measured (figures.json in OUT_DIR) and
// "N passed, N failed"; exits non-zero on any failure.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Browser, sleep } from './cdp.mjs';
import { compare } from './png.mjs';

const [url, outDir, serverBinary, serverData] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
// ALTUVO_WEB_TEST_PART=menu stops after the questionnaire, at scenario A's
// presentation (the part that needs no 3D frames at game speed).
const part = process.env.ALTUVO_WEB_TEST_PART || 'all';
class Stop extends Error {}
const deadline = Date.now() + Number(process.env.ALTUVO_WEB_TEST_SECONDS || 420) * 1000;
let passed = 0, failed = 0;
const figures = {};
const check = (name, ok, detail = '') => {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'PASS' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  return ok;
};
const left = () => Math.max(0, deadline - Date.now());

const size = (process.env.ALTUVO_WEB_TEST_SIZE || '640x360').split('x').map(Number);
figures.size = size.join('x');
const browser = await Browser.start({ width: size[0], height: size[1], logFile: path.join(outDir, 'chromium.log') });

// Where a named GUI element is now (CSS pixels), or null.
async function find(name) {
  const text = await browser.evaluate(
    `(typeof Module !== 'undefined' && Module.calledRun) ? Module.ccall('altuvo_find_element', 'string', ['string'], [${JSON.stringify(name)}]) : ''`);
  if (!text) return null;
  const [x, y, w, h] = text.split(',').map(Number);
  return { x, y, w, h, cx: x + w / 2, cy: y + h / 2 };
}
async function waitFor(name, ms, poll = 100) {
  const end = Date.now() + Math.min(ms, left());
  while (Date.now() < end) {
    const r = await find(name);
    if (r) return r;
    await sleep(poll);
  }
  return null;
}
async function waitGone(name, ms) {
  const end = Date.now() + Math.min(ms, left());
  while (Date.now() < end) {
    if (!(await find(name))) return true;
    await sleep(100);
  }
  return false;
}
async function tapElement(name, ms = 30000) {
  const r = await waitFor(name, ms);
  if (!r) return false;
  await browser.tap(r.cx, r.cy);
  return true;
}
function serverLines() {
  const out = execFileSync(serverBinary, ['dump', '--data-dir', serverData], { encoding: 'utf8' });
  return out.split('\n').filter((l) => l.includes(',type:'));
}
const typeOf = (line) => (line.match(/,type:([A-Z_]+)/) || [])[1];
async function frameStats(ms) {
  const before = await browser.evaluate('({n: Module.altuvoFrames.count, t: performance.now()})');
  await sleep(ms);
  const after = await browser.evaluate('({n: Module.altuvoFrames.count, t: performance.now(), recent: Module.altuvoFrames.recent.slice(-60)})');
  const fps = ((after.n - before.n) * 1000) / (after.t - before.t);
  const sorted = after.recent.slice().sort((a, b) => a - b);
  const mean = sorted.reduce((s, v) => s + v, 0) / Math.max(1, sorted.length);
  return { fps: +fps.toFixed(1), mainThreadMsMean: +mean.toFixed(2), mainThreadMsMedian: +(sorted[sorted.length >> 1] || 0).toFixed(2) };
}

try {
  // --- the page and its first frame
  const blank = await browser.screenshot(path.join(outDir, 'blank.png'));
  const t0 = Date.now();
  await browser.send('Page.navigate', { url });
  const first = await browser.waitForConsole(/^altuvo: first frame at (\d+) ms/, Math.min(90000, left()));
  if (check('page loads and draws a first frame', !!first, first || 'no frame')) {
    figures.firstFrameMs = Number(first.match(/(\d+) ms/)[1]);
    figures.firstFrameWallMs = Date.now() - t0;
  }
  const gl = await browser.evaluate(`(() => { const c = document.getElementById('canvas'); const g = c && (c.getContext('webgl2')); return g ? g.getParameter(g.VERSION) : ''; })()`);
  check('WebGL2 context', /WebGL 2\.0/.test(gl), gl);

  // --- the welcome screen
  const welcomeNext = await waitFor('NEXT', 30000);
  check('welcome screen shows NEXT', !!welcomeNext);
  await sleep(800);   // its fade-in
  const welcome = await browser.screenshot(path.join(outDir, 'welcome.png'));
  const cmp = compare(welcome, blank);
  check('welcome screen drawn (differs from a blank page)', cmp.differing > 0.5 && cmp.colours > 20,
    `${(cmp.differing * 100).toFixed(0)}% of pixels differ, ${cmp.colours} colours`);

  // --- the full-screen control: a tap on it enters full screen from inside
  // the tap (the page's listener), the canvas follows the new size and the
  // game goes on drawing; in full screen the control is gone, out of it
  // (left from the page, as the browser's own gesture would) it is back.
  const fsControl = await waitFor('FullScreen', 10000);
  if (check('full-screen control shown on the welcome screen', !!fsControl)) {
    const before = await browser.evaluate(`({w: document.getElementById('canvas').clientWidth, h: document.getElementById('canvas').clientHeight, frames: Module.altuvoFrames.count})`);
    await browser.tap(fsControl.cx, fsControl.cy);
    let entered = false;
    const until = Date.now() + Math.min(5000, left());
    while (Date.now() < until && !(entered = await browser.evaluate('!!document.fullscreenElement'))) await sleep(100);
    check('a tap on it enters full screen', entered,
      (await browser.evaluate('Module.altuvoFullscreen.requests')) + ' request(s)');
    await sleep(1500);
    const after = await browser.evaluate(`({w: document.getElementById('canvas').clientWidth, h: document.getElementById('canvas').clientHeight, frames: Module.altuvoFrames.count, screen: screen.width + 'x' + screen.height})`);
    figures.fullscreen = { before: `${before.w}x${before.h}`, after: `${after.w}x${after.h}`, screen: after.screen };
    const fsShot = await browser.screenshot(path.join(outDir, 'fullscreen.png'));
    check('the game keeps drawing in full screen', after.frames > before.frames + 5 && compare(fsShot, blank).differing > 0.5,
      `${after.frames - before.frames} frames, canvas ${before.w}x${before.h} -> ${after.w}x${after.h}`);
    const next = await find('NEXT');
    check('in full screen the welcome screen shows NEXT and no control', !!next && (await waitGone('FullScreen', 3000)),
      next ? `NEXT at ${next.x},${next.y}` : 'no NEXT');
    // Headless Chromium keeps the emulated viewport in full screen; give the
    // page the larger size a phone's full screen has: the canvas and the
    // game's layout must follow it.
    await browser.send('Emulation.setDeviceMetricsOverride', { width: size[0] + 160, height: size[1] + 90, deviceScaleFactor: 1, mobile: false });
    await sleep(1500);
    const grown = await browser.evaluate(`({w: document.getElementById('canvas').width, h: document.getElementById('canvas').height})`);
    const moved = await find('NEXT');
    check('in full screen the canvas and the layout follow a new size',
      grown.w === size[0] + 160 && grown.h === size[1] + 90 && !!moved && !!next && moved.y > next.y,
      `canvas ${grown.w}x${grown.h}, NEXT at ${moved ? moved.x + ',' + moved.y : 'none'}`);
    await browser.send('Emulation.setDeviceMetricsOverride', { width: size[0], height: size[1], deviceScaleFactor: 1, mobile: false });
    await sleep(1000);
    await browser.evaluate('document.exitFullscreen ? document.exitFullscreen().then(() => true, () => false) : false');
    check('out of full screen the control is back', !!(await waitFor('FullScreen', 5000)));
  }

  // --- the questionnaire: male, 12 flights
  await tapElement('NEXT');
  const male = await waitFor('Male', 15000);
  check('questionnaire shown to a new player', !!male);
  if (male) await browser.tap(male.cx, male.cy);
  await sleep(300);
  if (await tapElement('Flights', 5000)) {
    await sleep(300);
    await browser.type('12');
  }
  await sleep(300);
  await browser.screenshot(path.join(outDir, 'questionnaire.png'));
  await tapElement('NEXT', 5000);
  check('questionnaire answered', await waitGone('Male', 60000));

  // --- scenario A's presentation, then the brace position with touch drags
  const pres = await waitFor('NEXT', 60000, 200);
  check('scenario presentation shown', !!pres);
  if (part === 'menu') throw new Stop();
  await sleep(500);
  await tapElement('NEXT', 5000);
  // The demo script's drags, slowed down: a software-rendered page draws few
  // frames, and a handle follows at most so far a frame.
  const drags = [['Head', -140, 0, 2000], ['Feet', 70, 0, 2000], ['Belt', 100, 0, 3000], ['Hands', -60, -60, 3000]];
  let dragged = 0;
  for (const [name, dx, dy, ms] of drags) {
    const h = await waitFor(name, 20000);
    if (!h) { console.log(`  no handle ${name}`); continue; }
    await browser.touchDrag(h.cx, h.cy, dx, dy, ms);
    dragged++;
    await sleep(700);
  }
  check('four handles dragged by touch', dragged === 4, `${dragged} of 4`);
  check('full-screen control shown while posing', !!(await find('FullScreen')));
  await sleep(1000);
  await browser.screenshot(path.join(outDir, 'posed.png'));
  figures.posedScene = await frameStats(5000);
  console.log(`  posed scene: ${JSON.stringify(figures.posedScene)}`);

  // --- the crash
  check('CRASH tapped', await tapElement('CRASH', 10000));
  await sleep(3000);
  await browser.screenshot(path.join(outDir, 'crash.png'));

  // --- the server holds the session's lines, once each
  let lines = [];
  const wanted = ['START', 'GAME', 'CRASH', 'TIPS'];
  const end = Date.now() + Math.min(150000, left());
  while (Date.now() < end) {
    lines = serverLines();
    const types = lines.map(typeOf);
    if (wanted.every((t) => types.includes(t))) break;
    await sleep(2000);
  }
  await sleep(3000);   // anything sent twice would arrive by now
  lines = serverLines();
  fs.writeFileSync(path.join(outDir, 'server-lines.txt'), lines.join('\n') + '\n');
  const types = lines.map(typeOf);
  for (const t of wanted) check(`server holds ${t} exactly once`, types.filter((x) => x === t).length === 1, `${types.filter((x) => x === t).length}`);
  const session = (line) => (line.match(/sessionId:([0-9a-f]+)/) || [])[1];
  const sessions = new Set(lines.filter((l) => wanted.includes(typeOf(l))).map(session).filter(Boolean));
  check('the lines are of one session', sessions.size === 1, [...sessions].join(' '));
  const crash = lines.find((l) => typeOf(l) === 'CRASH') || '';
  check('CRASH line carries its judged flags', /head:[01],hands:[01],belt:[01],feet:[01]/.test(crash), crash.slice(0, 160));
  check('a passed brace position is judged so', crash.includes('head:1,hands:1,belt:1,feet:1'));

  // --- a reload keeps the profile
  const storageEnd = Date.now() + 10000;
  while (Date.now() < storageEnd && !(await browser.evaluate('Module.altuvoStorage.flushes > 0 && !Module.altuvoStorage.busy'))) await sleep(100);
  const from = browser.console.length;
  await browser.send('Page.reload', { ignoreCache: true });
  const again = await browser.waitForConsole(/^altuvo: first frame at/, Math.min(60000, left()), from);
  check('reloaded page draws again', !!again);
  await sleep(1000);
  if (await tapElement('NEXT', 20000)) {
    let questionnaire = false;
    const until = Date.now() + 6000;
    while (Date.now() < until) { if (await find('Male')) { questionnaire = true; break; } await sleep(150); }
    check('a reload keeps the profile (no questionnaire)', !questionnaire);
  } else {
    check('a reload keeps the profile (no questionnaire)', false, 'no welcome screen after the reload');
  }
  await browser.screenshot(path.join(outDir, 'reloaded.png'));
} catch (e) {
  if (!(e instanceof Stop)) check('browser run', false, e.stack);
} finally {
  fs.writeFileSync(path.join(outDir, 'console.log'), browser.console.join('\n') + '\n');
  fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  await browser.close();
}
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
