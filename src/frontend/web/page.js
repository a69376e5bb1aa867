// The page around the handheld's program: checks that the browser can run it, sizes the screen, and
// loads the program with the device's packed files.
//
// Contract:
// - The handheld's threads need SharedArrayBuffer, which a browser gives only to a page that is
//   cross-origin isolated (served with Cross-Origin-Opener-Policy: same-origin and
//   Cross-Origin-Embedder-Policy: require-corp, from a secure address). Without it the page shows
//   one sentence in #notice saying what to do, hides the screen area, and loads nothing.
// - The canvas keeps its 240 x 320 backing store; its shown size is a whole number of device pixels
//   per handheld pixel (at least 1), the largest that fits #screen-area. The factor is in
//   canvas.dataset.scale.
// - The program is quorvane.js beside this page; quorvane-data.js (the device's files) loads first.
'use strict';

(function () {
  const kWidth = 240;
  const kHeight = 320;
  const canvas = document.getElementById('screen');
  const area = document.getElementById('screen-area');
  const notice = document.getElementById('notice');

  // What stops the threads from running here, as the one sentence the person reads (commands and
  // headers between backticks); null when nothing.
  function isolationProblem() {
    if (location.protocol === 'file:') {
      return 'This page cannot run from a file: run `make serve` and open the address it prints.';
    }
    if (!window.isSecureContext) {
      return 'This page needs a secure address for its threads: open it over HTTPS, or as http://localhost on the machine that serves it.';
    }
    if (!window.crossOriginIsolated || typeof SharedArrayBuffer === 'undefined') {
      return 'This server does not send the two headers the page\u2019s threads need: serve it with `make serve`, ' +
        'or send `Cross-Origin-Opener-Policy: same-origin` and `Cross-Origin-Embedder-Policy: require-corp`.';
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

  // Whole device pixels per handheld pixel keep every pixel square and sharp on any display density.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const across = Math.floor((area.clientWidth * ratio) / kWidth);
    const down = Math.floor((area.clientHeight * ratio) / kHeight);
    const scale = Math.max(1, Math.min(across, down));
    canvas.style.width = (kWidth * scale) / ratio + 'px';
    canvas.style.height = (kHeight * scale) / ratio + 'px';
    canvas.dataset.scale = String(scale);
  }

  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = function () { reject(new Error(src)); };
      document.body.appendChild(script);
    });
  }

  function start() {
    const problem = isolationProblem();
    if (problem) {
      area.hidden = true;
      showNotice(problem);
      return;
    }
    fitScreen();
    new ResizeObserver(fitScreen).observe(area);
    window.addEventListener('resize', fitScreen);
    const context = canvas.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, kWidth, kHeight);
    window.Module = window.Module || {};
    window.Module.canvas = canvas;
    loadScript('quorvane-data.js')
      .then(function () { return loadScript('quorvane.js'); })
      .catch(function (error) {
        showNotice('The page could not load ' + error.message + ': build it again with `make web`.');
      });
  }

  start();
})();
