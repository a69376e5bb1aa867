// The page's results view after a short bench on the virtual clock: every chart drawn, one row per
// score whose numbers stay on one line on a 360 px phone, the run kept in the browser's history
// across a reload (a corrupt entry left out with one line), the comparison with an earlier run by the
// program's statistics, one line for each file that cannot be compared, a frame-time plot where the
// document holds frame timelines, and a link that shows the same results without running.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { artifactDir, launch, openPage, readResults, serve } from './harness.mjs';

const kBench = 'index.html?bench=display&clock=virtual&runs=5';
let browser;
let server;
let files;

before(async () => {
  browser = await launch();
  server = await serve();
  mkdirSync(artifactDir, { recursive: true });
  files = mkdtempSync(path.join(tmpdir(), 'quorvane-results-view-'));
});

after(async () => {
  await browser?.close();
  await server?.stop();
  rmSync(files, { recursive: true, force: true });
});

function consoleErrors(page) {
  return page.consoleLines.filter((line) => line.startsWith('error:') || line.startsWith('warn'));
}

// Waits until the view has drawn its charts (data-charts set) and returns how many canvases hold no
// drawn pixel, with their captions.
async function blankCharts(page) {
  await page.waitForFunction(() => document.getElementById('results-view').dataset.charts !== undefined,
    { timeout: 60000, polling: 100 });
  return page.$$eval('#results-view canvas', (canvases) => canvases.filter((canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let i = 3; i < data.length; i += 4) if (data[i] !== 0) return false;
    return true;
  }).map((canvas) => canvas.closest('figure').querySelector('figcaption').textContent));
}

async function bench(width = 1280, height = 800) {
  const page = await openPage(browser, `${server.url}${kBench}`, { width, height });
  const doc = await readResults(page, { timeoutMs: 240000 });
  return { page, doc };
}

test('after a bench: a chart per score, drawn, one row per score, numbers on one line on a phone', async () => {
  const { page, doc } = await bench();
  assert.equal(doc.runs, 5);
  assert.deepEqual(await blankCharts(page), []);
  const scored = Object.values(doc.scores).filter((score) => typeof score.precise?.median === 'number').length;
  assert.ok(scored >= 1);
  assert.equal(await page.$$eval('#results-view .rv-score canvas', (c) => c.length), scored);
  // One row per score; the cells hold numbers, the test's name only its own column.
  const rows = await page.$$eval('.rv-scores tbody tr', (trs) => trs.map((tr) => [...tr.children].map((c) => c.textContent)));
  assert.equal(rows.length, Object.keys(doc.scores).length);
  for (const [name, text, precise] of rows) {
    assert.ok(!text.includes(name) && !precise.includes(name), `${name}: ${text} | ${precise}`);
  }
  assert.equal(rows.find((row) => row[0] === 'Display test')[1], doc.results.display);
  // The context names the visitor's browser and cores, not only the emulated display.
  assert.match(await page.$eval('.rv-context', (p) => p.textContent), /^Run in headless Chromium \d+ on Linux · \d+ cores/);
  assert.deepEqual(page.pageErrors, []);
  assert.deepEqual(consoleErrors(page), []);
  await (await page.$('#results-view')).screenshot({ path: path.join(artifactDir, 'results-view-desktop.png') });

  // A 360 px phone: no number breaks across lines, nothing reaches past the screen's width.
  await page.setViewport({ width: 360, height: 740, deviceScaleFactor: 2 });
  await page.waitForFunction(() => window.innerWidth === 360);
  // A leaf's text on one line: its text's boxes all share one top.
  const wrapped = await page.$$eval('.rv-scores td, .rv-median, .rv-interval', (cells) => cells.filter((cell) => {
    if (cell.children.length > 0) return false;
    const range = document.createRange();
    range.selectNodeContents(cell);
    return new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size > 1;
  }).map((cell) => cell.textContent));
  assert.deepEqual(wrapped, []);
  const past = await page.$$eval('#results-view *', (all) => all.filter((e) => e.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5)
    .map((e) => `${e.tagName}.${e.className}: ${e.getBoundingClientRect().right} px`));
  assert.deepEqual(past, []);
  assert.deepEqual(await blankCharts(page), []);
  await page.setViewport({ width: 360, height: 2400 });
  await (await page.$('#results-view')).screenshot({ path: path.join(artifactDir, 'results-view-phone.png') });
  await page.close();
});

