#!/usr/bin/env node
// The web page's speed beside the native program's, on this machine (a benchmark, not a test):
// - the handheld's 1 ms timer: ticks per second on the page (perf/timer-probe.html) and natively
//   (quorvane_perf's BM_TimerTicksOnDeviceThread, when built);
// - every timed stretch of the bench: the precise time on the page (?bench=all&runs=R&warmup=1) over
//   the native program's (quorvane bench --runs R --warmup 1), medians over the rounds, which
//   alternate between the two so that a change in the machine's load meets both;
// - the page's load to its first frame, and where the time goes (perf/web_load.mjs): a first visit
//   (a fresh browser context each time, nothing cached) and a visit again (the service worker serves).
// Prints a table and keeps every figure in build/web-build/artifacts/web-speed.json.
//
// Usage: node perf/web_speed.mjs [--rounds N] [--runs R] [--timer-seconds S] [--loads L]
// Needs the web build (make web) and the native one (make build).
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { artifactDir, launch, openPage, readResults, runNative, serve, sourceDir } from '../tests/web/harness.mjs';
import { describeLoads, measureLoads, median } from './web_load.mjs';

const settings = { rounds: 3, runs: 5, 'timer-seconds': 5, loads: 5 };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in settings) || !(Number(process.argv[i + 1]) >= 1)) {
    console.error(`web_speed: unknown option or value ${process.argv[i]} ${process.argv[i + 1] ?? ''}`);
    process.exit(2);
  }
  settings[name] = Number(process.argv[i + 1]);
}

// The timed stretches of each test, in the order the test times them.
const kStretches = {
  display: ['display: 367 XOR frames'],
  float: ['float: Real Float loop', 'float: 10 pow frames'],
  integer: ['integer: 380 square frames'],
  flicker: ['flicker: 621 tree frames'],
  '3d': ['3d: first frame (Mem. and CPU)', '3d: 251 timer-driven frames'],
};

// Adds every measured run's precise stretch times of a `--json` document to `into[name]`.
function collect(doc, into) {
  for (const [test, names] of Object.entries(kStretches)) {
    for (const run of doc.timings[test] ?? []) {
      run.forEach((stretch, i) => (into[names[i]] ??= []).push(stretch.precise_ms));
    }
  }
}

function loadAverage() { return os.loadavg().map((x) => x.toFixed(2)).join(' '); }

const figures = { machine: { cpus: os.cpus().length, model: os.cpus()[0]?.model }, load: { before: loadAverage() } };
const server = await serve();
let browser = await launch();
try {
  // 1. The 1 ms timer.
  figures.timer = { web: [], native: [] };
  const perf = path.join(sourceDir, 'build', 'default', 'perf', 'quorvane_perf');
  for (let round = 0; round < settings.rounds; ++round) {
    const page = await openPage(browser, `${server.url}perf/timer-probe.html?seconds=${settings['timer-seconds']}`);
    const probe = await readResults(page, { timeoutMs: 60000 + settings['timer-seconds'] * 2000 });
    await page.close();
    figures.timer.web.push(probe.ticksPerSecond);
    if (existsSync(perf)) {
      const run = spawnSync(perf, ['--benchmark_filter=BM_TimerTicksOnDeviceThread', '--benchmark_format=json'],
        { encoding: 'utf8' });
      const bench = JSON.parse(run.stdout).benchmarks[0];
      figures.timer.native.push(bench.ticks_per_s);
    }
  }

  // 2. Every timed stretch, web over native.
  const web = {};
  const native = {};
  for (let round = 0; round < settings.rounds; ++round) {
    collect(JSON.parse(runNative(['bench', '--runs', String(settings.runs), '--warmup', '1', '--json', '-'])), native);
    const page = await openPage(browser, `${server.url}index.html?bench=all&runs=${settings.runs}&warmup=1`);
    collect(await readResults(page, { timeoutMs: 600000 }), web);
    await page.close();
  }
  figures.stretches = Object.keys(native).map((name) => ({
    name, webMs: median(web[name]), nativeMs: median(native[name]), ratio: median(web[name]) / median(native[name]),
  }));

  // 3. Load to the first frame.
  figures.loads = await measureLoads(browser, server.url, settings.loads);
} finally {
  await browser.close();
  await server.stop();
}
figures.load.after = loadAverage();

const fixed = (x, digits = 1) => (x === undefined ? '-' : x.toFixed(digits));
console.log(`Load average before ${figures.load.before}, after ${figures.load.after} (${figures.machine.cpus} cores)`);
console.log(`1 ms timer, ticks/s: web ${figures.timer.web.map((x) => fixed(x)).join(', ')}` +
  (figures.timer.native.length ? `; native ${figures.timer.native.map((x) => fixed(x)).join(', ')}` : ''));
console.log(`Precise time per timed stretch, medians of ${settings.rounds} x ${settings.runs} runs:`);
console.log('  stretch                             web ms   native ms   web/native');
for (const s of figures.stretches) {
  console.log(`  ${s.name.padEnd(34)} ${fixed(s.webMs, 2).padStart(8)} ${fixed(s.nativeMs, 2).padStart(11)} ${fixed(s.ratio, 2).padStart(12)}`);
}
console.log(`Load to first frame, medians of ${settings.loads}:`);
for (const line of describeLoads(figures.loads)) console.log(line);
mkdirSync(artifactDir, { recursive: true });
writeFileSync(path.join(artifactDir, 'web-speed.json'), JSON.stringify(figures, null, 2) + '\n');
