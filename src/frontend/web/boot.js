// The page's start, run from its head before anything else: fetches the program's files at once, all
// of one build, and keeps the page's service worker (sw.js), which lets the page work without the
// network and isolates it where the server does not.
//
// Contract (window.quorvaneBoot):
// - On a cross-origin isolated page this starts, as it runs, every fetch the program needs (the
//   WebAssembly, compiled while it streams in when served as application/wasm; quorvane.js; the
//   device's files, quorvane-data.js + quorvane.data) and the workers of the program's thread pool
//   (quorvane.worker.js). Nothing of the program is fetched later: its workers run the fetched script.
// - load(Module): runs the device files' loader and the program with page.js's Module; a promise that
//   settles once the program is instantiated, rejected with an Error whose message names the file that
//   failed. quorvanePage.build is then the build that served the files (the `Quorvane-Build` header of
//   sw.js), or null when they came from the server itself. Files of two builds (a service worker
//   replaced between two of the fetches) are never run: the page loads again.
// - isolate(): for a page that is not cross-origin isolated: registers sw.js, which adds the two
//   headers, and loads the page again once the worker is active; a promise rejected when the worker
//   cannot be installed. null where that cannot help: no service workers (or a file: address, an
//   insecure one).
// - The page loads itself again at most once in a row (a mark in sessionStorage, removed at the next
//   start): where that load did not help, isolate() and load() fail instead, so it never loops.
// - Once the first frame is drawn (page.js marks 'quorvane-first-frame') or the program failed to
//   load, sw.js is registered for use without the network, and a newer build's worker, once installed,
//   is told to take over: this page keeps running the build it loaded, the next load is the new one.
'use strict';