test('the run stays in the browser across a reload; a corrupt entry is left out with one line', async () => {
  const page = await openPage(browser, `${server.url}index.html`);
  await page.waitForFunction(() => !document.getElementById('results-view').hidden, { timeout: 30000 });
  const count = Number(await page.$eval('.rv-history-count', (span) => span.textContent));
  assert.ok(count >= 1, `${count} runs kept`);
  assert.match(await page.$eval('.rv-history li', (li) => li.textContent), /portrait565 · virtual clock · 5 runs · headless Chromium/);
  assert.equal(await page.$eval('.rv-skipped', (p) => p.hidden), true);

  await page.evaluate(() => {
    localStorage.setItem('quorvane-run-1', '{"id": 1, "saved": "2026-01-01T00:00:00Z", "doc": ');
    localStorage.setItem('quorvane-run-2', '{"id": 2}');
  });
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => !document.getElementById('results-view').hidden, { timeout: 30000 });
  assert.equal(Number(await page.$eval('.rv-history-count', (span) => span.textContent)), count);
  assert.equal(await page.$eval('.rv-skipped', (p) => (p.hidden ? null : p.textContent)),
    '2 saved runs could not be read and are left out.');
  // Shown again from the history, the run draws its charts as after the bench.
  await page.click('.rv-history .rv-show');
  assert.deepEqual(await blankCharts(page), []);
  assert.deepEqual(page.pageErrors, []);
  await page.evaluate(() => {
    localStorage.removeItem('quorvane-run-1');
    localStorage.removeItem('quorvane-run-2');
  });
  await page.close();
});

