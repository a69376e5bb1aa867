// The HTML report of `quorvane report` in headless Chromium, with the network cut: every request but
// the page's own is aborted and the browser is offline. The page loads, every chart draws (a canvas
// with pixels that are not all one colour), there is no console error, and a file with no frame
// timeline says so. Needs the native program (QUORVANE_NATIVE, default build/default/quorvane).
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, runNative, screenshot, sourceDir } from './harness.mjs';

const folder = mkdtempSync(path.join(tmpdir(), 'quorvane-report-'));
let browser = null;
before(async () => { browser = await launch(); });
after(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

// A page opened from a file with every other request refused; returns it with its console and the
// requests it tried.
async function openOffline(file) {
  const page = await browser.newPage();
  page.consoleLines = [];
  page.pageErrors = [];
  page.refused = [];
  page.on('console', (message) => page.consoleLines.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => page.pageErrors.push(String(error)));
  const url = `file://${file}`;
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (request.url() === url) return request.continue();
    page.refused.push(request.url());
    return request.abort();
  });
  await page.setOfflineMode(true);
  await page.setViewport({ width: 1200, height: 900 });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// Per canvas: its id and whether it holds more than one colour.
const canvasesDrawn = (page) => page.$$eval('canvas', (canvases) => canvases.map((canvas) => {
  const { width, height } = canvas;
  const pixels = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, width, height).data.buffer);
  return { id: canvas.id, drawn: width > 0 && height > 0 && pixels.some((p) => p !== pixels[0]) };
}));

test('the report opens offline, draws every chart and names a file without frame timelines', async () => {
  const run = path.join(folder, 'run.json');
  runNative(['bench', '--runs', '2', '--json', run, 'display', 'integer']);
  // A device name that would end the data's script element if it were not escaped.
  const hostile = JSON.parse(readFileSync(run, 'utf8'));
  hostile.device.name = '</script><script>window.injected = 1</script>';
  hostile.context.display_profile = hostile.device.name;
  // Frame timelines of two tests, 1 to 4 ms apart, for the line and histogram charts (whether or not
  // this build records its own).
  const timeline = (run, count) => {
    const at = [];
    for (let i = 0, t = 0; i < count; ++i) at.push(t += 1 + ((i * 7 + run) % 4));
    return { run, count, at_ms: at };
  };
  hostile.frames = { display: [timeline(1, 367), timeline(2, 367)], integer: [timeline(1, 380)] };
  const renamed = path.join(folder, 'hostile.json');
  writeFileSync(renamed, JSON.stringify(hostile));
  const page = path.join(folder, 'report.html');
  runNative(['report', run, renamed, path.join(sourceDir, 'tests/frontend/fixtures/results-v1.json'), '-o', page]);

  const tab = await openOffline(page);
  const drawn = await canvasesDrawn(tab);
  // Seven score charts, and a line and a histogram for each of the two tests with frames.
  assert.equal(drawn.length, 7 + 2 * 2, JSON.stringify(drawn));
  assert.deepEqual(drawn.filter((c) => !c.drawn), []);
  assert.deepEqual(tab.pageErrors, []);
  assert.deepEqual(tab.consoleLines.filter((line) => line.startsWith('error')), []);
  assert.deepEqual(tab.refused, []);
  assert.equal(await tab.evaluate(() => window.injected), undefined);
  const text = await tab.evaluate(() => document.body.innerText);
  assert.match(text, /C: no frame timeline in this file/);
  assert.match(text, /<\/script><script>window\.injected = 1<\/script>/);  // shown as text
  await screenshot(tab, 'report');
  await tab.close();
});
