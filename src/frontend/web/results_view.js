// The results view: what a bench run's `--json` document says, shown so that it explains itself. It
// fills <section id="results-view"> and nothing else of the page.
//
// Contract (window.quorvaneResults):
// - show(result): called by page.js with each finished bench's result (qv_result: `ok`, `json`). The
//   run is kept in this browser's history (results_history.js) and shown: its context (the visitor's
//   browser, cores and screen beside the emulated display, the clock and the runs), the warnings, one
//   row per score (the handheld's text, then the precise median and its 95 % interval), three short
//   lines on what "precise", ">" and Flicker's text mean, one bar chart per score (whiskers for the
//   interval from 5 runs), a frame-time plot per test whose frame timeline the document holds, the
//   comparison with an earlier run or an opened file, the runs kept in this browser, and a link that
//   carries the results.
// - On load, a link whose fragment holds results (#results=...) shows them without running anything;
//   otherwise, when this browser has kept runs, the view lists them.
// - Charts are drawn by Chart.js and its error-bar plugin (lib/, loaded the first time a chart is
//   needed), never by hand; every chart has animation off, so it is drawn once its canvas is placed.
// - Comparisons are the program's (qv_compare: the U test and the ratio of medians, page_compare.h).
//   A file over kFileLimit bytes, not JSON, or another program's JSON gets one line in .rv-line.
'use strict';

