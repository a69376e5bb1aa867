// The page's server (web/serve.py): the isolation headers and MIME types the page needs, and no file
// outside the served folder, however the path is written.
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from './harness.mjs';

// A small site of its own, with a secret beside it and a symlink out of it.
const outer = mkdtempSync(path.join(tmpdir(), 'quorvane-serve-'));
const site = path.join(outer, 'site');
const files = {
  'index.html': '<!doctype html><title>t</title>',
  'quorvane.js': 'var a = 1;',
  'quorvane.wasm': '\0asm',
  'quorvane.data': 'data',
  'page.css': 'body{}',
  'sub/index.html': 'sub',
  'sub/notes.txt': 'notes',
  'empty/keep.bin': 'x',
  'odd.xyz': 'odd',
};
for (const [name, text] of Object.entries(files)) {
  mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
  writeFileSync(path.join(site, name), text);
}
writeFileSync(path.join(outer, 'secret.txt'), 'secret');
symlinkSync(path.join(outer, 'secret.txt'), path.join(site, 'link-out.txt'));
symlinkSync(path.join(site, 'sub', 'notes.txt'), path.join(site, 'link-in.txt'));

let isolated;
let plain;

before(async () => {
  isolated = await serve({ root: site });
  plain = await serve({ root: site, isolation: false });
});

after(async () => {
  await isolated?.stop();
  await plain?.stop();
  rmSync(outer, { recursive: true, force: true });
});

// A raw request: the path goes out exactly as written, without the client's own normalising.
function get(base, rawPath, method = 'GET') {
  const url = new URL(base);
  return new Promise((resolve, reject) => {
    const request = http.request({ host: url.hostname, port: url.port, path: rawPath, method }, (response) => {
      let body = '';
      response.setEncoding('latin1');
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body }));
    });
    request.on('error', reject);
    request.end();
  });
}

const types = [
  ['/', 'text/html; charset=utf-8', files['index.html']],
  ['/index.html', 'text/html; charset=utf-8', files['index.html']],
  ['/quorvane.js', 'text/javascript; charset=utf-8', files['quorvane.js']],
  ['/quorvane.wasm', 'application/wasm', files['quorvane.wasm']],
  ['/quorvane.data', 'application/octet-stream', files['quorvane.data']],
  ['/page.css', 'text/css; charset=utf-8', files['page.css']],
  ['/sub/', 'text/html; charset=utf-8', files['sub/index.html']],
  ['/odd.xyz', 'application/octet-stream', files['odd.xyz']],
  ['/link-in.txt', 'text/plain; charset=utf-8', files['sub/notes.txt']],
  ['/quorvane.js?v=2#x', 'text/javascript; charset=utf-8', files['quorvane.js']],
];

for (const [rawPath, type, body] of types) {
  test(`sends ${rawPath} as ${type} with the isolation headers`, async () => {
    const answer = await get(isolated.url, rawPath);
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-type'], type);
    assert.equal(answer.body, body);
    assert.equal(answer.headers['cross-origin-opener-policy'], 'same-origin');
    assert.equal(answer.headers['cross-origin-embedder-policy'], 'require-corp');
  });
}

test('HEAD answers without a body', async () => {
  const answer = await get(isolated.url, '/quorvane.wasm', 'HEAD');
  assert.equal(answer.status, 200);
  assert.equal(answer.headers['content-length'], String(files['quorvane.wasm'].length));
  assert.equal(answer.body, '');
});

test('--no-isolation leaves out both headers', async () => {
  const answer = await get(plain.url, '/index.html');
  assert.equal(answer.status, 200);
  assert.equal(answer.headers['cross-origin-opener-policy'], undefined);
  assert.equal(answer.headers['cross-origin-embedder-policy'], undefined);
});

test('a folder without the slash is redirected to it', async () => {
  const answer = await get(isolated.url, '/sub?x=1');
  assert.equal(answer.status, 301);
  assert.equal(answer.headers.location, '/sub/?x=1');
});

const refused = [
  ['/../secret.txt', 403],
  ['/sub/../../secret.txt', 403],
  ['/%2e%2e/secret.txt', 403],
  ['/..%2fsecret.txt', 403],
  ['/sub/%2e%2e%2f%2e%2e%2fsecret.txt', 403],
  ['/..%5csecret.txt', 403],
  ['/%00index.html', 403],
  ['/%ff%fe', 403],
  ['/link-out.txt', 403],
  [`/${'x/'.repeat(3)}`, 404],
  ['/empty/', 404],
  ['/missing.js', 404],
];

for (const [rawPath, status] of refused) {
  test(`refuses ${rawPath} with ${status}`, async () => {
    const answer = await get(isolated.url, rawPath);
    assert.equal(answer.status, status);
    assert.doesNotMatch(answer.body, /secret|keep\.bin/);
  });
}
