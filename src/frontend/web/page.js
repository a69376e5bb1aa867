// The page around the handheld's program: checks that the browser can run it, sizes the screen, loads
// the program with the device's packed files, and passes on what the person does. What a key, a tap
// or a button means is decided by the program (web_main.cpp), as in the desktop window.
//
// Contract:
// - The handheld's threads need SharedArrayBuffer, which a browser gives only to a page that is
//   cross-origin isolated (served with Cross-Origin-Opener-Policy: same-origin and
//   Cross-Origin-Embedder-Policy: require-corp, from a secure address), and the program WebAssembly's
//   SIMD. Where the server does not isolate the page, the page's service worker does (boot.js's
//   isolate(): the page loads again). Where neither can, or SIMD is missing, the page shows one
//   sentence in #notice saying what to do, hides the screen and the controls, and loads nothing.
// - What the program states, the page reads from it once it has loaded (qv_facts, page_facts.h): the
//   screen's size, the values of its states and key actions, the hardware buttons (built into #dpad
//   and #keys), the key map's rows (#keymap), the Ctrl letters the page keeps from the browser, the
//   display profiles; with each bench result, the table's headings and cells. The page states none of
//   them itself.
// - The canvas's backing store holds exactly the screen's pixels (RGB565 widened as the PNG
//   screenshots are); its shown size is a whole number of device pixels per handheld pixel (at least
//   1), the largest the window allows in either arrangement of the page (layout(): the screen beside
//   the rest, at the window's full height, or below the heading with the rest under it), and its
//   corner sits on a whole device pixel. The factor is in canvas.dataset.scale, the arrangement in
//   #device's data-layout ("beside" or "below").
// - Over the screen, #screen-note says "Loading the handheld…" until the first frame, and once the
//   program has closed (Exit, Start, a finished or stopped bench) dims its last picture with "Tap to
//   start again", which does so.
// - The address's query is the program's to read (index.html?bench=all&clock=virtual&hashes=1 ...):
//   a bench named there starts as soon as the program has loaded, with its progress and a Stop button
//   (#progress), and when it ends the `--json` document is written into <pre id="results">; otherwise
//   the program starts for the person. Parameters that are not the program's (fbclid, utm_source)
//   are passed over. A query the program refuses is shown as one line in #notice, with a link to the
//   plain page, and nothing runs.
// - A page runs the program once, as a process does: its records (the scores above all) live as long
//   as the page. So "Start again", "Run the benchmark" and another display profile (while the program
//   runs or once it has closed) load the page again with the address that says what to run, which the
//   program writes (qv_address).
// - window.quorvanePage holds the figures of the page's start: `firstFrameMs` (performance.now() when
//   the first screen was drawn, i.e. since the navigation started).
// - The program and the device's files come through boot.js (quorvaneBoot.load), which fetched them
//   as the page started; window.quorvanePage.build is the build they came from.
'use strict';

