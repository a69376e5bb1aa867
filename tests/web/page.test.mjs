// The page in Chromium: the one sentence shown where the handheld's threads cannot run (and the one
// reload at most, where the page's service worker tried to isolate it), and the screen's whole-number
// scale on desktop and phone viewports.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { launch, openPage, programRuns, screenshot, serve, webDir } from './harness.mjs';

let browser;
let isolated;
let plain;

before(async () => {
  browser = await launch();
  isolated = await serve();
  plain = await serve({ isolation: false });
});

after(async () => {
  await browser?.close();
  await isolated?.stop();
  await plain?.stop();
});

async function shownNotice(page) {
  return page.$eval('#notice', (notice) => (notice.hidden ? null : notice.textContent));
}

test('opened from a file, the page says to serve it instead', async () => {
  const page = await openPage(browser, pathToFileURL(path.join(webDir, 'index.html')).href);
  const notice = await shownNotice(page);
  assert.match(notice ?? '', /cannot run from a file: run make serve and open the address it prints\./);
  assert.equal(await page.$eval('#screen-area', (area) => area.hidden), true);
  assert.deepEqual(page.pageErrors, []);
  await screenshot(page, 'page-from-file');
  await page.close();
});

function assertHeadersNamed(notice) {
  assert.match(notice ?? '', /does not send the two headers/);
  assert.match(notice, /Cross-Origin-Opener-Policy: same-origin/);
  assert.match(notice, /Cross-Origin-Embedder-Policy: require-corp/);
}

test('served without the isolation headers to a browser without service workers, the page names them', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, plain.url, {
    init: () => Object.defineProperty(Navigator.prototype, 'serviceWorker', { get: () => undefined }),
  });
  assert.equal(await page.evaluate(() => window.crossOriginIsolated), false);
  assertHeadersNamed(await shownNotice(page));
  assert.equal(await page.$eval('#screen-area', (area) => area.hidden), true);
  assert.deepEqual(page.pageErrors, []);
  await context.close();
});

// A browser that takes the worker but does not isolate the page it serves: the page loads once more
// with the worker, then says what is wrong instead of loading again and again.
test('where its service worker cannot isolate the page either, it reloads once and names the headers', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, plain.url, {
    init: () => Object.defineProperty(window, 'crossOriginIsolated', { get: () => false }),
  });
  await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 60000 });
  assertHeadersNamed(await shownNotice(page));
  assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true, 'the worker took over');
  await new Promise((resolve) => setTimeout(resolve, 2000));
  assert.equal(page.loads, 2, 'one load, and one more with the worker');
  assert.deepEqual(page.pageErrors, []);
  await context.close();
});

test('in a browser without WebAssembly SIMD, the page says so', async () => {
  const page = await browser.newPage();
  page.pageErrors = [];
  page.on('pageerror', (error) => page.pageErrors.push(String(error)));
  // Such a browser finds the program's kind of module invalid.
  await page.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
  await page.goto(isolated.url, { waitUntil: 'load' });
  assert.match((await shownNotice(page)) ?? '', /lacks WebAssembly SIMD/);
  assert.equal(await page.$eval('#screen-area', (area) => area.hidden), true);
  assert.deepEqual(page.pageErrors, []);
  await page.close();
});

test('served with the headers, the page is isolated and shows the screen', async () => {
  const page = await openPage(browser, isolated.url);
  assert.equal(await page.evaluate(() => window.crossOriginIsolated && typeof SharedArrayBuffer === 'function'), true);
  assert.equal(await page.$eval('#screen-area', (area) => area.hidden), false);
  assert.doesNotMatch((await shownNotice(page)) ?? '', /headers|from a file|secure address/);
  assert.deepEqual(page.pageErrors, []);
  await page.close();
});

