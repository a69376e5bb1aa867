// A run in the page as a visitor sees it: its progress and a Stop that ends even a link's long
// `runs=`, the hardware buttons inactive meanwhile, and once the program has closed (Stop, Start,
// Exit) its last picture dimmed with "Tap to start again", which a tap does.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { browserAndServer, openPage, programRuns, screenshot } from './harness.mjs';

const shared = browserAndServer();

async function tapStartsAgain(page) {
  const note = await page.$eval('#screen-note', (element) => ({ hidden: element.hidden, disabled: element.disabled, text: element.textContent }));
  assert.deepEqual(note, { hidden: false, disabled: false, text: 'Tap to start again' });
  // The note covers the screen: a tap anywhere on it starts the program again.
  const box = await (await page.$('#screen')).boundingBox();
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.touchscreen.tap(box.x + box.width / 3, box.y + box.height / 2)]);
  assert.match(page.url(), /\?device=portrait565$/);
  await programRuns(page);
  assert.equal(await page.$eval('#screen-note', (element) => element.hidden), true);
}

test('a link with a huge runs= shows its progress, and Stop ends it; a tap starts the program again', async () => {
  const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const page = await openPage(shared.browser, `${shared.server.url}index.html?bench=all&runs=100000&clock=virtual`, phone);
  // The count of tests is known at once; the line names the test under way once the first has begun
  // (on the virtual clock a run is short: a busy machine may look first during a later one).
  await page.waitForFunction(() => !document.getElementById('progress').hidden &&
    /: run \d+\//.test(document.getElementById('progress-line').textContent), { timeout: 120000 });
  const running = await page.evaluate(() => ({
    max: Number(document.getElementById('progress-bar').max),
    line: document.getElementById('progress-line').textContent,
    buttons: [...document.querySelectorAll('#buttons button')].map((button) => button.disabled),
    run: document.getElementById('run').disabled,
  }));
  assert.equal(running.max, 6 * 100000);
  // (A busy machine may have begun a later run by the time the line is read.)
  assert.match(running.line, /^Running the benchmark: run \d+\/100000: \w+ \(\d\/6\)$/);
  assert.ok(running.buttons.length === 8 && running.buttons.every((disabled) => disabled), 'the hardware buttons are inactive');
  assert.equal(running.run, true);
  await screenshot(page, 'run-during-phone');
  await page.tap('#stop');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('The benchmark was stopped'),
    { timeout: 120000 });
  assert.equal(await page.$eval('#progress', (progress) => progress.hidden), true);
  assert.equal(await page.$eval('#results', (results) => results.textContent), '');
  await screenshot(page, 'run-stopped-phone');
  await tapStartsAgain(page);
  assert.deepEqual(page.pageErrors, []);
  await page.close();
});

test('after Start closes the program, the screen is dimmed and a tap starts it again; the display list restarts it too', async () => {
  const page = await openPage(shared.browser, shared.server.url, { width: 1280, height: 800 });
  await programRuns(page);
  await page.keyboard.press('Escape');  // the Start key
  await page.waitForFunction(() => !document.getElementById('screen-note').hidden, { timeout: 30000 });
  await screenshot(page, 'run-closed-desktop');
  // A closed program starts again on another display profile, with words that say what it is.
  assert.match(await page.$eval('#profile-words', (words) => words.textContent), /upright 240 × 320 screen/);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.select('#profile', 'rotated565')]);
  assert.match(page.url(), /\?device=rotated565$/);
  await programRuns(page);
  assert.match(await page.$eval('#profile-words', (words) => words.textContent), /landscape 320 × 240 memory read sideways/);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('screen-note').hidden, { timeout: 30000 });
  const box = await (await page.$('#screen')).boundingBox();
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.mouse.click(box.x + 50, box.y + 50)]);
  assert.match(page.url(), /\?device=rotated565$/);
  await programRuns(page);
  assert.deepEqual(page.pageErrors, []);
  await page.close();
});
