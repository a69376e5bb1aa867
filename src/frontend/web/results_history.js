// The runs made in this browser, kept in its localStorage, and the results a link carries in its
// fragment: what the results view (results_view.js) compares and shows. No drawing here.
//
// Contract (window.quorvaneHistory):
// - An entry is {id, saved (ISO 8601 UTC), browser: {user_agent, cores, memory_gb, screen}, doc}: doc
//   is the run's `--json` document made lighter (slim(): the frame timelines' present times, the
//   timed stretches and the frame hashes left out; every score's values, medians, intervals, the
//   context and the warnings kept), so that one entry stays far below kEntryBytes.
// - save(doc, browser) keeps a new entry under its own key (kPrefix + id) and returns it. At most
//   kMaxEntries are kept: the oldest go first, and when the browser's storage is full the oldest go
//   until the new one fits (none kept, and null returned, when even alone it does not fit or storage
//   is refused, as in a private window that allows none).
// - list() returns { entries (newest first), skipped }: an entry that is not JSON or not of this
//   shape (written by hand, or cut short) is left out and counted in `skipped`, never thrown.
// - clear() forgets every entry.
// - shareLink(doc) is the page's plain address (no query) with the run's results in its fragment (#results=, the slim
//   document without its frame figures, base64url of its UTF-8), or null when longer than
//   kShareChars. sharedDoc(hash) reads such a fragment back: the document, null when the fragment
//   has none, or an Error whose message is the one line to show.
'use strict';

(function () {
  const kPrefix = 'quorvane-run-';
  const kMaxEntries = 30;
  const kEntryBytes = 256 * 1024;
  const kShareChars = 16000;
  const kShareKey = 'results=';

  // The parts of a document worth keeping: what the view shows and the comparison reads.
  function slim(doc, { frames = true } = {}) {
    const kept = {};
    for (const [key, value] of Object.entries(doc)) {
      if (key === 'timings' || key === 'frame_hashes' || key === 'frame_dumps') continue;
      kept[key] = value;
    }
    if (doc.frames && typeof doc.frames === 'object') {
      kept.frames = {};
      if (frames) {
        for (const [test, runs] of Object.entries(doc.frames)) {
          if (!Array.isArray(runs)) continue;
          kept.frames[test] = runs.map(function (run) {
            const light = Object.assign({}, run);
            delete light.at_ms;
            return light;
          });
        }
      }
    }
    return kept;
  }

  function isEntry(entry) {
    return entry !== null && typeof entry === 'object' && typeof entry.id === 'number' &&
      typeof entry.saved === 'string' && entry.doc !== null && typeof entry.doc === 'object' &&
      entry.doc.scores !== null && typeof entry.doc.scores === 'object';
  }

  function storage() {
    try {
      return window.localStorage;
    } catch {
      return null;  // storage refused (a sandboxed frame, blocked cookies)
    }
  }

  function keys(store) {
    const found = [];
    for (let i = 0; i < store.length; ++i) {
      const key = store.key(i);
      if (key !== null && key.startsWith(kPrefix)) found.push(key);
    }
    // Oldest first: the id is the time saved, in milliseconds.
    return found.sort(function (a, b) { return Number(a.slice(kPrefix.length)) - Number(b.slice(kPrefix.length)); });
  }

  function list() {
    const store = storage();
    const entries = [];
    let skipped = 0;
    if (store === null) return { entries, skipped };
    for (const key of keys(store)) {
      try {
        const entry = JSON.parse(store.getItem(key));
        if (isEntry(entry)) entries.push(entry);
        else ++skipped;
      } catch {
        ++skipped;
      }
    }
    return { entries: entries.reverse(), skipped };
  }

  function save(doc, browser) {
    const store = storage();
    if (store === null) return null;
    let id = Date.now();
    while (store.getItem(kPrefix + id) !== null) ++id;
    const entry = { id, saved: new Date(id).toISOString(), browser, doc: slim(doc) };
    let text = JSON.stringify(entry);
    if (text.length > kEntryBytes) {
      entry.doc = slim(doc, { frames: false });
      text = JSON.stringify(entry);
      if (text.length > kEntryBytes) return null;
    }
    const older = keys(store);
    while (older.length >= kMaxEntries) store.removeItem(older.shift());
    for (;;) {
      try {
        store.setItem(kPrefix + id, text);
        return entry;
      } catch {
        if (older.length === 0) return null;  // full, or refused, even with no run of ours in it
        store.removeItem(older.shift());
      }
    }
  }

  function clear() {
    const store = storage();
    if (store !== null) for (const key of keys(store)) store.removeItem(key);
  }

  function toBase64Url(text) {
    const bytes = new TextEncoder().encode(text);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, function (c) { return c.charCodeAt(0); });
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  }

  function shareLink(doc) {
    const encoded = toBase64Url(JSON.stringify(slim(doc, { frames: false })));
    if (encoded.length > kShareChars) return null;
    // The plain page: a link with the bench's address would run it again.
    const url = new URL(location.href);
    url.search = '';
    url.hash = kShareKey + encoded;
    return url.href;
  }

  function sharedDoc(hash) {
    const fragment = hash.replace(/^#/, '');
    if (!fragment.startsWith(kShareKey)) return null;
    const encoded = fragment.slice(kShareKey.length);
    if (encoded.length > kShareChars) return new Error('This link\u2019s results are longer than a shared link may hold.');
    try {
      const doc = JSON.parse(fromBase64Url(encoded));
      if (doc !== null && typeof doc === 'object' && doc.scores && typeof doc.scores === 'object') return doc;
    } catch {
      // falls through to the one line below
    }
    return new Error('This link\u2019s results cannot be read: the link was cut short or changed.');
  }

  window.quorvaneHistory = { save, list, clear, shareLink, sharedDoc, slim };
})();
