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
//   1), the largest that fits #screen-area. The factor is in canvas.dataset.scale.
// - The address's query is the program's to read (index.html?bench=all&clock=virtual&hashes=1 ...):
//   a bench named there starts as soon as the program has loaded, and when it ends the `--json`
//   document is written into <pre id="results">; otherwise the program starts for the person. A query
//   the program refuses is shown as one line in #notice and nothing runs.
// - A page runs the program once, as a process does: its records (the scores above all) live as long
//   as the page. So "Start again", "Run the benchmark" and another display profile load the page again
//   with the address that says what to run, which the program writes (qv_address).
// - window.quorvanePage holds the figures of the page's start: `firstFrameMs` (performance.now() when
//   the first screen was drawn, i.e. since the navigation started).
// - The program and the device's files come through boot.js (quorvaneBoot.load), which fetched them
//   as the page started; window.quorvanePage.build is the build they came from.
'use strict';

(function () {
  // A held d-pad button repeats as a held arrow key does.
  const kRepeatDelayMs = 400;
  const kRepeatMs = 80;

  const canvas = document.getElementById('screen');
  const area = document.getElementById('screen-area');
  const notice = document.getElementById('notice');
  const status = document.getElementById('status');
  const profile = document.getElementById('profile');
  const runButton = document.getElementById('run');
  const againButton = document.getElementById('again');
  const shotButton = document.getElementById('shot');
  const helpButton = document.getElementById('help');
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

  // Only the sentence stays: the program cannot run, or was told something it refuses.
  function showAlone(sentence) {
    area.hidden = true;
    document.getElementById('buttons').hidden = true;
    document.getElementById('controls').hidden = true;
    showNotice(sentence);
  }

  // Whole device pixels per handheld pixel keep every pixel square and sharp on any display density.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const across = Math.floor((area.clientWidth * ratio) / canvas.width);
    const down = Math.floor((area.clientHeight * ratio) / canvas.height);
    const scale = Math.max(1, Math.min(across, down));
    canvas.style.width = (canvas.width * scale) / ratio + 'px';
    canvas.style.height = (canvas.height * scale) / ratio + 'px';
    canvas.dataset.scale = String(scale);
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
    fitScreen();
    const context = canvas.getContext('2d');
    const image = context.createImageData(canvas.width, canvas.height);
    let shownState = -1;
    let shownProgress = null;

    for (const p of facts.profiles) {
      const option = element('option', p.name);
      option.value = p.name;
      option.title = p.description;
      profile.appendChild(option);
    }
    keymap.querySelector('dl').replaceChildren(...facts.keyMap.flatMap(function (row) {
      return [element('dt', row.keys), element('dd', row.action)];
    }));

    function request(query) {
      const refused = program.request(query);
      if (refused !== '') showAlone('This address cannot be run: ' + refused + '.');
      return refused === '';
    }
    // The program anew: the page again, with the address of what to run (the bench, or the program
    // for the person) on the chosen profile.
    function load(bench) {
      location.search = program.address(bench, profile.value);
    }

    // --- What the person does. ---
    function toggleFullScreen() {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(function () {});
      } else if (document.documentElement.requestFullscreen) {
        document.documentElement.requestFullscreen().catch(function () {});
      }
    }
    function toggleKeyMap() {
      keymap.hidden = !keymap.hidden;
      helpButton.setAttribute('aria-expanded', String(!keymap.hidden));
      if (!keymap.hidden) keymap.scrollIntoView({ behavior: 'smooth' });
    }
    function saveScreenshot() {
      canvas.toBlob(function (blob) { if (blob) download('quorvane-' + stamp() + '.png', blob); }, 'image/png');
    }

    // The browser's own Ctrl shortcuts (reload, find, ...) stay the browser's, though the handheld is
    // told of them as the window tells it; only the accelerators of the key map are the page's alone.
    const kOwnCtrlLetters = facts.ctrlLetters;
    window.addEventListener('keydown', function (event) {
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
      // The running program starts again on the new profile; a closed one starts on it next time.
      if (program.state() === State.running) load(false);
    });

    // --- What the program shows. ---
    function showState(state) {
      const busy = state === State.idle || state === State.benchmarking;
      runButton.disabled = busy;
      profile.disabled = busy;
      againButton.hidden = state !== State.closed && state !== State.failed;
      if (state === State.running) status.textContent = '';
      if (state === State.closed) status.textContent = 'The program has closed.';
      if (state === State.failed) status.textContent = program.error();
    }

    function showResult(result) {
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
      status.textContent = 'The benchmark has finished; its results are below.';
      section.scrollIntoView({ behavior: 'smooth' });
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
        }
      }
      const state = program.state();
      if (state !== shownState) {
        shownState = state;
        showState(state);
      }
      if (state === State.benchmarking) {
        const where = program.progress();
        if (where !== shownProgress) {
          shownProgress = where;
          status.textContent = 'Running the benchmark' + (where ? ': ' + where : '\u2026');
        }
      } else {
        shownProgress = null;
      }
      const result = program.result();
      if (result !== '') showResult(JSON.parse(result));
      requestAnimationFrame(tick);
    }

    if (request(location.search)) {
      profile.value = program.device();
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
    fitScreen();
    new ResizeObserver(fitScreen).observe(area);
    window.addEventListener('resize', fitScreen);
    const context = canvas.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    const Module = window.Module = window.Module || {};
    Module.canvas = canvas;
    // After main() has run, the program waits for the page's requests.
    Module.postRun = [function () { run(Module); }];
    window.quorvaneBoot.load(Module).catch(function (error) {
      showNotice('The page could not load ' + error.message + ': build it again with `make web`.');
    });
  }

  start();
})();
