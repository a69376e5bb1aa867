// The handheld's program in the page, driven as a person would: stylus taps and keys reach it and
// give exactly the native program's pixels; the on-screen buttons, closing and starting again, the
// screenshot, and a benchmark run from the page's button with its results and JSON.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  browserAndServer, differingPixels, nativeScreen, openPage, readResults, screenPoint, screenshot, settledScreen,
} from './harness.mjs';

const shared = browserAndServer();

async function openProgram(viewport = {}) {
  const page = await openPage(shared.browser, shared.server.url, viewport);
  await page.waitForFunction(() => window.quorvanePage.firstFrameMs !== null, { timeout: 30000 });
  return page;
}

// The task bar shows the time of day (hours and minutes) as the program last drew it: a page and a
// native program that drew it in different minutes differ there and nowhere else.
class ClockTurned extends Error {}

// The page shows what the native program shows after `script` (on the `device` profile), pixel for
// pixel.
async function assertNativePicture(page, shown, script, name, device = 'portrait565') {
  const native = nativeScreen(script, ['--device', device]);
  if (native.equals(shown)) return;
  await screenshot(page, name, '#screen');
  const rowBytes = 240 * 4;
  let lastRow = -1;
  for (let i = 0; i < native.length; i += 4) {
    if (native.readUInt32LE(i) !== shown.readUInt32LE(i)) lastRow = Math.floor(i / rowBytes);
  }
  if (lastRow < 26) throw new ClockTurned(`${name}: only the task bar differs`);
  assert.fail(`${name}: ${differingPixels(shown, native)} pixels differ from the native program's`);
}

// Runs a test's steps again once when a minute turned between the page's and the native program's
// pictures; the second run must match exactly.
function natively(name, steps) {
  test(name, async () => {
    try {
      await steps();
    } catch (error) {
      if (!(error instanceof ClockTurned)) throw error;
      await steps();
    }
  });
}

natively('a tap on "Click here to start" opens the menu, pixel for pixel as natively', async () => {
  const page = await openProgram();
  const main = await settledScreen(page);
  const point = await screenPoint(page, 20, 306);
  await page.mouse.click(point.x, point.y);
  const menu = await settledScreen(page, { before: main });
  await assertNativePicture(page, menu, 'tap 20 306', 'menu');
  assert.deepEqual(page.pageErrors, []);
  await page.close();
});

natively('keys: Ctrl+A shows About, Enter closes it, C and the arrows work the explorer, Esc closes', async () => {
  const page = await openProgram();
  const main = await settledScreen(page);
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  const about = await settledScreen(page, { before: main });
  await assertNativePicture(page, about, 'ctrl a', 'about');
  await page.keyboard.press('Enter');
  assert.ok((await settledScreen(page, { before: about })).equals(main), 'Enter closes About');
  await page.keyboard.press('c');
  const squares = await settledScreen(page, { before: main });
  await assertNativePicture(page, squares, 'key c', 'explorer-squares');
  await page.keyboard.press('ArrowRight');
  const moved = await settledScreen(page, { before: squares });
  await assertNativePicture(page, moved, 'key c\nkey right', 'explorer-moved');
  // Esc is the Start key: the program closes, and the page offers to start it again.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('again').hidden, { timeout: 20000 });
  assert.equal(await page.$eval('#status', (status) => status.textContent), 'The program has closed.');
  await page.close();
});

natively('on a phone the on-screen buttons work the program; Start closes it and it starts again', async () => {
  const page = await openProgram({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const main = await settledScreen(page);
  const buttonC = await (await page.$('#buttons [data-button="6"]')).boundingBox();
  await page.touchscreen.tap(buttonC.x + buttonC.width / 2, buttonC.y + buttonC.height / 2);
  const squares = await settledScreen(page, { before: main });
  await assertNativePicture(page, squares, 'key c', 'button-c');

  const start = await (await page.$('#buttons [data-button="7"]')).boundingBox();
  await page.touchscreen.tap(start.x + start.width / 2, start.y + start.height / 2);
  await page.waitForFunction(() => !document.getElementById('again').hidden, { timeout: 20000 });
  // The program starts again as a new page: a handheld's program starts afresh.
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.tap('#again')]);
  assert.match(page.url(), /\?device=portrait565$/);
  await page.waitForFunction(() => window.quorvanePage.firstFrameMs !== null, { timeout: 30000 });
  const restarted = await settledScreen(page, { before: squares });
  await assertNativePicture(page, restarted, '', 'started-again');
  // The stylus on a phone: a touch on the menu bar's button.
  const point = await screenPoint(page, 20, 306);
  await page.touchscreen.tap(point.x, point.y);
  const menu = await settledScreen(page, { before: restarted });
  await assertNativePicture(page, menu, 'tap 20 306', 'menu-by-touch');
  await page.close();
});