test('a new run compared with an earlier one and with files: verdicts, and one line for a file that is not one', async () => {
  await (await bench()).page.close();
  const { page, doc } = await bench();
  await blankCharts(page);
  // The earlier run of this browser: on the virtual clock the same values, so no significant change.
  const earlier = await page.$eval('.rv-earlier', (select) => select.options[1]?.value ?? '');
  assert.notEqual(earlier, '', 'an earlier run to compare with');
  await page.select('.rv-earlier', earlier);
  await page.waitForFunction(() => !document.querySelector('.rv-compare').hidden);
  const display = await page.$eval('.rv-compare tr[data-score="display"]', (tr) => [...tr.children].map((c) => c.textContent));
  assert.match(display[2], /^no significant change \(p = /);
  assert.match(display[1], /^1\.00×\[/);
  assert.deepEqual(await blankCharts(page), []);
  // Each score's chart now has the earlier run's bar beside this one's.
  assert.deepEqual(await page.$$eval('.rv-score canvas', (canvases) => [...new Set(canvases.map((c) => Chart.getChart(c).data.labels.length))]), [2]);

  // A file of this program with every precise value scaled by 0.8: the new run is faster.
  const slower = structuredClone(doc);
  for (const score of Object.values(slower.scores)) {
    if (score.precise?.values) score.precise.values = score.precise.values.map((v) => v * 0.8);
  }
  const cases = [
    ['slower.json', JSON.stringify(slower), null],
    ['results.csv', 'test,count,mean\ndisplay,5,5000\n', /^results\.csv cannot be compared: parse error at line 1, column 2: .*\.$/],
    ['other.json', '{"benchmarks": [{"name": "x", "real_time": 5}]}', /^other\.json cannot be compared: it holds no results \(no score with a median\)\.$/],
    ['pyperf.json', '{"schema": "pyperf/1.0", "scores": {}}', /^pyperf\.json cannot be compared: not a Quorvane results file \(its schema is pyperf\/1\.0\)\.$/],
    ['huge.json', ' '.repeat(4 * 1024 * 1024 + 1), /^huge\.json is larger than 4 MiB, more than any results file: it was not read\.$/],
  ];
  const input = await page.$('.rv-file input');
  for (const [name, content, line] of cases) {
    const file = path.join(files, name);
    writeFileSync(file, content);
    await page.$eval('.rv-line', (p) => { p.textContent = ''; });
    await input.uploadFile(file);
    if (line === null) {
      await page.waitForFunction(() => /file slower\.json/.test(document.querySelector('.rv-compare-caption').textContent));
      assert.match(await page.$eval('.rv-compare tr[data-score="display"] .rv-verdict', (td) => td.textContent), /^faster \(p = /);
    } else {
      await page.waitForFunction(() => document.querySelector('.rv-line').textContent !== '');
      assert.match(await page.$eval('.rv-line', (p) => p.textContent), line, name);
    }
  }
  // On a 360 px phone the comparison, too, stays within the screen.
  await page.setViewport({ width: 360, height: 740 });
  await page.waitForFunction(() => window.innerWidth === 360);
  assert.deepEqual(await page.$$eval('#results-view *', (all) => all.filter((e) => e.getBoundingClientRect().right > document.documentElement.clientWidth + 0.5)
    .map((e) => `${e.tagName}.${e.className}`)), []);
  assert.deepEqual(page.pageErrors, []);
  assert.deepEqual(consoleErrors(page), []);
  await page.close();
});

test('frame timelines in the document are drawn per test; a results link shows the same results without running', async () => {
  const { page, doc } = await bench();
  await blankCharts(page);
  // The frame timelines as the document holds them: present times per run.
  const timed = structuredClone(doc);
  const at = Array.from({ length: 400 }, (_, i) => i * 2.5 + (i % 50 === 0 ? 6 : 0));
  timed.frames = {
    display: [{ run: 1, count: at.length, at_ms: at, median_ms: 2.5, p99_ms: 8.5, worst_ms: 8.5, low_1pct_fps: 118 }],
    flicker: [{ run: 1, count: 2, at_ms: [0, 16.7], median_ms: 16.7, p99_ms: 16.7, worst_ms: 16.7, low_1pct_fps: 60 }],
  };
  await page.evaluate((json) => window.quorvaneResults.show({ ok: true, json }), JSON.stringify(timed));
  assert.deepEqual(await blankCharts(page), []);
  assert.equal(await page.$$eval('.rv-frame canvas', (c) => c.length), 2);
  assert.match(await page.$eval('.rv-frame figcaption', (f) => f.textContent), /^Display test, run 1: 400 frames; median 2\.5000 ms/);

  const link = await page.$eval('.rv-share-link', (a) => a.href);
  assert.match(link, /#results=[\w-]+$/);
  const shared = await openPage(browser, link);
  await shared.waitForFunction(() => !document.getElementById('results-view').hidden, { timeout: 30000 });
  assert.equal(await shared.$eval('.rv-title', (h) => h.textContent), 'Shared results');
  const texts = await shared.$$eval('.rv-scores tbody tr', (trs) => Object.fromEntries(trs.map((tr) => [tr.dataset.score, tr.children[1].textContent])));
  assert.deepEqual(texts, doc.results);
  assert.deepEqual(await blankCharts(shared), []);
  assert.equal(await shared.$eval('#results', (pre) => pre.textContent), '', 'nothing ran');
  assert.deepEqual(shared.pageErrors, []);

  // A link cut short or changed gets one line.
  const broken = await openPage(browser, link.slice(0, link.length - 7) + '!!');
  await broken.waitForFunction(() => !document.getElementById('results-view').hidden, { timeout: 30000 });
  assert.equal(await broken.$eval('.rv-line', (p) => p.textContent),
    'This link\u2019s results cannot be read: the link was cut short or changed.');
  assert.deepEqual(broken.pageErrors, []);
  for (const p of [page, shared, broken]) await p.close();
});
