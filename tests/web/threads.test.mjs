// The web build's thread ground, in Chromium: a worker thread runs, starts and joins a thread of its
// own, reads the device's packed files, and keeps a 1 ms timer. The timer figures are measurements
// (printed and saved as build/web-build/artifacts/thread-probe.json), not pass marks.
import assert from 'node:assert/strict';
import { statSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { artifactDir, browserAndServer, openPage, readResults, sourceDir } from './harness.mjs';

const shared = browserAndServer();

test('a worker thread runs, joins its own thread, reads the device files and keeps a 1 ms timer', async () => {
  const seconds = process.env.QUORVANE_PROBE_SECONDS ?? '2';
  const page = await openPage(shared.browser, `${shared.server.url}tests/thread-probe.html?seconds=${seconds}`);
  const results = await readResults(page, { timeoutMs: 60000 + 10000 * Number(seconds) });
  assert.deepEqual(page.pageErrors, []);
  assert.equal(results.workerRan, true);
  assert.equal(results.innerJoined, true);

  const deviceFolder = path.join(sourceDir, 'device', 'Program Files', 'Quorvane');
  for (const name of ['bull.3ds', 'cowskin.tga']) {
    assert.equal(results.files[name], statSync(path.join(deviceFolder, name)).size, name);
  }

  // An isolated page's clock shows steps well under the timer's millisecond.
  assert.ok(results.clockStepMs > 0 && results.clockStepMs < 0.1, `clock step ${results.clockStepMs} ms`);
  assert.equal(results.timer.length, 4);
  for (const figure of results.timer) assert.ok(figure.ticksPerSecond > 0, figure.name);

  mkdirSync(artifactDir, { recursive: true });
  writeFileSync(path.join(artifactDir, 'thread-probe.json'), JSON.stringify(results, null, 2) + '\n');
  for (const o of results.waitOvershoot) {
    console.log(`timed wait of ${o.askedMs} ms: late by ${o.medianLateMs} ms (median), ${o.maxLateMs} ms (max)`);
  }
  for (const figure of results.timer) {
    console.log(`1 ms timer, ${figure.name}: ${figure.ticksPerSecond.toFixed(1)} ticks/s, ` +
      `${(100 * figure.spinShare).toFixed(0)}% of the time spinning`);
  }
  await page.close();
});
