// The page's gamepads, through the browser's Gamepad API: page.js calls poll() once per display
// refresh (from its animation frame), which reads every pad of the "standard" mapping and tells the
// program what they hold together (qv_pad_held, qv_pad in web_main.cpp). Which key each button stands
// for, and how a held one repeats, is the program's: the key map's rows, shown in the Keys panel.
// A pad connected or removed is told in the page's title for a few seconds; a pad of another mapping
// is not read, and said so.
'use strict';

(function () {
  const kNoticeMs = 4000;
  const title = document.title;
  let untitle = null;

  function tell(line) {
    document.title = title + ' - ' + line;
    clearTimeout(untitle);
    untitle = setTimeout(function () { document.title = title; }, kNoticeMs);
  }
  window.addEventListener('gamepadconnected', function (event) {
    const pad = event.gamepad;
    tell(pad.mapping === 'standard' ? 'gamepad connected: ' + pad.id
      : 'gamepad without the standard mapping, not used: ' + pad.id);
  });
  window.addEventListener('gamepaddisconnected', function (event) { tell('gamepad removed: ' + event.gamepad.id); });

  window.quorvaneGamepads = {
    // Module: the loaded program; now: the animation frame's time, in ms.
    poll: function (Module, now) {
      if (!navigator.getGamepads) return;
      let held = 0;
      for (const pad of navigator.getGamepads()) {
        if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
        let pressed = 0;
        pad.buttons.forEach(function (button, i) { if (i < 32 && button.pressed) pressed |= 1 << i; });
        held |= Module._qv_pad_held(pressed >>> 0, Number(pad.axes[0] ?? 0), Number(pad.axes[1] ?? 0));
      }
      Module._qv_pad(held >>> 0, now);
    },
  };
})();
