#!/usr/bin/env node
// The page's load to its first frame, and where the time goes (a measurement, not a test).
//
// Each load is timed from the navigation's start (performance.now() = 0) to the first frame drawn
// (quorvanePage.firstFrameMs), with these steps of the way, in ms since the start:
//   fetched      the last of the program's files has arrived (quorvane.js, .wasm, .worker.js, .data,
//                quorvane-data.js; resource timing)
//   compiled     the WebAssembly is compiled (compileStreaming; instantiateStreaming in builds
//                that compile and instantiate in one step)
//   instantiated the program's instance exists on the main thread
//   main         the program's main() has run (Module.postRun)
//   worker       the first and the last worker of the thread pool have loaded the program
//   text         the first text is painted (first-contentful-paint: the heading and "Loading the
//                handheld…")
//   frame        the first frame is on the canvas
// Two kinds of load: the first visit (a fresh browser context each time: nothing cached, no service
// worker) and a visit again (the same context loaded again: the service worker serves the files).
//
// Usage: node perf/web_load.mjs [--loads N] [--site DIR]   (N = 5; DIR = the built site, build/web)
// measureLoads() is also what perf/web_speed.mjs reports.
import os from 'node:os';
import { fileURLToPath } from 'node:url';

import { launch, serve, webDir } from '../tests/web/harness.mjs';

const kSteps = ['text', 'fetched', 'compiled', 'instantiated', 'main', 'firstWorker', 'lastWorker', 'frame'];

// Runs in the page before its own scripts: notes when each step happens.
function watchSteps() {
  const steps = window.quorvaneSteps = {};
  const note = (name) => { steps[name] ??= performance.now(); };
  const wrap = (name, step) => {
    const original = WebAssembly[name];
    if (!original) return;
    WebAssembly[name] = function (...args) {
      return original.apply(this, args).then((result) => {
        note(step);
        if (name === 'instantiateStreaming') note('instantiated');
        return result;
      });
    };
  };
  wrap('compileStreaming', 'compiled');
  wrap('compile', 'compiled');
  wrap('instantiateStreaming', 'compiled');
  wrap('instantiate', 'instantiated');
  let postRun;
  window.Module = {};
  Object.defineProperty(window.Module, 'postRun', {
    configurable: true,
    get: () => postRun,
    set: (value) => {
      postRun = Array.isArray(value) ? value.map((f) => function (...args) { note('main'); return f.apply(this, args); }) : value;
    },
  });
  const Base = window.Worker;
  window.Worker = class extends Base {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (event) => {
        if (event.data?.cmd !== 'loaded') return;
        note('firstWorker');
        steps.lastWorker = performance.now();
      });
    }
  };
}

async function oneLoad(page, load) {
  await load();
  await page.waitForFunction(() => window.quorvanePage?.firstFrameMs != null, { timeout: 60000 });
  return page.evaluate(() => {
    const files = ['quorvane.js', 'quorvane.wasm', 'quorvane.worker.js', 'quorvane.data', 'quorvane-data.js'];
    const ends = performance.getEntriesByType('resource')
      .filter((entry) => files.includes(new URL(entry.name).pathname.split('/').pop()))
      .map((entry) => entry.responseEnd);
    const text = performance.getEntriesByName('first-contentful-paint')[0]?.startTime;
    return { ...window.quorvaneSteps, text, fetched: Math.max(...ends), frame: window.quorvanePage.firstFrameMs };
  });
}

export const median = (values) => {
  const sorted = values.filter((x) => x !== undefined).sort((a, b) => a - b);
  if (sorted.length === 0) return undefined;
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// { firstVisit: [steps...], again: [steps...] }, `loads` of each, from the server at `url`.
export async function measureLoads(browser, url, loads) {
  const firstVisit = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(watchSteps);
    firstVisit.push(await oneLoad(page, () => page.goto(url, { waitUntil: 'load' })));
    await context.close();
  }
  const again = [];
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(watchSteps);
  await oneLoad(page, () => page.goto(url, { waitUntil: 'load' }));
  // The service worker (where the site has one) installs after the first frame.
  await page.evaluate(() => navigator.serviceWorker?.getRegistration().then((r) => r && navigator.serviceWorker.ready));
  for (let i = 0; i < loads; ++i) again.push(await oneLoad(page, () => page.reload({ waitUntil: 'load' })));
  await context.close();
  return { firstVisit, again };
}

// Lines of medians, one per kind of load.
export function describeLoads(figures) {
  const fixed = (x) => (x === undefined ? '-' : x.toFixed(0));
  const lines = [`  ms since navigation ${kSteps.map((s) => s.padStart(13)).join('')}`];
  for (const [kind, runs] of [['first visit', figures.firstVisit], ['visit again', figures.again]]) {
    lines.push(`  ${kind.padEnd(19)} ${kSteps.map((s) => fixed(median(runs.map((r) => r[s]))).padStart(13)).join('')}`);
    lines.push(`  ${''.padEnd(20)} frames: ${runs.map((r) => fixed(r.frame)).join(', ')}`);
  }
  return lines;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const settings = { loads: 5, site: webDir };
  for (let i = 2; i < process.argv.length; i += 2) {
    const name = process.argv[i].replace(/^--/, '');
    const value = process.argv[i + 1];
    if (!(name in settings) || value === undefined || (name === 'loads' && !(Number(value) >= 1))) {
      console.error(`web_load: unknown option or value ${process.argv[i]} ${value ?? ''}`);
      process.exit(2);
    }
    settings[name] = name === 'loads' ? Number(value) : value;
  }
  const before = os.loadavg()[0].toFixed(2);
  const server = await serve({ root: settings.site });
  const browser = await launch();
  try {
    const figures = await measureLoads(browser, server.url, settings.loads);
    console.log(`${settings.site}: load to first frame, medians of ${settings.loads} (load average ${before} -> ${os.loadavg()[0].toFixed(2)})`);
    for (const line of describeLoads(figures)) console.log(line);
  } finally {
    await browser.close();
    await server.stop();
  }
}
