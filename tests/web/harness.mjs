// The browser tests' harness: serves the web build, starts Debian's Chromium headless through
// puppeteer-core (from web/node_modules: it never downloads a browser), and reads what a page shows.
//
// Contract:
// - QUORVANE_WEB_DIR names the built site (default: build/web of the source tree);
//   QUORVANE_SOURCE_DIR the source tree (default: two folders up from here); CHROMIUM the browser
//   (default /usr/bin/chromium); QUORVANE_NATIVE the native program the page is compared with
//   (default: build/default/quorvane).
// - The browser and the native program run with TZ=UTC, so that the task bar's clock reads alike.
// - serve() starts web/serve.py on a free port of 127.0.0.1 and returns { url, stop, pid, log };
//   staticServer() starts Python's plain `http.server` there instead, a static host that sends no
//   isolation headers.
// - launch() returns a browser with its own empty profile, removed again by close(). As root,
//   Chromium runs only without its sandbox; the other flags keep it from reaching for networks this
//   machine does not have.
// - Screenshots go to QUORVANE_WEB_ARTIFACTS (default: build/web-build/artifacts).
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

export const sourceDir = process.env.QUORVANE_SOURCE_DIR ??
  path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const webDir = process.env.QUORVANE_WEB_DIR ?? path.join(sourceDir, 'build', 'web');
export const artifactDir = process.env.QUORVANE_WEB_ARTIFACTS ?? path.join(sourceDir, 'build', 'web-build', 'artifacts');
export const nativeProgram = process.env.QUORVANE_NATIVE ?? path.join(sourceDir, 'build', 'default', 'quorvane');

const require = createRequire(path.join(sourceDir, 'web', 'package.json'));
const puppeteer = (() => {
  try {
    return require('puppeteer-core');
  } catch (error) {
    throw new Error(`puppeteer-core is not installed in web/node_modules: run scripts/install-deps --web (${error.message})`);
  }
})();

// Starts the server; `isolation: false` leaves out the two cross-origin isolation headers, `extra`
// holds more of serve.py's options, and `quiet: false` keeps its log (its stderr), which log() returns.
// The start is given a minute: a busy machine may take that long to start Python.
export function serve({ isolation = true, root = webDir, extra = [], quiet = true } = {}) {
  const args = [path.join(sourceDir, 'web', 'serve.py'), '--port', '0', ...(quiet ? ['--quiet'] : []), root, ...extra];
  if (!isolation) args.push('--no-isolation');
  return startServer(args, /at (https?:\/\/\S+)/, (match) => match[1], quiet);
}

export function staticServer(root = webDir) {
  return startServer(['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', root, '0'],
    /port (\d+)/, (match) => `http://127.0.0.1:${match[1]}/`, false);
}

