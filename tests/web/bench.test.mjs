// The bench by address, in Chromium: `?bench=all&clock=virtual&hashes=1` writes the `--json`
// document into <pre id="results"> with the seven results, and every frame's hash equals the native
// build's on every display profile (the same program, the same pixels). A bad address gets one line.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { browserAndServer, openPage, readResults, runNative } from './harness.mjs';

const shared = browserAndServer();

// The keys of a JSON document at every depth, as "a.b.c" paths: its schema without the values.
function schema(value, prefix = '') {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return [prefix];
  return Object.keys(value).flatMap((key) => schema(value[key], prefix ? `${prefix}.${key}` : key)).sort();
}

// A browser has no clock of one thread's CPU time: where the native document has a CPU-time block,
// the page's has null and a note saying why. Beside that the two have the same keys.
function withoutCpu(document) {
  return schema(document).filter((key) => !/^scores\.[^.]+\.cpu(\.|_note$|$)/.test(key));
}

// Every display profile the program has (the first word of each line of --list-devices).
const devices = runNative(['--list-devices']).toString().trim().split('\n').map((line) => line.split(' ')[0]);

for (const device of devices) {
  test(`bench=all&clock=virtual&hashes=1 on ${device}: seven results and the native build's frame hashes`, async () => {
    const page = await openPage(shared.browser, `${shared.server.url}index.html?bench=all&clock=virtual&hashes=1&device=${device}`);
    const web = await readResults(page, { timeoutMs: 180000 });
    assert.deepEqual(page.pageErrors, []);
    const native = JSON.parse(runNative(['bench', '--clock', 'virtual', '--frame-hashes', '--json', '-', '--device', device]));

    assert.equal(web.device.name, device);
    assert.equal(Object.keys(web.results).length, 7);
    for (const [slot, text] of Object.entries(web.results)) assert.doesNotMatch(text, /N\/A/, slot);
    // On the virtual clock the texts, too, are the native ones.
    assert.deepEqual(web.results, native.results);
    assert.deepEqual(withoutCpu(web), withoutCpu(native));
    for (const [key, score] of Object.entries(web.scores)) {
      assert.equal(score.cpu, null, key);
      assert.match(score.cpu_note, key === '3d' ? /timer/ : /not available in a browser/, key);
    }

    assert.deepEqual(Object.keys(web.frame_hashes), ['display', 'float', 'integer', 'flicker', '3d', 'summary']);
    for (const [name, hashes] of Object.entries(native.frame_hashes)) {
      assert.ok(hashes.length > 0, name);
      assert.equal(web.frame_hashes[name].length, hashes.length, `${name}: frames`);
      const first = hashes.findIndex((hash, i) => web.frame_hashes[name][i] !== hash);
      assert.equal(first, -1, `${name}: frame ${first + 1} differs from the native build's`);
      for (const hash of hashes) assert.match(hash, /^[0-9a-f]{16}$/);
    }
    await page.close();
  });
}

const refused = [
  ['?bench=sprites', "unknown test 'sprites' in bench= (tests: display, float, integer, flicker, 3d, summary, or all)"],
  ['?bench=all&clock=fast', "clock= is real or virtual, not 'fast'"],
  ['?bench=all&device=landscape', `unknown device 'landscape' in device= (profiles: ${devices.join(', ')})`],
  ['?hashes=1', 'hashes= goes with bench= (for example ?bench=all&hashes=...)'],
  ['?bench=all&runs=0', "runs= is a whole number from 1 to 100000, or auto, not '0'"],
  // A tracking tag beside it is passed over; the bench's own in another case is not.
  ['?fbclid=x&bench=all&RUNS=3', "unknown parameter 'RUNS' in the address (known: bench, clock, device, hashes, runs, warmup)"],
];

for (const [query, line] of refused) {
  test(`${query} is refused with one line, and nothing runs`, async () => {
    const page = await openPage(shared.browser, `${shared.server.url}index.html${query}`);
    await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 30000 });
    assert.equal(await page.$eval('#notice', (notice) => notice.textContent), `This address cannot be run: ${line}.`);
    assert.equal(await page.$eval('#screen-area', (area) => area.hidden), true);
    assert.equal(await page.$eval('#results', (results) => results.textContent), '');
    assert.deepEqual(page.pageErrors, []);
    await page.close();
  });
}
