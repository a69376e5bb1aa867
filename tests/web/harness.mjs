// The browser tests' harness: serves the web build, starts Debian's Chromium headless through
// puppeteer-core (from web/node_modules: it never downloads a browser), and reads what a page shows.
//
// Contract:
// - QUORVANE_WEB_DIR names the built site (default: build/web of the source tree);
//   QUORVANE_SOURCE_DIR the source tree (default: two folders up from here); CHROMIUM the browser
//   (default /usr/bin/chromium).
// - serve() starts web/serve.py on a free port of 127.0.0.1 and returns { url, stop }.
// - launch() returns a browser with its own empty profile, removed again by close(). As root,
//   Chromium runs only without its sandbox; the other flags keep it from reaching for networks this
//   machine does not have.
// - Screenshots go to QUORVANE_WEB_ARTIFACTS (default: build/web-build/artifacts).
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const sourceDir = process.env.QUORVANE_SOURCE_DIR ??
  path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const webDir = process.env.QUORVANE_WEB_DIR ?? path.join(sourceDir, 'build', 'web');
export const artifactDir = process.env.QUORVANE_WEB_ARTIFACTS ?? path.join(sourceDir, 'build', 'web-build', 'artifacts');

const require = createRequire(path.join(sourceDir, 'web', 'package.json'));
const puppeteer = (() => {
  try {
    return require('puppeteer-core');
  } catch (error) {
    throw new Error(`puppeteer-core is not installed in web/node_modules: run scripts/install-deps --web (${error.message})`);
  }
})();

// Starts the server; `isolation: false` leaves out the two cross-origin isolation headers.
export function serve({ isolation = true, root = webDir } = {}) {
  const args = [path.join(sourceDir, 'web', 'serve.py'), '--port', '0', '--quiet', root];
  if (!isolation) args.push('--no-isolation');
  const child = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const stop = () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => { stop(); reject(new Error('the server did not start within 10 s')); }, 10000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /at (http:\/\/\S+)/.exec(text);
      if (match) {
        clearTimeout(timer);
        resolve({ url: match[1], stop });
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

// A new page that fails the test on any uncaught error of the page, and keeps its console.
export async function openPage(browser, url, { width = 800, height = 900, deviceScaleFactor = 1 } = {}) {
  const page = await browser.newPage();
  page.consoleLines = [];
  page.pageErrors = [];
  page.on('console', (message) => page.consoleLines.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => page.pageErrors.push(String(error)));
  await page.setViewport({ width, height, deviceScaleFactor });
  await page.goto(url, { waitUntil: 'load' });
  return page;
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
