// Gamepads in the page, from a test-only pad: navigator.getGamepads replaced before the page's
// scripts run by one that reports a pad of the standard mapping, each button held for exactly one poll
// when the test presses it (so a slow machine cannot turn a press into a held, repeating one). The
// screen after each pad button equals the screen after the key the key map gives it, pressed on the
// keyboard of another page; the Keys panel lists the pad's buttons; a pad connected is told in the title.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { browserAndServer, differingPixels, openPage, screenshot, settledScreen } from './harness.mjs';

const shared = browserAndServer();

// In the page: window.testPad.press(button) holds a standard button (or, as 'left'/'right', the left
// stick leaned) for the next poll only; window.testPad.polls counts the polls.
function installTestPad() {
  const pending = [];
  const pad = window.testPad = {
    polls: 0,
    press(what) { pending.push(what); },
  };
  navigator.getGamepads = function () {
    ++pad.polls;
    const what = pending.shift();
    const buttons = Array.from({ length: 17 }, (_, i) => ({ pressed: i === what, touched: i === what, value: i === what ? 1 : 0 }));
    const axes = [what === 'left' ? -1 : what === 'right' ? 1 : 0, 0, 0, 0];
    return [{ id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: pad.polls, buttons, axes }, null];
  };
}

async function openProgram(init = null) {
  const page = await openPage(shared.browser, shared.server.url, { init });
  await page.waitForFunction(() => window.quorvanePage.firstFrameMs !== null, { timeout: 30000 });
  return page;
}

async function pressKey(page, key) {
  if (key === 'Control+a') {
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
  } else {
    await page.keyboard.press(key);
  }
}

// Each step: a pad button (standard index, or the stick's way) and its key; each changes the screen.
const kSteps = [
  { pad: 4, key: 'Control+a', what: 'the left shoulder opens About' },
  { pad: 3, key: 'Enter', what: 'Y closes it' },
  { pad: 2, key: 'c', what: 'X is C: the explorer' },
  { pad: 15, key: 'ArrowRight', what: 'the d-pad moves it' },
  { pad: 'left', key: 'ArrowLeft', what: 'the stick moves it back' },
  { pad: 8, key: 'F10', what: 'Back opens the menu' },
  { pad: 13, key: 'ArrowDown', what: 'the d-pad moves in the menu' },
  { pad: 9, key: 'Escape', what: 'Start closes the menu' },
];

test('each pad button leaves the screen its key leaves, pixel for pixel', async () => {
  // A page in the background gets no animation frames: each page is brought to the front for its turn.
  const byPad = await openProgram(installTestPad);
  let padScreen = await settledScreen(byPad);
  const byKey = await openProgram();
  let keyScreen = await settledScreen(byKey);
  for (const step of kSteps) {
    await byPad.bringToFront();
    const polls = await byPad.evaluate((what) => { window.testPad.press(what); return window.testPad.polls; }, step.pad);
    await byPad.waitForFunction((before) => window.testPad.polls > before + 1, { timeout: 20000 }, polls);
    padScreen = await settledScreen(byPad, { before: padScreen });
    await byKey.bringToFront();
    await pressKey(byKey, step.key);
    keyScreen = await settledScreen(byKey, { before: keyScreen });
    if (!padScreen.equals(keyScreen)) {
      await screenshot(byPad, `gamepad-${step.key}`, '#screen');
      // Only the task bar's clock may differ, when a minute turned between the two pages.
      let below = 0;
      for (let i = 240 * 26 * 4; i < padScreen.length; i += 4) if (padScreen.readUInt32LE(i) !== keyScreen.readUInt32LE(i)) ++below;
      assert.equal(below, 0, `${step.what}: ${differingPixels(padScreen, keyScreen)} pixels differ from the key's screen`);
    }
  }
  assert.deepEqual(byPad.pageErrors, []);
  await byPad.close();
  await byKey.close();
});

test('the Keys panel lists the pad\'s buttons, and a pad connected is told in the title', async () => {
  const page = await openProgram(installTestPad);
  const rows = await page.$$eval('#keymap dt', (terms) => terms.map((term) => term.textContent));
  for (const row of ['D-pad, stick', 'Pad A, B, X, Y', 'Start, Back, LB'])
    assert.ok(rows.includes(row), `the Keys panel lacks "${row}": ${rows.join(', ')}`);
  const title = await page.evaluate(() => {
    const event = new Event('gamepadconnected');
    event.gamepad = navigator.getGamepads()[0];
    window.dispatchEvent(event);
    return document.title;
  });
  assert.match(title, / - gamepad connected: Test pad/);
  await page.close();
});
