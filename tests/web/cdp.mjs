// A small DevTools-protocol client for headless Chromium: start the
// browser, send commands, collect the page's console. No npm packages: the
// WebSocket is node's own (node >= 22) or Debian's node-ws.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
function webSocketClass() {
  if (globalThis.WebSocket) return globalThis.WebSocket;
  for (const where of ['ws', '/usr/share/nodejs/ws', '/usr/lib/nodejs/ws']) {
    try { return require(where); } catch {}
  }
  throw new Error('no WebSocket for node: install Debian\'s node-ws');
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function findChromium() {
  if (process.env.ALTUVO_CHROMIUM) return process.env.ALTUVO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('chromium not found on PATH (set ALTUVO_CHROMIUM)');
}

export class Browser {
  static async start({ width = 1280, height = 720, logFile, extraArgs = [] } = {}) {
    const b = new Browser();
    b.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'altuvo-chromium-'));
    const port = 9400 + Math.floor(Math.random() * 500);
    const args = [
      '--headless=new', '--disable-gpu-sandbox', '--use-angle=gl-egl', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist', `--window-size=${width},${height}`, `--remote-debugging-port=${port}`,
      '--remote-debugging-address=127.0.0.1', `--user-data-dir=${b.profile}`, '--no-first-run',
      '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-quic', '--disable-default-apps', '--mute-audio', '--autoplay-policy=user-gesture-required',
      ...extraArgs, ...(process.env.ALTUVO_CHROMIUM_FLAGS || '').split(' ').filter(Boolean), 'about:blank',
    ];
    // Chromium refuses to start as root with its sandbox; players are not root.
    if (process.getuid?.() === 0) args.unshift('--no-sandbox');
    const err = logFile ? fs.openSync(logFile, 'w') : 'ignore';
    b.child = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', err] });
    // The browser never outlives the test, however it ends.
    const stop = () => { try { b.child.kill('SIGKILL'); } catch {} };
    process.on('exit', stop);
    for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => { stop(); process.exit(130); });
    let list = null;
    for (let i = 0; i < 200 && !list; ++i) {
      try { list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json(); } catch { await sleep(100); }
    }
    if (!list) throw new Error('chromium did not open its DevTools port');
    const page = list.find((t) => t.type === 'page');
    const WS = webSocketClass();
    b.ws = new WS(page.webSocketDebuggerUrl);
    await new Promise((resolve, reject) => { b.ws.onopen = resolve; b.ws.onerror = reject; });
    b.nextId = 1;
    b.pending = new Map();
    b.console = [];
    b.ws.onmessage = (ev) => b.receive(JSON.parse(String(ev.data)));
    // A browser that dies fails what waits on it instead of hanging.
    b.ws.onclose = () => {
      b.closed = true;
      for (const { reject } of b.pending.values()) reject(new Error('the browser went away'));
      b.pending.clear();
    };
    b.child.on('exit', (code, signal) => { b.exit = `chromium exited (${code ?? signal})`; });
    await b.send('Runtime.enable');
    await b.send('Page.enable');
    await b.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    await b.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return b;
  }

  receive(msg) {
    if (msg.id && this.pending.has(msg.id)) {
      const { resolve, reject } = this.pending.get(msg.id);
      this.pending.delete(msg.id);
      if (msg.error) reject(new Error(JSON.stringify(msg.error)));
      else resolve(msg.result);
    } else if (msg.method === 'Runtime.consoleAPICalled') {
      this.console.push(msg.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
    } else if (msg.method === 'Runtime.exceptionThrown') {
      const d = msg.params.exceptionDetails;
      this.console.push('EXCEPTION ' + (d.exception?.description ?? d.text));
    }
  }

  send(method, params = {}) {
    return new Promise((resolve, reject) => {
      if (this.closed) return reject(new Error(this.exit || 'the browser went away'));
      const id = this.nextId++;
      const timer = setTimeout(() => {
        if (this.pending.delete(id)) reject(new Error(`${method}: no answer in 60 s`));
      }, 60000);
      this.pending.set(id, {
        resolve: (v) => { clearTimeout(timer); resolve(v); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
      this.ws.send(JSON.stringify({ id, method, params }));
    });
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error('page: ' + (r.exceptionDetails.exception?.description ?? r.exceptionDetails.text));
    return r.result.value;
  }

  // Waits until a console line matches; returns it (null on timeout).
  async waitForConsole(re, timeoutMs, from = 0) {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
      for (let i = from; i < this.console.length; ++i) if (re.test(this.console[i])) return this.console[i];
      await sleep(50);
    }
    return null;
  }

  async screenshot(file) {
    const r = await this.send('Page.captureScreenshot', { format: 'png' });
    const png = Buffer.from(r.data, 'base64');
    fs.writeFileSync(file, png);
    return png;
  }

  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await sleep(60);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // A finger moved by (dx, dy) over ms milliseconds.
  async touchDrag(x, y, dx, dy, ms) {
    // Few moves: a slow software-rendered page takes one per frame.
    const steps = Math.max(6, Math.round(ms / 100));
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await sleep(50);
    for (let i = 1; i <= steps; ++i) {
      await this.send('Input.dispatchTouchEvent', {
        type: 'touchMove', touchPoints: [{ x: x + (dx * i) / steps, y: y + (dy * i) / steps, id: 1 }],
      });
      await sleep(ms / steps);
    }
    await sleep(50);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async type(text) {
    for (const ch of text) {
      const code = ch >= '0' && ch <= '9' ? `Digit${ch}` : `Key${ch.toUpperCase()}`;
      const vk = ch.toUpperCase().charCodeAt(0);
      await this.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, code, text: ch, windowsVirtualKeyCode: vk });
      await this.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, code, windowsVirtualKeyCode: vk });
      await sleep(40);
    }
  }

  async close() {
    try { await this.send('Browser.close'); } catch {}
    await sleep(300);
    try { this.child.kill('SIGTERM'); } catch {}
    try { this.ws.close(); } catch {}
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}