(function () {
  const kWasm = 'quorvane.wasm';
  const kProgram = 'quorvane.js';
  const kWorker = 'quorvane.worker.js';
  const kDataScript = 'quorvane-data.js';
  const kData = 'quorvane.data';
  // Set just before the page loads itself again, removed at the next start.
  const kReloadedKey = 'quorvane-reloaded';

  let reloaded = false;
  try {
    reloaded = sessionStorage.getItem(kReloadedKey) !== null;
    sessionStorage.removeItem(kReloadedKey);
  } catch (error) {
    reloaded = true;  // no storage: no way to know, so no reload
  }

  // Loads the page again, unless this load is already one made so; a promise that never settles then.
  function reloadOnce(why) {
    if (reloaded) return Promise.reject(new Error(why));
    try {
      sessionStorage.setItem(kReloadedKey, why);
    } catch (error) {
      return Promise.reject(new Error(why));
    }
    location.reload();
    return new Promise(function () {});
  }

  function serviceWorkers() {
    try {
      if (location.protocol === 'file:' || !window.isSecureContext) return null;
      return navigator.serviceWorker || null;
    } catch (error) {
      return null;
    }
  }

  // The response of `name`, or an Error that names it.
  function get(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name);
      return response;
    }, function () { throw new Error(name); });
  }

  // The body of `name`'s response, read by `read`, or an Error that names it.
  function body(name, response, read) {
    return response.then(function (r) {
      return read(r).catch(function () { throw new Error(name); });
    });
  }

  function compile(response) {
    const type = response.headers.get('Content-Type') || '';
    if (WebAssembly.compileStreaming && type.split(';')[0].trim() === 'application/wasm') {
      return WebAssembly.compileStreaming(response);
    }
    return response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
  }

  // Every file of the program, fetched now, in parallel. The scripts may run while the WebAssembly
  // still compiles: `module` is a promise.
  function fetchProgram() {
    const names = [kWasm, kProgram, kDataScript, kData];
    const responses = names.map(get);
    const module = body(kWasm, responses[0], compile);
    module.catch(function () {});  // reported by load()
    const blob = function (r) { return r.blob(); };
    const bodies = [
      body(kProgram, responses[1], blob),
      body(kDataScript, responses[2], blob),
      body(kData, responses[3], function (r) { return r.arrayBuffer(); }),
    ];
    return Promise.all([Promise.all(responses)].concat(bodies)).then(function (all) {
      const builds = all[0].map(function (r) { return r.headers.get('Quorvane-Build'); });
      return { builds: builds, module: module, program: all[1], dataScript: all[2], data: all[3] };
    });
  }
  // The program's thread pool (Module.quorvanePoolSize, cmake/web.cmake): the handheld's thread for the
  // person's program; a bench adds its driver and its frame hasher, and one to spare. Its workers are
  // started first, since a worker takes longer to start than the program's files take to arrive (and
  // its small script is then asked for before them). Emscripten makes its pool with `new Worker(...)`
  // as quorvane.js runs; runProgram() hands it these then, and ends those not taken.
  const kPoolSize = new URLSearchParams(location.search).has('bench') ? 4 : 1;
  let spareWorkers = [];
  try {
    for (let i = 0; window.crossOriginIsolated && i < kPoolSize; ++i) spareWorkers.push(new Worker(kWorker));
  } catch (error) {
    // The pool then starts its own workers.
  }

  const program = window.crossOriginIsolated ? fetchProgram() : null;
  // Unhandled until load() takes it: a failure is reported there.
  if (program) program.catch(function () {});
  function endSpareWorkers() {
    spareWorkers.forEach(function (worker) { worker.terminate(); });
    spareWorkers = [];
  }

  // Runs the program's script, whose pool takes the spare workers.
  function runProgram(url) {
    const MadeWorker = window.Worker;
    window.Worker = function (scriptUrl, options) {
      return spareWorkers.length ? spareWorkers.shift() : new MadeWorker(scriptUrl, options);
    };
    return runScript(url, kProgram).finally(function () {
      window.Worker = MadeWorker;
      endSpareWorkers();
    });
  }

  function runScript(url, name) {
    return new Promise(function (resolve, reject) {
      const script = document.createElement('script');
      script.src = url;
      script.onload = resolve;
      script.onerror = function () { reject(new Error(name)); };
      document.head.appendChild(script);
    });
  }

  function load(Module) {
    if (!program) return Promise.reject(new Error(kProgram));
    const loaded = program.then(function (files) {
      const build = files.builds[0];
      if (files.builds.some(function (b) { return b !== build; })) {
        return reloadOnce('the program (its files are of two builds)');
      }
      window.quorvanePage.build = build;
      Module.getPreloadedPackage = function () { return files.data; };
      Module.quorvanePoolSize = kPoolSize;
      // The workers run the script the page fetched, rather than fetching it once each.
      Module.mainScriptUrlOrBlob = files.program;
      let instantiated;
      const instance = new Promise(function (resolve, reject) { instantiated = { resolve: resolve, reject: reject }; });
      Module.instantiateWasm = function (imports, receive) {
        files.module.then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (made) { receive(made, module); });
        }).then(instantiated.resolve, function () { instantiated.reject(new Error(kWasm)); });
        return {};
      };
      const dataUrl = URL.createObjectURL(files.dataScript);
      const programUrl = URL.createObjectURL(files.program);
      return runScript(dataUrl, kDataScript)
        .then(function () { return runProgram(programUrl); })
        .then(function () { return instance; })
        .finally(function () {
          URL.revokeObjectURL(dataUrl);
          URL.revokeObjectURL(programUrl);
        });
    });
    loaded.catch(function () {
      endSpareWorkers();
      keepOffline();
    });
    return loaded;
  }

  // Registers sw.js; a newer build's worker, once installed, takes over (see the contract).
  let kept = false;
  function keepOffline() {
    const workers = serviceWorkers();
    if (kept || !workers) return;
    kept = true;
    workers.register('sw.js').then(function (registration) {
      const offer = function (worker) {
        if (worker && worker.state === 'installed') worker.postMessage('take over');
      };
      offer(registration.waiting);
      registration.addEventListener('updatefound', function () {
        const worker = registration.installing;
        if (worker) worker.addEventListener('statechange', function () { offer(worker); });
      });
    }).catch(function (error) {
      console.warn('The page will not work offline: ' + error.message);
    });
  }
  if (typeof PerformanceObserver === 'function') {
    new PerformanceObserver(function (list, observer) {
      if (!list.getEntriesByName('quorvane-first-frame').length) return;
      observer.disconnect();
      keepOffline();
    }).observe({ type: 'mark' });
  }

  // Resolves once the registration has an active worker; rejects when the one installed fails.
  function activeWorker(registration) {
    return new Promise(function (resolve, reject) {
      const watch = function (worker) {
        if (!worker) return;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'activated') resolve();
          if (worker.state === 'redundant' && !registration.active) {
            reject(new Error('the service worker could not be installed'));
          }
        });
      };
      if (registration.active) {
        resolve();
        return;
      }
      watch(registration.installing || registration.waiting);
      registration.addEventListener('updatefound', function () { watch(registration.installing); });
    });
  }

  function isolate() {
    const workers = serviceWorkers();
    if (!workers) return null;
    return workers.register('sw.js').then(activeWorker).then(function () {
      return reloadOnce('an isolated page');
    });
  }

  window.quorvaneBoot = { load: load, isolate: isolate };
})();