(function () {
  // A held d-pad button repeats as a held arrow key does.
  const kRepeatDelayMs = 400;
  const kRepeatMs = 80;

  // The column the "beside" arrangement keeps for the heading and controls, in CSS pixels.
  const kPanelWidth = 300;

  const device = document.getElementById('device');
  const intro = document.getElementById('intro');
  const canvas = document.getElementById('screen');
  const area = document.getElementById('screen-area');
  const note = document.getElementById('screen-note');
  const notice = document.getElementById('notice');
  const status = document.getElementById('status');
  const profile = document.getElementById('profile');
  const runButton = document.getElementById('run');
  const againButton = document.getElementById('again');
  const shotButton = document.getElementById('shot');
  const helpButton = document.getElementById('help');
  const fullButton = document.getElementById('full');
  const stopButton = document.getElementById('stop');
  const progressBox = document.getElementById('progress');
  const progressLine = document.getElementById('progress-line');
  const progressBar = document.getElementById('progress-bar');
  const profileWords = document.getElementById('profile-words');
  const keymap = document.getElementById('keymap');
  const page = window.quorvanePage = { firstFrameMs: null, build: null };

  // A module of one function that uses 128-bit SIMD, which the program is compiled with.
  const kSimdModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
    65, 0, 253, 15, 253, 98, 11]);

  const kNotIsolated = 'This server does not send the two headers the page\u2019s threads need, and this browser ' +
    'did not let the page add them itself: serve it with `make serve`, or send ' +
    '`Cross-Origin-Opener-Policy: same-origin` and `Cross-Origin-Embedder-Policy: require-corp`.';

  // What stops the program from running here, as the one sentence the person reads (commands and
  // headers between backticks); null when nothing.
  function browserProblem() {
    if (location.protocol === 'file:') {
      return 'This page cannot run from a file: run `make serve` and open the address it prints.';
    }
    if (!window.isSecureContext) {
      return 'This page needs a secure address for its threads: open it over HTTPS, or as http://localhost on the machine that serves it.';
    }
    if (!window.crossOriginIsolated || typeof SharedArrayBuffer === 'undefined') return kNotIsolated;
    if (typeof WebAssembly !== 'object' || !WebAssembly.validate(kSimdModule)) {
      return 'This browser cannot run the page\u2019s program: it lacks WebAssembly SIMD, which Chrome and Firefox ' +
        'have had since 2021 and Safari since version 16.4.';
    }
    return null;
  }

  // Text between backticks is shown as code, never broken across lines.
  function showNotice(sentence) {
    notice.replaceChildren(...sentence.split('`').map(function (part, index) {
      if (index % 2 === 0) return document.createTextNode(part);
      const code = document.createElement('code');
      code.textContent = part;
      return code;
    }));
    notice.hidden = false;
  }

  // Only the sentence stays (under the heading): the program cannot run, or was told something it
  // refuses; then a link to the plain page, which runs the program for the person.
  function showAlone(sentence, { plainLink = false } = {}) {
    for (const id of ['screen-area', 'buttons', 'controls', 'display', 'progress', 'about']) {
      document.getElementById(id).hidden = true;
    }
    device.dataset.alone = '';
    delete device.dataset.layout;
    showNotice(sentence);
    const link = document.getElementById('notice-link');
    link.querySelector('a').href = location.pathname;
    link.hidden = !plainLink;
  }

  // The largest whole number of device pixels per handheld pixel that fits `width` x `height` CSS
  // pixels (at least 1): whole device pixels keep every pixel square and sharp on any density.
  function scaleFor(width, height, ratio) {
    const across = Math.floor((width * ratio) / canvas.width);
    const down = Math.floor((height * ratio) / canvas.height);
    return Math.max(1, Math.min(across, down));
  }

  // Places the page: the arrangement that gives the screen the larger scale (beside on a tie in a
  // landscape window), #screen-area the canvas's size (the window's height beside the rest), and the
  // canvas nudged by less than a device pixel so that its corner sits on a whole one.
  function layout() {
    if (device.dataset.alone !== undefined) return;
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth;
    const height = window.innerHeight;
    device.dataset.layout = 'below';
    const below = scaleFor(width, height - intro.offsetHeight, ratio);
    const beside = scaleFor(width - kPanelWidth, height, ratio);
    const besides = beside > below || (beside === below && width > height);
    const scale = besides ? beside : below;
    device.dataset.layout = besides ? 'beside' : 'below';
    const shownWidth = (canvas.width * scale) / ratio;
    const shownHeight = (canvas.height * scale) / ratio;
    canvas.style.width = shownWidth + 'px';
    canvas.style.height = shownHeight + 'px';
    canvas.dataset.scale = String(scale);
    area.style.width = (besides ? Math.ceil(shownWidth) + 16 : width) + 'px';
    area.style.height = (besides ? Math.max(height, Math.ceil(shownHeight)) : Math.ceil(shownHeight)) + 'px';
    canvas.style.transform = '';
    const box = canvas.getBoundingClientRect();
    const left = (box.left + window.scrollX) * ratio;
    const top = (box.top + window.scrollY) * ratio;
    const dx = (Math.round(left) - left) / ratio;
    const dy = (Math.round(top) - top) / ratio;
    canvas.style.transform = 'translate(' + dx + 'px, ' + dy + 'px)';
    note.style.left = canvas.offsetLeft + dx + 'px';
    note.style.top = canvas.offsetTop + dy + 'px';
    note.style.width = shownWidth + 'px';
    note.style.height = shownHeight + 'px';
  }

  // The note over the screen: a line, and whether a tap on it starts the program again.
  function showScreenNote(text, { restart = false } = {}) {
    note.hidden = text === null;
    if (text === null) return;
    note.textContent = text;
    note.disabled = !restart;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  function download(name, blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  }

  // "20240131-235959", for file names that sort by time.
  function stamp() {
    const d = new Date();
    const two = function (n) { return String(n).padStart(2, '0'); };
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' + two(d.getHours()) +
      two(d.getMinutes()) + two(d.getSeconds());
  }

  // The program, once loaded: the functions of web_main.cpp.
  function bindProgram(Module) {
    const call = function (name, returns, types, args) { return Module.ccall(name, returns, types, args); };
    return {
      facts: function () { return JSON.parse(call('qv_facts', 'string', [], [])); },
      request: function (query) { return call('qv_request', 'string', ['string'], [query]); },
      device: function () { return call('qv_device', 'string', [], []); },
      address: function (bench, device) { return call('qv_address', 'string', ['number', 'string'], [bench ? 1 : 0, device]); },
      key: function (event) {
        return call('qv_key', 'number', ['string', 'number', 'number', 'number'],
          [event.key, event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0, event.repeat ? 1 : 0]);
      },
      button: function (n) { Module._qv_button(n); },
      tap: function (x, y) { Module._qv_tap(x, y); },
      frame: function (now) { return Module._qv_frame(now); },
      state: function () { return Module._qv_state(); },
      steps: function () { return { begun: Module._qv_tests_begun(), total: Module._qv_tests_total() }; },
      stop: function () { Module._qv_stop(); },
      progress: function () { return call('qv_progress', 'string', [], []); },
      error: function () { return call('qv_error', 'string', [], []); },
      result: function () { return call('qv_result', 'string', [], []); },
    };
  }

  // An element with `text`, and `className` when given.
  function element(tag, text, className) {
    const made = document.createElement(tag);
    if (text !== undefined) made.textContent = text;
    if (className) made.className = className;
    return made;
  }

  function run(Module) {
    const program = bindProgram(Module);
    const facts = program.facts();
    const State = facts.states;
    const Action = facts.actions;
    canvas.width = facts.screen.width;
    canvas.height = facts.screen.height;
    layout();
    const context = canvas.getContext('2d');
    const image = context.createImageData(canvas.width, canvas.height);
    let shownState = -1;
    let shownProgress = null;

    // The profiles by a visitor's label, and the chosen one's sentence under the list.
    const plainWords = {};
    profile.replaceChildren(...facts.profiles.map(function (p) {
      const option = element('option', p.label);
      option.value = p.name;
      option.title = p.name + ': ' + p.description;
      plainWords[p.name] = p.plain;
      return option;
    }));
    function showProfileWords() { profileWords.textContent = plainWords[profile.value] || ''; }
    keymap.querySelector('dl').replaceChildren(...facts.keyMap.flatMap(function (row) {
      return [element('dt', row.keys), element('dd', row.action)];
    }));

    function request(query) {
      const refused = program.request(query);
      if (refused !== '') showAlone('This address cannot be run: ' + refused + '.', { plainLink: true });
      return refused === '';
    }
    // The program anew: the page again, with the address of what to run (the bench, or the program
    // for the person) on the chosen profile.
    function load(bench) {
      location.search = program.address(bench, profile.value);
    }

    // --- What the person does. ---
    // The key map opens over the page: the screen stays where it is.
    function toggleKeyMap() {
      keymap.hidden = !keymap.hidden;
      helpButton.setAttribute('aria-expanded', String(!keymap.hidden));
    }
    function saveScreenshot() {
      canvas.toBlob(function (blob) { if (blob) download('quorvane-' + stamp() + '.png', blob); }, 'image/png');
    }

    // The browser's own Ctrl shortcuts (reload, find, ...) stay the browser's, though the handheld is
    // told of them as the window tells it; only the accelerators of the key map are the page's alone.
    const kOwnCtrlLetters = facts.ctrlLetters;
    window.addEventListener('keydown', function (event) {
      // Esc closes the key map (and is not the handheld's Start key then).
      if (!keymap.hidden && event.key === 'Escape') {
        event.preventDefault();
        toggleKeyMap();
        return;
      }
      // A focused control of the page (a button reached with Tab, the profile list) keeps its keys.
      if (event.metaKey || (event.target instanceof Element && event.target.closest('button, select, a, summary'))) return;
      const action = program.key(event);
      if (action === Action.nothing) return;
      if (action === Action.ctrl && !kOwnCtrlLetters.includes(event.key.toLowerCase())) return;
      event.preventDefault();
      if (action === Action.fullScreen) toggleFullScreen();
      if (action === Action.keyMap) toggleKeyMap();
      if (action === Action.screenshot) saveScreenshot();
    });

    canvas.addEventListener('pointerdown', function (event) {
      if (event.button !== 0) return;
      event.preventDefault();
      const box = canvas.getBoundingClientRect();
      const x = Math.floor(((event.clientX - box.left) * canvas.width) / box.width);
      const y = Math.floor(((event.clientY - box.top) * canvas.height) / box.height);
      program.tap(Math.min(canvas.width - 1, Math.max(0, x)), Math.min(canvas.height - 1, Math.max(0, y)));
    });
    canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

    // The hardware buttons: the arrows in the d-pad (placed by their word, page.css), the others beside it.
    for (const key of facts.buttons) {
      const button = element('button', key.symbol, key.word);
      button.type = 'button';
      button.tabIndex = -1;
      button.dataset.button = String(key.key);
      if (key.symbol !== key.label) button.setAttribute('aria-label', key.label);
      document.getElementById(key.arrow ? 'dpad' : 'keys').appendChild(button);
      const n = key.key;
      let timer = null;
      const release = function () {
        clearTimeout(timer);
        timer = null;
        button.classList.remove('held');
      };
      button.addEventListener('pointerdown', function (event) {
        if (event.button !== 0) return;
        event.preventDefault();  // no focus, no text selection, no emulated mouse events
        button.setPointerCapture(event.pointerId);
        button.classList.add('held');
        program.button(n);
        if (!key.arrow) return;
        const repeat = function () {
          program.button(n);
          timer = setTimeout(repeat, kRepeatMs);
        };
        timer = setTimeout(repeat, kRepeatDelayMs);
      });
      for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, release);
      button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    }

    // The page's controls give the keyboard back to the handheld once used.
    runButton.addEventListener('click', function () { load(true); });
    againButton.addEventListener('click', function () { load(false); });
    note.addEventListener('click', function () { if (!note.disabled) load(false); });
    stopButton.addEventListener('click', function () {
      stopButton.disabled = true;
      program.stop();
      progressLine.textContent = 'Stopping after the test under way\u2026';
    });
    fullButton.hidden = !document.fullscreenEnabled;
    fullButton.addEventListener('click', function () {
      fullButton.blur();
      toggleFullScreen();
    });
    document.getElementById('keymap-close').addEventListener('click', toggleKeyMap);
    keymap.addEventListener('click', function (event) { if (event.target === keymap) toggleKeyMap(); });
    shotButton.addEventListener('click', function () {
      shotButton.blur();
      saveScreenshot();
    });
    helpButton.addEventListener('click', function () {
      helpButton.blur();
      toggleKeyMap();
    });
    profile.addEventListener('change', function () {
      profile.blur();
      showProfileWords();
      // The program starts again on the new profile, whether it runs or has closed.
      const state = program.state();
      if (state === State.running || state === State.closed || state === State.failed) load(false);
    });

    // --- What the program shows. ---
    function showState(state) {
      const busy = state === State.idle || state === State.benchmarking;
      const ended = state === State.closed || state === State.failed;
      runButton.disabled = busy;
      profile.disabled = busy;
      againButton.hidden = !ended;
      // The hardware buttons work only while the person's program runs.
      for (const button of document.querySelectorAll('#buttons button')) button.disabled = state !== State.running;
      progressBox.hidden = state !== State.benchmarking;
      if (state === State.benchmarking) stopButton.disabled = false;
      if (ended) showScreenNote('Tap to start again', { restart: true });
      if (state === State.running) status.textContent = '';
      if (state === State.closed) status.textContent = 'The program has closed.';
      if (state === State.failed) status.textContent = program.error();
    }

    function showProgress() {
      const where = program.progress();
      const steps = program.steps();
      if (where === shownProgress || stopButton.disabled) return;
      shownProgress = where;
      progressLine.textContent = where ? 'Running the benchmark: ' + where : 'Running the benchmark\u2026';
      progressBar.max = Math.max(1, steps.total);
      progressBar.value = Math.max(0, steps.begun - 1);
      progressBar.setAttribute('aria-label', 'Tests done: ' + Math.max(0, steps.begun - 1) + ' of ' + steps.total);
    }

    function showResult(result) {
      if (result.stopped) {
        status.textContent = 'The benchmark was stopped; it gave no results.';
        return;
      }
      if (!result.ok) {
        status.textContent = 'The benchmark stopped: ' + result.error;
        return;
      }
      document.getElementById('bench-device').textContent = result.caption;
      document.querySelector('#scores thead tr').replaceChildren(...result.headings.map(function (text) {
        return element('th', text);
      }));
      document.querySelector('#scores tbody').replaceChildren(...result.rows.map(function (row) {
        const line = element('tr');
        line.append(element('td', row.text), element('td', row.precise));
        return line;
      }));
      const link = document.getElementById('download');
      URL.revokeObjectURL(link.href);
      link.href = URL.createObjectURL(new Blob([result.json], { type: 'application/json' }));
      link.download = 'quorvane-results-' + stamp() + '.json';
      document.getElementById('results').textContent = result.json;
      const section = document.getElementById('bench');
      section.hidden = false;
      window.quorvaneResults.show(result);
      status.textContent = 'The benchmark has finished; its results are below.';
      // Beside the controls the screen stays in view (it is sticky) while the page scrolls to the results.
      const view = document.getElementById('results-view');
      (view.hidden ? section : view).scrollIntoView({ behavior: 'smooth' });
    }

    function tick(now) {
      window.quorvaneGamepads?.poll(Module, now);  // gamepad.js
      const pixels = program.frame(now);
      if (pixels !== 0) {
        image.data.set(Module.HEAPU8.subarray(pixels, pixels + image.data.length));
        context.putImageData(image, 0, 0);
        if (page.firstFrameMs === null) {
          page.firstFrameMs = performance.now();
          performance.mark('quorvane-first-frame');
          if (note.disabled) showScreenNote(null);
        }
      }
      const state = program.state();
      if (state !== shownState) {
        shownState = state;
        showState(state);
      }
      if (state === State.benchmarking) {
        showProgress();
      } else {
        shownProgress = null;
      }
      const result = program.result();
      if (result !== '') showResult(JSON.parse(result));
      requestAnimationFrame(tick);
    }

    if (request(location.search)) {
      profile.value = program.device();
      showProfileWords();
      requestAnimationFrame(tick);
    }
  }

  function start() {
    const problem = browserProblem();
    if (problem) {
      // The page's service worker may isolate it: the page then loads again.
      const isolating = problem === kNotIsolated ? window.quorvaneBoot.isolate() : null;
      if (isolating) {
        status.textContent = 'Making the page ready to run here\u2026';
        isolating.catch(function () { showAlone(problem); });
      } else {
        showAlone(problem);
      }
      return;
    }
    // Touch screens get controls a thumb can hit (page.css).
    if (matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0) document.documentElement.dataset.touch = '';
    layout();
    new ResizeObserver(layout).observe(intro);
    window.addEventListener('resize', layout);
    const context = canvas.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    const Module = window.Module = window.Module || {};
    Module.canvas = canvas;
    // After main() has run, the program waits for the page's requests.
    Module.postRun = [function () { run(Module); }];
    window.quorvaneBoot.load(Module).catch(function (error) {
      showScreenNote(null);
      showNotice('The page could not load ' + error.message + ': build it again with `make web`.');
    });
  }

  start();
})();