natively('the display selector starts the program again on the chosen profile', async () => {
  const page = await openProgram();
  const portrait = await settledScreen(page);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.select('#profile', 'portrait555')]);
  assert.match(page.url(), /\?device=portrait555$/);
  await page.waitForFunction(() => window.quorvanePage.firstFrameMs !== null, { timeout: 30000 });
  assert.equal(await page.$eval('#profile', (profile) => profile.value), 'portrait555');
  // 5-5-5 pixels: the shell's colours round otherwise.
  const shown = await settledScreen(page, { before: portrait });
  await assertNativePicture(page, shown, '', 'portrait555', 'portrait555');
  await page.close();
});

test("the page's controls and the browser's own shortcuts keep their keys", async () => {
  const page = await openProgram();
  const main = await settledScreen(page);
  // Enter on a focused button presses that button and reaches nothing else.
  await page.focus('#help');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('keymap').hidden);
  assert.ok((await settledScreen(page)).equals(main), 'Enter went to the handheld');
  await page.$eval('#help', (help) => help.blur());
  // Which key presses the page keeps from the browser.
  const kept = await page.evaluate(() => Object.fromEntries(
    [['F10', false], ['ArrowDown', false], ['a', true], ['q', true], ['r', true], ['F5', false], ['Tab', false]]
      .map(([key, ctrl]) => {
        const event = new KeyboardEvent('keydown', { key, ctrlKey: ctrl, bubbles: true, cancelable: true });
        document.body.dispatchEvent(event);
        return [`${ctrl ? 'Ctrl+' : ''}${key}`, event.defaultPrevented];
      })));
  assert.deepEqual(kept, { F10: true, ArrowDown: true, 'Ctrl+a': true, 'Ctrl+q': true, 'Ctrl+r': false, F5: false, Tab: false });
  await page.close();
});

// What the page hands to the browser to save: links are clicked by the page's script.
async function catchDownloads(page) {
  await page.evaluate(() => {
    window.savedFiles = [];
    HTMLAnchorElement.prototype.click = function () { window.savedFiles.push({ name: this.download, href: this.href }); };
  });
}

test('the screenshot button saves the screen as a PNG of its exact pixels', async () => {
  const page = await openProgram();
  const shown = await settledScreen(page);
  await catchDownloads(page);
  await page.click('#shot');
  await page.waitForFunction(() => window.savedFiles.length === 1);
  const saved = await page.evaluate(async () => {
    const file = window.savedFiles[0];
    const bytes = new Uint8Array(await (await fetch(file.href)).arrayBuffer());
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { name: file.name, signature: Array.from(bytes.subarray(0, 8)), width: bitmap.width, pixels: btoa(text) };
  });
  assert.match(saved.name, /^quorvane-\d{8}-\d{6}\.png$/);
  assert.deepEqual(saved.signature, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  assert.equal(saved.width, 240);
  assert.equal(differingPixels(Buffer.from(saved.pixels, 'base64'), shown), 0);
  await page.close();
});

test('"Run the benchmark" shows the seven results and offers the JSON', async () => {
  const page = await openProgram();
  // The bench runs in a new page, whose address says what it runs.
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#run')]);
  assert.match(page.url(), /\?bench=all&device=portrait565$/);
  const doc = await readResults(page, { timeoutMs: 240000 });
  assert.deepEqual(page.pageErrors, []);
  assert.equal(doc.clock, 'real');
  assert.equal(Object.keys(doc.results).length, 7);
  for (const [slot, text] of Object.entries(doc.results)) assert.doesNotMatch(text, /N\/A/, slot);
  const rows = await page.$$eval('#scores tbody tr', (lines) => lines.map((line) => [...line.cells].map((cell) => cell.textContent)));
  assert.equal(rows.length, 7);
  for (const [text, precise] of rows) {
    assert.match(text, /^(Integer test|Float test|Display test|Flicker|3D test|Mem\. and CPU score|Real Float test): /);
    assert.match(precise, /^\d+\.\d+ (fps|pts)$/);
  }
  const json = await page.evaluate(async () => {
    const link = document.getElementById('download');
    return { name: link.download, text: await (await fetch(link.href)).text() };
  });
  assert.match(json.name, /^quorvane-results-\d{8}-\d{6}\.json$/);
  assert.equal(json.text, await page.$eval('#results', (results) => results.textContent));
  // The program closed as the bench ends, and can be started again.
  assert.equal(await page.$eval('#again', (again) => again.hidden), false);
  await page.close();
});