(function () {
  const kFileLimit = 4 * 1024 * 1024;
  const kNoisePercent = 2;
  const kChartColors = { base: '#8a939e', run: '#4f9cff' };
  const view = document.getElementById('results-view');
  const kept = window.quorvaneHistory;
  let charts = [];
  let shown = null;  // { doc, entryId, browser, label } of the run on view
  let compared = null;  // { doc, label, rows } of the run compared with, once chosen

  // --- Small helpers. ---
  function element(tag, text, className) {
    const made = document.createElement(tag);
    if (text !== undefined && text !== null) made.textContent = text;
    if (className) made.className = className;
    return made;
  }

  // Five significant digits and at least one after the point, as the program's tables write scores.
  function number(value) {
    if (typeof value !== 'number' || !isFinite(value)) return '\u2013';
    const size = Math.abs(value);
    if (size >= 1e15) return value.toPrecision(5);
    const digits = size >= 1 ? Math.floor(Math.log10(size)) + 1 : 1;
    return value.toFixed(Math.max(1, 5 - digits));
  }

  function object(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {};
  }

  // "Chrome 131 on Android 14" from a user agent.
  function browserName(agent) {
    if (!agent) return 'an unnamed browser';
    const browsers = [[/Edg\/(\d+)/, 'Edge'], [/OPR\/(\d+)/, 'Opera'], [/Firefox\/(\d+)/, 'Firefox'],
      [/SamsungBrowser\/(\d+)/, 'Samsung Internet'], [/HeadlessChrome\/(\d+)/, 'headless Chromium'],
      [/Chrom(?:e|ium)\/(\d+)/, 'Chrome'], [/Version\/(\d+)[\d.]* (?:Mobile\/\S+ )?Safari/, 'Safari']];
    const systems = [[/Android [\d.]+/, null], [/(?:iPhone|CPU) OS (\d+)/, 'iOS'], [/iPad/, 'iPadOS'],
      [/Windows NT/, 'Windows'], [/CrOS/, 'ChromeOS'], [/Mac OS X/, 'macOS'], [/Linux/, 'Linux']];
    let name = 'a browser';
    for (const [pattern, label] of browsers) {
      const match = pattern.exec(agent);
      if (match) {
        name = label + ' ' + match[1];
        break;
      }
    }
    for (const [pattern, label] of systems) {
      const match = pattern.exec(agent);
      if (match) return name + ' on ' + (label === null ? match[0] : label + (match[1] ? ' ' + match[1] : ''));
    }
    return name;
  }

  // The visitor's browser and device, as far as the page can see them.
  function thisBrowser() {
    return {
      user_agent: navigator.userAgent,
      cores: navigator.hardwareConcurrency || null,
      memory_gb: navigator.deviceMemory || null,
      screen: screen.width + ' \u00d7 ' + screen.height + ' at ' + (window.devicePixelRatio || 1) + '\u00d7',
    };
  }

  function contextLine(doc, browser) {
    const context = object(doc.context);
    const agent = browser && browser.user_agent ? browser.user_agent : context.user_agent;
    const parts = [context.front_end === 'native' ? 'Run by the desktop program' : 'Run in ' + browserName(agent)];
    if (browser && browser.cores) parts.push(browser.cores + ' cores');
    if (browser && browser.memory_gb) parts.push('about ' + browser.memory_gb + ' GB');
    if (browser && browser.screen) parts.push('screen ' + browser.screen);
    const host = object(context.host);
    if (!browser && host.cpu_model) parts.push(host.cpu_model + ', ' + host.logical_cores + ' cores');
    const device = object(doc.device).name || context.display_profile || '?';
    const runs = doc.runs || 1;
    const when = typeof context.date_utc === 'string' ? context.date_utc.replace('T', ' ').replace('Z', ' UTC') : '';
    return parts.join(' \u00b7 ') + '. Emulated display: ' + device + '; ' + (doc.clock || context.clock || '?') +
      ' clock; ' + runs + (runs === 1 ? ' run' : ' runs') + (when ? '; ' + when : '') + '.';
  }

  // The scores in the document's order, each with its label ("Display test").
  function scoresOf(doc) {
    return Object.entries(object(doc.scores)).map(function ([key, score]) {
      const line = typeof score.line === 'string' ? score.line : key;
      const cut = line.indexOf(': ');
      return { key, label: cut >= 0 ? line.slice(0, cut) : line, score: object(score) };
    });
  }

  function showLine(text) {
    const line = view.querySelector('.rv-line');
    line.textContent = text;
    line.hidden = text === '';
  }

  // --- Charts. ---
  let chartLibrary = null;
  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = function () { reject(new Error(src + ' did not load')); };
      document.head.appendChild(script);
    });
  }
  function loadCharts() {
    if (chartLibrary === null) {
      chartLibrary = (window.Chart ? Promise.resolve() : loadScript('lib/chart.umd.min.js'))
        .then(function () { return window.ChartErrorBars ? null : loadScript('lib/chartjs-chart-error-bars.umd.min.js'); })
        .then(function () {
          Chart.defaults.color = '#c8ccd0';
          Chart.defaults.borderColor = '#3a4048';
          Chart.defaults.font.family = 'system-ui, sans-serif';
          Chart.defaults.animation = false;
        });
    }
    return chartLibrary;
  }

  function clearCharts() {
    for (const chart of charts) chart.destroy();
    charts = [];
  }

  // A figure with its caption and a canvas in a box of fixed height (Chart.js fills the box).
  function figure(parent, caption, className) {
    const made = element('figure', null, className);
    const box = element('div', null, 'rv-chart');
    const canvas = element('canvas');
    box.appendChild(canvas);
    made.append(element('figcaption', caption), box);
    parent.appendChild(made);
    return canvas;
  }

  // The precise median as a bar and, from 5 runs, its interval as whiskers.
  function barPoint(score) {
    const precise = object(score.precise);
    const values = Array.isArray(precise.values) ? precise.values : [];
    const ci = object(precise.ci);
    const point = { y: precise.median };
    if (values.length >= 5 && typeof ci.low === 'number') {
      point.yMin = ci.low;
      point.yMax = ci.high;
    } else {
      point.yMin = point.yMax = precise.median;
    }
    return point;
  }

  function drawScoreCharts(doc) {
    const box = view.querySelector('.rv-charts');
    box.replaceChildren();
    const base = compared ? Object.fromEntries(scoresOf(compared.doc).map(function (s) { return [s.key, s.score]; })) : {};
    for (const { key, label, score } of scoresOf(doc)) {
      if (typeof object(score.precise).median !== 'number') continue;
      const points = [];
      const labels = [];
      const colors = [];
      if (base[key] && typeof object(base[key].precise).median === 'number') {
        points.push(barPoint(base[key]));
        labels.push(compared.label);
        colors.push(kChartColors.base);
      }
      points.push(barPoint(score));
      labels.push(shown.label);
      colors.push(kChartColors.run);
      const canvas = figure(box, label + ' (' + (score.unit || '') + ')', 'rv-score');
      charts.push(new Chart(canvas, {
        type: 'barWithErrorBars',
        data: { labels, datasets: [{ data: points, backgroundColor: colors, errorBarColor: '#e8e8e8', errorBarWhiskerColor: '#e8e8e8' }] },
        options: {
          maintainAspectRatio: false,
          plugins: { legend: { display: false } },
          scales: { y: { beginAtZero: true } },
        },
      }));
    }
  }

  function testLabel(doc, test) {
    for (const { label, score } of scoresOf(doc)) if (score.test === test) return label;
    return test === 'summary' ? 'Results summary' : test;
  }

  // Per test, the first run whose present times the document holds: each frame's time since the one before.
  function drawFramePlots(doc) {
    const box = view.querySelector('.rv-frames');
    box.replaceChildren();
    const frames = object(doc.frames);
    let drawn = 0;
    for (const [test, runs] of Object.entries(frames)) {
      if (!Array.isArray(runs)) continue;
      const run = runs.find(function (r) { return r && Array.isArray(r.at_ms) && r.at_ms.length >= 2; });
      if (!run) continue;
      const points = [];
      for (let i = 1; i < run.at_ms.length; ++i) points.push({ x: run.at_ms[i], y: run.at_ms[i] - run.at_ms[i - 1] });
      const caption = testLabel(doc, test) + ', run ' + (run.run || 1) + ': ' + run.at_ms.length + ' frames; median ' +
        number(run.median_ms) + ' ms, 99th percentile ' + number(run.p99_ms) + ' ms, worst ' + number(run.worst_ms) +
        ' ms, 1 % low ' + number(run.low_1pct_fps) + ' fps';
      const canvas = figure(box, caption, 'rv-frame');
      charts.push(new Chart(canvas, {
        type: 'line',
        data: { datasets: [{ data: points, borderColor: kChartColors.run, borderWidth: 1, pointRadius: 0 }] },
        options: {
          maintainAspectRatio: false,
          parsing: false,
          normalized: true,
          plugins: { legend: { display: false }, decimation: { enabled: true, algorithm: 'min-max' } },
          scales: {
            x: { type: 'linear', title: { display: true, text: 'ms since the test began' } },
            y: { beginAtZero: true, title: { display: true, text: 'frame time (ms)' } },
          },
        },
      }));
      ++drawn;
    }
    view.querySelector('.rv-frames-heading').hidden = drawn === 0;
  }

  function drawCharts() {
    clearCharts();
    const doc = shown.doc;
    return loadCharts().then(function () {
      if (shown === null || shown.doc !== doc) return;
      drawScoreCharts(doc);
      drawFramePlots(doc);
      view.dataset.charts = String(charts.length);
    }).catch(function (error) {
      showLine('The charts could not be drawn: ' + error.message + '.');
    });
  }

  // --- The table of scores. ---
  function scoreTable(doc) {
    const table = view.querySelector('.rv-scores tbody');
    const texts = object(doc.results);
    table.replaceChildren(...scoresOf(doc).map(function ({ key, label, score }) {
      const row = element('tr');
      row.dataset.score = key;
      const text = typeof texts[key] === 'string' ? texts[key] : '';
      const precise = object(score.precise);
      const cell = element('td', null, 'rv-num');
      cell.appendChild(element('span', typeof precise.median === 'number' ? number(precise.median) + ' ' + (score.unit || '') : '\u2013', 'rv-median'));
      const ci = object(precise.ci);
      const values = Array.isArray(precise.values) ? precise.values : [];
      if (values.length > 1 && typeof ci.low === 'number') {
        cell.appendChild(element('span', '[' + number(ci.low) + ' \u2013 ' + number(ci.high) + ']' +
          (ci.reached ? '' : '*'), 'rv-interval'));
      }
      const outliers = object(precise.outliers).count;
      if (outliers > 0) cell.appendChild(element('span', outliers + (outliers === 1 ? ' outlier' : ' outliers'), 'rv-interval'));
      row.append(element('th', label), element('td', text, 'rv-num'), cell);
      return row;
    }));
    const few = scoresOf(doc).some(function ({ score }) { return object(object(score.precise).ci).reached === false; });
    view.querySelector('.rv-few').hidden = !few || (doc.runs || 1) < 2;
  }

  // --- Comparison. ---
  function runLabel(entry) {
    const doc = entry.doc;
    const when = entry.saved.slice(0, 16).replace('T', ' ') + ' UTC';
    return when + ' \u00b7 ' + (object(doc.device).name || '?') + ' \u00b7 ' + (doc.clock || '?') + ' clock \u00b7 ' +
      (doc.runs || 1) + (doc.runs === 1 ? ' run' : ' runs') + ' \u00b7 ' + browserName(entry.browser && entry.browser.user_agent);
  }

  function programCompare(base, other) {
    const Module = window.Module;
    if (!Module || typeof Module._qv_compare_text !== 'function' || !Module.HEAPU8) return null;
    for (const [which, text] of [[0, base], [1, other]]) {
      const bytes = new TextEncoder().encode(text);
      const at = Module._qv_compare_text(which, bytes.length);
      Module.HEAPU8.set(bytes, at);
    }
    return JSON.parse(Module.ccall('qv_compare', 'string', ['number'], [kNoisePercent]));
  }

  // Compares the run on view with `doc` (named `label`), as the program does; `source` names it in
  // the one line shown when it cannot be compared.
  function compareWith(doc, label, source) {
    const out = programCompare(typeof doc === 'string' ? doc : JSON.stringify(doc), JSON.stringify(shown.doc));
    const table = view.querySelector('.rv-compare');
    if (out === null) {
      showLine('The comparison needs the page\u2019s program, which has not loaded here.');
      return;
    }
    if (!out.ok) {
      const who = out.document === 'base' ? source : 'The run on view';
      showLine(who + ' cannot be compared: ' + out.error + '.');
      return;
    }
    showLine('');
    compared = { doc: typeof doc === 'string' ? JSON.parse(doc) : doc, label: label.length > 16 ? label.slice(0, 15) + '\u2026' : label };
    view.querySelector('.rv-compare-caption').textContent = 'This run against the ' + label + ' (' +
      (out.basis === 'precise' ? 'precise' : 'tick-based, an older file') + ' medians, new \u00f7 earlier; ' +
      'Mann\u2013Whitney U test at 5 %, changes under ' + kNoisePercent + ' % count as noise):';
    // In the order of the table of scores above.
    const order = scoresOf(shown.doc).map(function (score) { return score.key; });
    const rows = out.rows.slice().sort(function (a, b) { return order.indexOf(a.key) - order.indexOf(b.key); });
    table.querySelector('tbody').replaceChildren(...rows.map(function (row) {
      const line = element('tr');
      line.dataset.score = row.key;
      const ratio = element('td', null, 'rv-num');
      if (typeof row.ratio === 'number') {
        ratio.append(element('span', row.text + '\u00d7', 'rv-median'),
          element('span', '[' + row.low.toFixed(3) + ' \u2013 ' + row.high.toFixed(3) + ']' + (row.reached ? '' : '*'), 'rv-interval'));
      } else {
        ratio.textContent = '\u2013';
      }
      line.append(element('th', row.label), ratio, element('td', row.verdict, 'rv-verdict'));
      return line;
    }));
    const differences = view.querySelector('.rv-differences');
    differences.replaceChildren(...out.differences.map(function (text) { return element('li', 'Not alike: ' + text); }));
    table.hidden = false;
    drawCharts();
  }

  function fillHistory() {
    const { entries, skipped } = kept.list();
    const list = view.querySelector('.rv-history');
    const select = view.querySelector('.rv-earlier');
    list.replaceChildren(...entries.map(function (entry) {
      const item = element('li');
      const button = element('button', 'Show', 'rv-show');
      button.type = 'button';
      button.addEventListener('click', function () { present(entry.doc, { entryId: entry.id, browser: entry.browser, label: entry.saved.slice(0, 16).replace('T', ' ') }); });
      item.append(element('span', runLabel(entry)), ' ', button);
      if (shown && shown.entryId === entry.id) item.classList.add('rv-current');
      return item;
    }));
    select.replaceChildren(element('option', entries.length > 1 || (shown && !shown.entryId && entries.length) ? 'an earlier run\u2026' : 'no earlier run yet'));
    select.options[0].value = '';
    for (const entry of entries) {
      if (shown && shown.entryId === entry.id) continue;
      const option = element('option', runLabel(entry));
      option.value = String(entry.id);
      select.appendChild(option);
    }
    view.querySelector('.rv-history-count').textContent = String(entries.length);
    view.querySelector('.rv-skipped').hidden = skipped === 0;
    view.querySelector('.rv-skipped').textContent = skipped === 1
      ? 'One saved run could not be read and is left out.' : skipped + ' saved runs could not be read and are left out.';
    return entries;
  }

  function fillShare(doc, browser) {
    const link = view.querySelector('.rv-share-link');
    const withBrowser = Object.assign({}, doc, { browser: browser || doc.browser || null });
    const href = kept.shareLink(withBrowser);
    link.hidden = href === null;
    view.querySelector('.rv-share-none').hidden = href !== null;
    if (href !== null) link.href = href;
    view.querySelector('.rv-share-button').hidden = href === null || typeof navigator.share !== 'function';
  }

  // --- The view. ---
  // `options`: entryId (the history entry shown), browser (its facts), label, shared (from a link).
  function present(doc, options) {
    compared = null;
    shown = { doc, entryId: options.entryId || null, browser: options.browser || doc.browser || null, label: options.label || 'this run' };
    view.querySelector('.rv-title').textContent = options.shared ? 'Shared results' : 'Results';
    view.querySelector('.rv-context').textContent = contextLine(doc, shown.browser);
    const warnings = Array.isArray(doc.warnings) ? doc.warnings : [];
    view.querySelector('.rv-warnings').replaceChildren(...warnings.map(function (w) { return element('li', object(w).text || String(w)); }));
    scoreTable(doc);
    view.querySelector('.rv-compare').hidden = true;
    view.querySelector('.rv-differences').replaceChildren();
    view.querySelector('.rv-run').hidden = false;
    showLine('');
    fillHistory();
    fillShare(doc, shown.browser);
    view.hidden = false;
    drawCharts();
  }

  function show(result) {
    if (!result || !result.ok) return;
    let doc;
    try {
      doc = JSON.parse(result.json);
    } catch {
      return;  // the program's own document: never other than JSON
    }
    if (location.hash) window.history.replaceState(null, '', location.pathname + location.search);
    const browser = thisBrowser();
    const entry = kept.save(doc, browser);
    present(doc, { entryId: entry ? entry.id : null, browser });
    if (entry === null) showLine('This browser keeps no history for the page, so this run is not kept.');
  }

  function build() {
    view.replaceChildren();
    const html = [
      '<h2 class="rv-title">Results</h2>',
      '<p class="rv-line" role="status" hidden></p>',
      '<div class="rv-run" hidden>',
      ' <p class="rv-context"></p>',
      ' <ul class="rv-warnings"></ul>',
      ' <table class="rv-scores"><thead><tr><th>Test</th><th>Score</th><th>Precise</th></tr></thead><tbody></tbody></table>',
      ' <ul class="rv-explain">',
      '  <li><b>Score</b> is the handheld\u2019s own text, timed by its tick count in whole milliseconds.</li>',
      '  <li><b>&gt;</b> in front: the test ended within one tick, so the text shows the lowest rate the tick can prove.</li>',
      '  <li><b>Precise</b> is the same formula over the same stretch, timed by the monotonic clock in fractions of a' +
        ' millisecond; with several runs, their median and its 95 % interval.</li>',
      '  <li><b>Flicker</b> counts its 621 frames per whole second: under one second it reads &gt;621.00 fps, while' +
        ' its precise score divides the frames by the real time.</li>',
      '  <li class="rv-few" hidden>* Under 6 runs the interval is the runs\u2019 range, which holds the median less than 95 % of the time.</li>',
      ' </ul>',
      ' <div class="rv-charts"></div>',
      ' <h3 class="rv-frames-heading" hidden>Frame times</h3>',
      ' <div class="rv-frames"></div>',
      ' <h3>Compare</h3>',
      ' <p class="rv-pick"><label>With <select class="rv-earlier"></select></label>',
      '  <label class="rv-file">or a results file <input type="file" accept=".json,application/json"></label></p>',
      ' <div class="rv-compare" hidden><p class="rv-compare-caption"></p>',
      '  <table><thead><tr><th>Test</th><th>Ratio [95 %]</th><th>Verdict</th></tr></thead><tbody></tbody></table></div>',
      ' <ul class="rv-differences"></ul>',
      ' <p class="rv-share"><a class="rv-share-link" href="#">A link to these results</a>',
      '  <button type="button" class="rv-share-button" hidden>Share\u2026</button>',
      '  <span class="rv-share-none" hidden>These results are too long for a link: download the JSON instead.</span></p>',
      '</div>',
      '<details class="rv-kept"><summary>Runs kept in this browser (<span class="rv-history-count">0</span>)</summary>',
      ' <p class="rv-skipped" hidden></p><ol class="rv-history" reversed></ol>',
      ' <button type="button" class="rv-forget">Forget these runs</button></details>',
    ];
    view.innerHTML = html.join('\n');

    view.querySelector('.rv-earlier').addEventListener('change', function (event) {
      const id = Number(event.target.value);
      const entry = kept.list().entries.find(function (e) { return e.id === id; });
      if (entry) compareWith(entry.doc, 'earlier run', 'That saved run');
    });
    view.querySelector('.rv-file input').addEventListener('change', function (event) {
      const file = event.target.files[0];
      if (!file) return;
      if (file.size > kFileLimit) {
        showLine(file.name + ' is larger than 4 MiB, more than any results file: it was not read.');
        return;
      }
      file.text().then(function (text) { compareWith(text, 'file ' + file.name, file.name); },
        function (error) { showLine(file.name + ' could not be read: ' + error.message + '.'); });
    });
    view.querySelector('.rv-forget').addEventListener('click', function () {
      kept.clear();
      fillHistory();
    });
    view.querySelector('.rv-share-button').addEventListener('click', function () {
      navigator.share({ title: 'Quorvane results', url: view.querySelector('.rv-share-link').href }).catch(function () {});
    });
  }

  // On load: results a link carries, or the runs this browser kept.
  function start() {
    build();
    const shared = kept.sharedDoc(location.hash);
    if (shared instanceof Error) {
      view.hidden = false;
      showLine(shared.message);
      fillHistory();
    } else if (shared !== null) {
      present(shared, { shared: true, label: 'shared run' });
    } else if (fillHistory().length > 0) {
      view.querySelector('.rv-kept').open = true;
      view.hidden = false;
    }
  }

  window.quorvaneResults = { show };
  start();
})();
