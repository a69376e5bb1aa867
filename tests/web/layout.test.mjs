// The page as a visitor meets it, on the windows of laptops and phones: the screen at the largest
// whole scale either arrangement allows, on whole device pixels, nothing wider than the window,
// controls a thumb can hit, and addresses that survive sharing.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { browserAndServer, openPage, programRuns, screenshot } from './harness.mjs';

const shared = browserAndServer();

const touch = { isMobile: true, hasTouch: true };
// scale: the whole scale each must reach (device pixels per handheld pixel); layout: where the rest goes.
const viewports = [
  { name: 'laptop-1280x800', width: 1280, height: 800, deviceScaleFactor: 1, scale: 2, layout: 'beside' },
  { name: 'laptop-1366x768', width: 1366, height: 768, deviceScaleFactor: 1, scale: 2, layout: 'beside' },
  { name: 'phone-390x844', width: 390, height: 844, deviceScaleFactor: 3, ...touch, scale: 4, layout: 'below' },
  { name: 'phone-360x740', width: 360, height: 740, deviceScaleFactor: 3, ...touch, scale: 4, layout: 'below' },
  { name: 'phone-landscape-740x310', width: 740, height: 310, deviceScaleFactor: 3, ...touch, scale: 2, layout: 'beside' },
];

// What the page shows of its layout, in CSS pixels.
function measure(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return {
      ratio,
      scale: Number(canvas.dataset.scale),
      layout: document.getElementById('device').dataset.layout,
      left: (box.left + window.scrollX) * ratio,
      top: (box.top + window.scrollY) * ratio,
      width: box.width * ratio,
      height: box.height * ratio,
      bottom: box.bottom,
      pageWidth: document.documentElement.scrollWidth,
      windowWidth: window.innerWidth,
      windowHeight: window.innerHeight,
    };
  });
}

function assertWholeDevicePixel(value, what) {
  assert.ok(Math.abs(value - Math.round(value)) < 0.05, `${what} at ${value} device pixels`);
}

for (const viewport of viewports) {
  test(`${viewport.name}: the screen at ${viewport.scale}x ${viewport.layout} the rest, on whole device pixels`, async () => {
    const page = await openPage(shared.browser, shared.server.url, viewport);
    await programRuns(page);
    const shown = await measure(page);
    assert.equal(shown.scale, viewport.scale);
    assert.equal(shown.layout, viewport.layout);
    assert.ok(Math.abs(shown.width - 240 * shown.scale) < 0.5, `width ${shown.width}`);
    assert.ok(Math.abs(shown.height - 320 * shown.scale) < 0.5, `height ${shown.height}`);
    assertWholeDevicePixel(shown.left, 'left edge');
    assertWholeDevicePixel(shown.top, 'top edge');
    assert.ok(shown.bottom <= shown.windowHeight + 0.5, `the whole screen is in the window (bottom ${shown.bottom})`);
    assert.ok(shown.pageWidth <= shown.windowWidth, `page ${shown.pageWidth} px wide in a ${shown.windowWidth} px window`);
    await screenshot(page, `layout-${viewport.name}`);
    assert.deepEqual(page.pageErrors, []);
    await page.close();
  });
}

// Every control of the page, on a touch screen, is at least 44 x 44 CSS pixels (links inside a
// sentence excepted: those are the text's size).
test('on a touch screen every control is at least 44 x 44 CSS pixels', async () => {
  for (const viewport of [viewports[2], viewports[4]]) {
    const page = await openPage(shared.browser, shared.server.url, viewport);
    // puppeteer's hasTouch alone leaves the pointer fine and no touch points: emulate a touch screen
    // as the browser's device mode does, and load the page again under it.
    const session = await page.createCDPSession();
    await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await page.reload({ waitUntil: 'load' });
    await programRuns(page);
    assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true, 'a touch screen');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.touch), '', 'the page sees a touch screen');
    const small = await page.evaluate(() => [...document.querySelectorAll('button, select, #download, #notice-link a, #about a')]
      .filter((element) => element.offsetParent !== null && element.id !== 'screen-note')
      .map((element) => ({ what: element.id || element.textContent, box: element.getBoundingClientRect() }))
      .filter(({ box }) => box.width < 44 || box.height < 44)
      .map(({ what, box }) => `${what}: ${box.width} x ${box.height}`));
    assert.deepEqual(small, [], viewport.name);
    await page.close();
  }
});

test('the Keys panel opens over the page without moving the screen, and tells touch users what to do', async () => {
  const page = await openPage(shared.browser, shared.server.url, { width: 1280, height: 800 });
  await programRuns(page);
  const before = await measure(page);
  await page.click('#help');
  await page.waitForFunction(() => !document.getElementById('keymap').hidden);
  const after = await measure(page);
  assert.equal(after.top, before.top, 'the screen stayed');
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  assert.match(await page.$eval('#keymap', (keymap) => keymap.textContent), /touch screen: tap the handheld's screen/);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.getElementById('keymap').hidden);
  assert.equal(await page.$eval('#again', (again) => again.hidden), true, 'Esc closed the key map, not the program');
  await page.close();
});

test('a shared link\'s tracking tags are passed over without a word', async () => {
  const page = await openPage(shared.browser, `${shared.server.url}?fbclid=IwAR2x&utm_source=share&utm_medium=social&gclid=Cj0`,
    { width: 390, height: 844, deviceScaleFactor: 3, ...touch });
  await programRuns(page);
  assert.equal(await page.$eval('#notice', (notice) => notice.hidden), true);
  assert.equal(await page.$eval('#profile', (profile) => profile.value), 'portrait565');
  assert.deepEqual(page.pageErrors, []);
  await page.close();
});

test('an address with a bad bench value is refused with a link back to the plain page, on a phone too', async () => {
  const page = await openPage(shared.browser, `${shared.server.url}index.html?utm_source=x&bench=sprites`,
    { width: 390, height: 844, deviceScaleFactor: 3, ...touch });
  await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 30000 });
  assert.match(await page.$eval('#notice', (notice) => notice.textContent), /^This address cannot be run: unknown test 'sprites'/);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), 'no sideways overflow');
  await screenshot(page, 'layout-refused-phone');
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.tap('#notice-link a')]);
  assert.equal(new URL(page.url()).search, '');
  await programRuns(page);
  assert.deepEqual(page.pageErrors, []);
  await page.close();
});