// One of the program's files missing, broken, or of another content type than the server should send.
const fileCases = [
  { name: 'quorvane.wasm missing', file: 'quorvane.wasm', status: 404, notice: /could not load quorvane\.wasm: build it again with make web\./ },
  { name: 'quorvane.js missing', file: 'quorvane.js', status: 404, notice: /could not load quorvane\.js:/ },
  { name: 'quorvane.data missing', file: 'quorvane.data', status: 404, notice: /could not load quorvane\.data:/ },
  { name: 'quorvane.wasm not WebAssembly', file: 'quorvane.wasm', body: 'not a program', notice: /could not load quorvane\.wasm:/ },
  { name: 'quorvane.wasm as application/octet-stream', file: 'quorvane.wasm', type: 'application/octet-stream', runs: true },
];

for (const c of fileCases) {
  test(`the program's files: ${c.name}`, async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.pageErrors = [];
    page.on('pageerror', (error) => page.pageErrors.push(String(error)));
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (new URL(request.url()).pathname !== `/${c.file}`) return request.continue();
      return request.respond({
        status: c.status ?? 200,
        contentType: c.type ?? 'application/wasm',
        body: c.body ?? readFileSync(path.join(webDir, c.file)),
      });
    });
    await page.goto(isolated.url, { waitUntil: 'load' });
    if (c.runs) {
      assert.equal(await programRuns(page), null);
    } else {
      await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 60000 });
      assert.match(await shownNotice(page), c.notice);
    }
    assert.deepEqual(page.pageErrors, []);
    await context.close();
  });
}

// The scale is the largest whole number of device pixels per handheld pixel that fits the screen
// area, never below 1.
const viewports = [
  { name: 'desktop', width: 1280, height: 800, deviceScaleFactor: 1 },
  { name: 'large desktop', width: 1920, height: 1400, deviceScaleFactor: 1 },
  { name: 'phone', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'phone in landscape', width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'fractional density', width: 1000, height: 700, deviceScaleFactor: 1.5 },
  { name: 'smaller than the screen', width: 200, height: 150, deviceScaleFactor: 1 },
];

for (const viewport of viewports) {
  test(`the screen fits at a whole scale: ${viewport.name}`, async () => {
    const page = await openPage(browser, isolated.url, viewport);
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const area = document.getElementById('screen-area');
      const box = canvas.getBoundingClientRect();
      return {
        scale: Number(canvas.dataset.scale),
        ratio: window.devicePixelRatio,
        width: box.width,
        height: box.height,
        areaWidth: area.clientWidth,
        areaHeight: area.clientHeight,
      };
    });
    const { scale, ratio } = shown;
    assert.ok(Number.isInteger(scale) && scale >= 1, `scale ${scale}`);
    assert.ok(Math.abs(shown.width * ratio - 240 * scale) < 0.5, `width ${shown.width} at ${ratio}`);
    assert.ok(Math.abs(shown.height * ratio - 320 * scale) < 0.5, `height ${shown.height} at ${ratio}`);
    if (scale > 1) {
      assert.ok(240 * scale <= shown.areaWidth * ratio && 320 * scale <= shown.areaHeight * ratio, 'fits');
    }
    const larger = 240 * (scale + 1) <= shown.areaWidth * ratio && 320 * (scale + 1) <= shown.areaHeight * ratio;
    assert.equal(larger, false, `scale ${scale + 1} would fit ${shown.areaWidth} x ${shown.areaHeight}`);
    await page.close();
  });
}

test('the scale follows a resized window', async () => {
  const page = await openPage(browser, isolated.url, { width: 1280, height: 800 });
  const before = await page.$eval('#screen', (canvas) => canvas.dataset.scale);
  await page.setViewport({ width: 1280, height: 1400 });
  await page.waitForFunction((old) => document.getElementById('screen').dataset.scale !== old, {}, before);
  const after = await page.$eval('#screen', (canvas) => canvas.dataset.scale);
  assert.ok(Number(after) > Number(before), `${before} -> ${after}`);
  await page.close();
});
