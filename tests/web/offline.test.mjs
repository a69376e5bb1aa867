// The page's service worker in Chromium: after one visit the page installs as an app and runs with the
// network cut; from a static host that sends no isolation headers it runs once the worker has taken
// over (one reload); and a page whose cache holds an older build gets the new one whole, never a mix
// of the two, while a server holding parts of two builds changes nothing.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';

import { launch, openPage, programRuns, serve, settledScreen, sourceDir, staticServer, webDir } from './harness.mjs';

const scratch = mkdtempSync(path.join(tmpdir(), 'quorvane-offline-'));
let browser = null;
after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// Each test in a browser context of its own: a service worker stays registered for its origin there.
async function freshContext() {
  browser ??= await launch();
  return browser.createBrowserContext();
}

// The build a site's sw.js names, and the files it keeps with their SHA-256.
function siteBuild(dir) {
  const text = readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const build = /const kBuild = '([0-9a-f]{16})';/.exec(text)[1];
  const files = Object.fromEntries([...text.matchAll(/\['([^']+)', '([0-9a-f]{64})'\]/g)].map((m) => [m[1], m[2]]));
  return { build, files };
}

function sha256(file) {
  return createHash('sha256').update(readFileSync(file)).digest('hex');
}

// Writes DIR/sw.js as the build does.
function writeServiceWorker(dir) {
  const run = spawnSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${path.join(sourceDir, 'src', 'frontend', 'web', 'sw.js.in')}`,
    '-P', path.join(sourceDir, 'cmake', 'web_offline.cmake')], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
}

// Waits until the page's service worker is active (installed, its cache filled).
async function workerActive(page) {
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    const worker = registration.active;
    if (worker.state === 'activated') return;
    await new Promise((resolve) => worker.addEventListener('statechange', () => {
      if (worker.state === 'activated') resolve();
    }));
  });
}

// The page's caches: { name: { file: sha256 } }.
function cachedFiles(page) {
  return page.evaluate(async () => {
    const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
    const folder = new URL('.', location.href).href;
    const out = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      out[name] = {};
      for (const request of await cache.keys()) {
        const body = await (await cache.match(request)).arrayBuffer();
        out[name][request.url.slice(folder.length)] = hex(await crypto.subtle.digest('SHA-256', body));
      }
    }
    return out;
  });
}

// Asks the browser to look for a new sw.js now (or takes the one it is installing already, after a
// load of the page); resolves with the state the new worker ends in.
function updateWorker(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    let worker = registration.installing;
    if (!worker) {
      const found = new Promise((resolve) => registration.addEventListener('updatefound', () => resolve(registration.installing)));
      await registration.update().catch(() => {});
      worker = await found;
    }
    await new Promise((resolve) => {
      const settled = () => ['redundant', 'installed', 'activated'].includes(worker.state);
      if (settled()) return resolve();
      worker.addEventListener('statechange', () => { if (settled()) resolve(); });
    });
    return worker.state;
  });
}

// Rows 26 and below: the task bar above them shows the time of day.
function belowTaskBar(rgba) {
  return rgba.subarray(26 * 240 * 4);
}

test('after one visit the page installs as an app and runs with the network cut, at any address', async () => {
  const context = await freshContext();
  const server = await serve();
  try {
    const { build } = siteBuild(webDir);
    const page = await openPage(context, server.url);
    assert.equal(await programRuns(page), null, 'the first visit comes from the server');
    const online = await settledScreen(page);
    await workerActive(page);
    // Chromium's own test of whether the page installs as an app (manifest, icons, worker); the test's
    // browser context is a private one, which no page installs from.
    const client = await page.createCDPSession();
    assert.deepEqual((await client.send('Page.getAppManifest')).errors, []);
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);

    await server.stop();
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    assert.equal(await programRuns(page), build);
    assert.ok(belowTaskBar(await settledScreen(page)).equals(belowTaskBar(online)), 'the same screen as online');

    // "Start again" and the display selector load the page with a query.
    await page.goto(`${server.url}index.html?device=portrait555`, { waitUntil: 'load' });
    assert.equal(await programRuns(page), build);
    assert.equal(await page.$eval('#profile', (select) => select.value), 'portrait555');
    assert.deepEqual(page.pageErrors, []);
  } finally {
    await server.stop();
    await context.close();
  }
});

test('from a static host without the isolation headers the page runs once its worker has taken over', async () => {
  const context = await freshContext();
  const server = await staticServer();
  try {
    const headers = await new Promise((resolve, reject) => {
      http.get(server.url, (response) => {
        response.resume();
        resolve(response.headers);
      }).on('error', reject);
    });
    assert.equal(headers['cross-origin-opener-policy'], undefined);
    assert.equal(headers['cross-origin-embedder-policy'], undefined);

    const page = await openPage(context, server.url);
    assert.equal(await programRuns(page), siteBuild(webDir).build);
    assert.equal(await page.evaluate(() => window.crossOriginIsolated), true);
    assert.equal(page.loads, 2, 'one load, and one more once the worker took over');
    assert.equal(await page.$eval('#notice', (notice) => notice.hidden), true);
    assert.deepEqual(page.pageErrors, []);
  } finally {
    await server.stop();
    await context.close();
  }
});

test('a page whose cache holds an older build gets the new build whole, and never a mix', async () => {
  // The served folder holds build A (this build), then half of build B, then all of B. B differs from
  // A in page.js (it marks the page) and quorvane.js; its sw.js is written as the build writes it.
  const served = path.join(scratch, 'served');
  const buildB = path.join(scratch, 'b');
  cpSync(webDir, served, { recursive: true });
  cpSync(webDir, buildB, { recursive: true });
  appendFileSync(path.join(buildB, 'page.js'), "\nwindow.quorvaneTestBuild = 'B';\n");
  appendFileSync(path.join(buildB, 'quorvane.js'), '\n// build B\n');
  writeServiceWorker(buildB);
  const a = siteBuild(served);
  const b = siteBuild(buildB);
  assert.notEqual(a.build, b.build);
  assert.equal(b.files['page.js'], sha256(path.join(buildB, 'page.js')));

  const context = await freshContext();
  const server = await serve({ root: served });
  try {
    const page = await openPage(context, server.url);
    await programRuns(page);
    await workerActive(page);
    await page.reload({ waitUntil: 'load' });
    assert.equal(await programRuns(page), a.build);
    const cacheName = (build) => `${server.url} quorvane-${build}`;
    assert.deepEqual(Object.keys(await cachedFiles(page)), [cacheName(a.build)]);

    // Half deployed: B's worker and page.js beside A's quorvane.js. B's worker is refused.
    for (const name of ['sw.js', 'page.js']) cpSync(path.join(buildB, name), path.join(served, name));
    assert.equal(await updateWorker(page), 'redundant');
    assert.deepEqual(await cachedFiles(page), { [cacheName(a.build)]: a.files });
    await page.reload({ waitUntil: 'load' });
    assert.equal(await programRuns(page), a.build);
    assert.equal(await page.evaluate(() => window.quorvaneTestBuild), undefined, 'page.js of build A');

    // All of B: its worker installs, takes over once the page has its files, and drops A's cache. (A
    // look the browser began before the copy, after the load above, ends refused: look again.)
    cpSync(buildB, served, { recursive: true });
    let state = 'redundant';
    for (let tries = 0; tries < 3 && state === 'redundant'; ++tries) state = await updateWorker(page);
    assert.notEqual(state, 'redundant');
    await page.waitForFunction((name) => caches.keys().then((keys) => keys.length === 1 && keys[0] === name),
      { timeout: 60000, polling: 100 }, cacheName(b.build));
    assert.equal(await page.evaluate(() => window.quorvaneTestBuild), undefined, 'the running page stays A');
    await page.reload({ waitUntil: 'load' });
    assert.equal(await programRuns(page), b.build);
    assert.equal(await page.evaluate(() => window.quorvaneTestBuild), 'B');
    assert.deepEqual(await cachedFiles(page), { [cacheName(b.build)]: b.files });
    assert.deepEqual(page.pageErrors, []);
  } finally {
    await server.stop();
    await context.close();
  }
});