// Starts python3 with `args`; resolves once its standard output matches `started` (the address). Its
// standard error goes to ours when `quiet`, else it is kept for log() (http.server logs every request
// there). A group of its own: where python3 is a wrapper (pyenv's) that does not exec, the server is
// its child, and stop() must end both.
function startServer(args, started, address, quiet) {
  const child = spawn('python3', args, { stdio: ['ignore', 'pipe', quiet ? 'inherit' : 'pipe'], detached: true });
  let log = '';
  child.stderr?.on('data', (chunk) => { log += chunk; });
  const stop = () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once('exit', () => resolve());
    process.kill(-child.pid, 'SIGTERM');
  });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => { stop(); reject(new Error('the server did not start within 60 s')); }, 60000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = started.exec(text);
      if (match) {
        clearTimeout(timer);
        resolve({ url: address(match), stop, pid: child.pid, log: () => log });
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the server ended at start with status ${code}`));
    });
  });
}

export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), 'quorvane-chromium-'));
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage',
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    env: { ...process.env, TZ: 'UTC' },
    userDataDir: profile,
    args,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// A browser and an isolating server for the tests of one file: started before its first test, stopped
// after its last. Read `browser` and `server` from the returned object inside the tests.
export function browserAndServer() {
  const shared = { browser: null, server: null };
  before(async () => {
    shared.browser = await launch();
    shared.server = await serve();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.stop();
  });
  return shared;
}

// A new page (of a browser or one of its contexts) that fails the test on any uncaught error of the
// page, and keeps its console and the number of times it loaded (page.loads). `init`, when given, runs
// in every document of the page before its own scripts.
export async function openPage(browser, url, { width = 800, height = 900, deviceScaleFactor = 1, init = null } = {}) {
  const page = await browser.newPage();
  page.consoleLines = [];
  page.pageErrors = [];
  page.loads = 0;
  page.on('console', (message) => page.consoleLines.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => page.pageErrors.push(String(error)));
  page.on('load', () => ++page.loads);
  if (init !== null) await page.evaluateOnNewDocument(init);
  await page.setViewport({ width, height, deviceScaleFactor });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// Waits until the page's program runs for the person (quorvanePage.firstFrameMs set: a frame was
// drawn; the state is running), and returns the build that served it (quorvanePage.build).
export async function programRuns(page, { timeoutMs = 60000 } = {}) {
  await page.waitForFunction(() => window.quorvanePage?.firstFrameMs != null && window.Module?._qv_state?.() === 1,
    { timeout: timeoutMs, polling: 50 });
  return page.evaluate(() => window.quorvanePage.build);
}

// Waits until <pre id="results"> holds text, and returns it parsed as JSON.
export async function readResults(page, { timeoutMs = 120000 } = {}) {
  await page.waitForFunction(() => {
    const results = document.getElementById('results');
    return results !== null && results.textContent.trim() !== '';
  }, { timeout: timeoutMs, polling: 100 });
  const text = await page.$eval('#results', (element) => element.textContent);
  return JSON.parse(text);
}

// Saves a PNG of the page (or of one element, by CSS selector) under the artifact folder; returns its path.
export async function screenshot(page, name, selector = null) {
  mkdirSync(artifactDir, { recursive: true });
  const file = path.join(artifactDir, `${name}.png`);
  const target = selector === null ? page : await page.$(selector);
  await target.screenshot({ path: file });
  return file;
}

// Runs the native program with `args` (and `input` on its standard input); returns its standard output
// as a Buffer, or throws with its standard error when it fails. Its runs take seconds; the ten minutes
// it is given only turn a hang into a failure (a tighter limit ended whole benches on a loaded machine
// with SIGTERM, "interrupted", status 143).
export function runNative(args, input = '') {
  if (!existsSync(nativeProgram)) {
    throw new Error(`the native program ${nativeProgram} is missing: build it first (make build)`);
  }
  const run = spawnSync(nativeProgram, [...args, '--device-root', path.join(sourceDir, 'device')], {
    input, env: { ...process.env, TZ: 'UTC' }, maxBuffer: 64 << 20, timeout: 600000,
  });
  if (run.status !== 0) throw new Error(`quorvane ${args.join(' ')}: status ${run.status}: ${run.stderr}`);
  return run.stdout;
}

// The native program's screen after a script (one action per line, see `quorvane script`), as RGBA;
// `args` are more of the script command's options (--device NAME).
export function nativeScreen(script, args = []) {
  const folder = mkdtempSync(path.join(tmpdir(), 'quorvane-native-'));
  try {
    const file = path.join(folder, 'screen.rgb565');
    runNative(['script', ...args, '-'], `${script}\nidle\ndump ${file}\n`);
    return rgbaFrom565(readFileSync(file));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// A raw frame (little-endian RGB565, screen order) widened as the screenshots are: each channel's
// top bits repeated below it.
export function rgbaFrom565(raw) {
  const out = Buffer.alloc((raw.length / 2) * 4);
  for (let i = 0; i < raw.length / 2; ++i) {
    const pixel = raw.readUInt16LE(i * 2);
    const r = pixel >> 11;
    const g = (pixel >> 5) & 0x3f;
    const b = pixel & 0x1f;
    out[i * 4] = (r << 3) | (r >> 2);
    out[i * 4 + 1] = (g << 2) | (g >> 4);
    out[i * 4 + 2] = (b << 3) | (b >> 2);
    out[i * 4 + 3] = 255;
  }
  return out;
}

// The canvas's 240 x 320 pixels, as RGBA.
export async function canvasPixels(page) {
  const base64 = await page.$eval('#screen', (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// Waits until the canvas shows something other than `before` (when given) and has not changed for
// `quietMs`; returns its pixels.
export async function settledScreen(page, { before = null, quietMs = 400, timeoutMs = 20000 } = {}) {
  const end = Date.now() + timeoutMs;
  let last = await canvasPixels(page);
  let since = Date.now();
  while (Date.now() < end) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    const now = await canvasPixels(page);
    if (!now.equals(last)) {
      last = now;
      since = Date.now();
    } else if ((before === null || !now.equals(before)) && Date.now() - since >= quietMs) {
      return now;
    }
  }
  throw new Error('the screen did not settle' + (before === null ? '' : ' on a new picture'));
}

// Where screen pixel (x, y) is on the page, in CSS pixels: the middle of its square.
export async function screenPoint(page, x, y) {
  const box = await (await page.$('#screen')).boundingBox();
  return { x: box.x + ((x + 0.5) * box.width) / 240, y: box.y + ((y + 0.5) * box.height) / 320 };
}

// How many of the pixels differ, for the messages of failed comparisons.
export function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < Math.min(a.length, b.length); i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) ++count;
  }
  return count + Math.abs(a.length - b.length) / 4;
}
