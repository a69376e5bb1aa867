// The page's server (web/serve.py): the isolation headers and MIME types the page needs, no file
// outside the served folder, however the path is written, no redirect to another host, HTTPS with a
// given certificate, connections bounded and closed when they stall, and errors in one line each.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve, sourceDir } from './harness.mjs';

// A small site of its own, with a secret beside it and a symlink out of it.
const outer = mkdtempSync(path.join(tmpdir(), 'quorvane-serve-'));
const site = path.join(outer, 'site');
const files = {
  'index.html': '<!doctype html><title>t</title>',
  'quorvane.js': 'var a = 1;',
  'quorvane.wasm': '\0asm',
  'quorvane.data': 'data',
  'page.css': 'body{}',
  'manifest.webmanifest': '{}',
  'sub/index.html': 'sub',
  'sub/notes.txt': 'notes',
  'empty/keep.bin': 'x',
  'odd.xyz': 'odd',
  'big.bin': 'x'.repeat(16 << 20),  // more than a socket holds: sending it meets a client that left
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

// A raw request: the path goes out exactly as written, without the client's own normalising. Over
// HTTPS any certificate is taken (the tests make their own).
function get(base, rawPath, method = 'GET') {
  const url = new URL(base);
  const client = url.protocol === 'https:' ? https : http;
  return new Promise((resolve, reject) => {
    const options = { host: url.hostname, port: url.port, path: rawPath, method, rejectUnauthorized: false };
    const request = client.request(options, (response) => {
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
  ['/manifest.webmanifest', 'application/manifest+json', files['manifest.webmanifest']],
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

// The redirect names a path on this server only, whatever host an absolute-form request names.
const redirects = [
  ['/sub?x=1', '/sub/?x=1'],
  ['/sub', '/sub/'],
  ['http://evil.example/sub', '/sub/'],
  ['https://evil.example/sub?x=1#f', '/sub/?x=1'],
];

for (const [rawPath, location] of redirects) {
  test(`a folder without the slash, ${rawPath}, is redirected to ${location}`, async () => {
    const answer = await get(isolated.url, rawPath);
    assert.equal(answer.status, 301);
    assert.equal(answer.headers.location, location);
  });
}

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
  ['//evil.example/sub', 404],  // a path whose first folder would be named evil.example
  ['http://evil.example//evil.example/sub', 404],
];

for (const [rawPath, status] of refused) {
  test(`refuses ${rawPath} with ${status}`, async () => {
    const answer = await get(isolated.url, rawPath);
    assert.equal(answer.status, status);
    assert.doesNotMatch(answer.body, /secret|keep\.bin/);
  });
}

// A self-signed certificate for 127.0.0.1, key and certificate in one file or two.
function makeCertificate() {
  const key = path.join(outer, 'key.pem');
  const cert = path.join(outer, 'cert.pem');
  const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj',
    '/CN=127.0.0.1', '-keyout', key, '-out', cert], { encoding: 'utf8' });
  assert.equal(made.status, 0, made.stderr);
  const both = path.join(outer, 'both.pem');
  writeFileSync(both, readFileSync(key, 'utf8') + readFileSync(cert, 'utf8'));
  return { key, cert, both };
}

test('with a certificate it serves HTTPS, with the isolation headers', async () => {
  const { key, cert, both } = makeCertificate();
  for (const extra of [['--cert', cert, '--key', key], ['--cert', both]]) {
    const secure = await serve({ root: site, extra });
    try {
      assert.match(secure.url, /^https:\/\/127\.0\.0\.1:\d+\/$/);
      const answer = await get(secure.url, '/quorvane.wasm');
      assert.equal(answer.status, 200);
      assert.equal(answer.headers['content-type'], 'application/wasm');
      assert.equal(answer.headers['cross-origin-embedder-policy'], 'require-corp');
    } finally {
      await secure.stop();
    }
  }
});

test('a certificate that cannot be used, or a key alone, is refused with one line', () => {
  const script = path.join(sourceDir, 'web', 'serve.py');
  const cases = [
    [['--cert', path.join(outer, 'missing.pem')], 1, /^serve: cannot use the certificate .*missing\.pem: No such file or directory\n$/],
    [['--cert', path.join(site, 'index.html')], 1, /^serve: cannot use the certificate .*index\.html: /],
    [['--key', path.join(outer, 'key.pem')], 2, /^serve: --key goes with --cert\n$/],
    [['--port', '70000'], 2, /^serve: argument --port: '70000' is not a number 0 to 65535 \(try --help\)\n$/],
    [['--port', 'http'], 2, /^serve: argument --port: 'http' is not a number 0 to 65535 \(try --help\)\n$/],
    [['--timeout', '0'], 2, /^serve: argument --timeout: '0' is not a number 0\.1 to 3600 \(try --help\)\n$/],
    [['--max-connections', '0'], 2, /^serve: argument --max-connections: '0' is not a number at least 1 \(try --help\)\n$/],
    [['--bogus'], 2, /^serve: unrecognized arguments: --bogus \(try --help\)\n$/],
  ];
  for (const [extra, status, message] of cases) {
    const run = spawnSync('python3', [script, '--port', '0', site, ...extra], { encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, status, extra.join(' '));
    assert.match(run.stderr, message);
  }
});

// The threads of the server: where python3 is a wrapper (pyenv's) the server is its child, so the
// most threads any process of the family has.
function serverThreads(pid) {
  let most = 0;
  const visit = (id) => {
    try {
      most = Math.max(most, Number(/^Threads:\s+(\d+)/m.exec(readFileSync(`/proc/${id}/status`, 'utf8'))[1]));
      const children = readFileSync(`/proc/${id}/task/${id}/children`, 'utf8').trim();
      for (const child of children ? children.split(/\s+/) : []) visit(child);
    } catch {
      // gone meanwhile
    }
  };
  visit(pid);
  return most;
}

// Resolves when `condition()` holds, checking every 50 ms; fails after `limitMs`, a bound for a hang,
// not a speed.
async function until(condition, limitMs, what) {
  for (const end = Date.now() + limitMs; !condition();) {
    assert.ok(Date.now() < end, `${what}: not within ${limitMs / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test('requests that never end hold at most --max-connections threads, each closed after --timeout', async () => {
  const bounded = await serve({ root: site, extra: ['--timeout', '1', '--max-connections', '4'] });
  try {
    const url = new URL(bounded.url);
    const partial = [];
    let peak = 0;
    const sampler = setInterval(() => { peak = Math.max(peak, serverThreads(bounded.pid)); }, 20);
    try {
      for (let i = 0; i < 12; ++i) {
        const socket = net.connect(Number(url.port), url.hostname, () => socket.write('GET / HTTP/1.1\r\nHost: x\r\n'));
        socket.on('error', () => {});  // closed by the server, with a reset or without
        socket.resume();
        partial.push(socket);
      }
      // Four at a time, a second each: a minute is a bound for a server that never closes them.
      await until(() => partial.every((socket) => socket.closed), 60000, 'the partial requests were closed');
    } finally {
      clearInterval(sampler);
      for (const socket of partial) socket.destroy();
    }
    // The main thread and one per connection served.
    assert.ok(peak >= 2 && peak <= 5, `the server had ${peak} threads`);
    const answer = await get(bounded.url, '/index.html');
    assert.equal(answer.status, 200);
  } finally {
    await bounded.stop();
  }
});

test('a client that leaves during an answer costs one line of the log, and none with --quiet', async () => {
  for (const quiet of [false, true]) {
    const server = await serve({ root: site, quiet: false, extra: quiet ? ['--quiet'] : [] });
    try {
      const url = new URL(server.url);
      await new Promise((resolve, reject) => {
        const socket = net.connect(Number(url.port), url.hostname, () => socket.write('GET /big.bin HTTP/1.0\r\n\r\n'));
        socket.once('data', () => { socket.resetAndDestroy(); resolve(); });
        socket.on('error', reject);
      });
      // The next request is logged after the one that failed: once it is there, so is that one's line.
      assert.equal((await get(server.url, '/index.html')).status, 200);
      if (!quiet) await until(() => /"GET \/index\.html HTTP\/1\.1" 200/.test(server.log()), 60000, 'the log');
      const lines = server.log().split('\n').filter(Boolean);
      assert.doesNotMatch(server.log(), /Traceback|Exception/);
      const errors = lines.filter((line) => line.startsWith('serve: '));
      if (quiet) {
        assert.deepEqual(lines, []);
      } else {
        assert.equal(errors.length, 1, server.log());
        assert.match(errors[0], /^serve: 127\.0\.0\.1:\d+: the client went away or stalled: Connection reset by peer$/);
      }
    } finally {
      await server.stop();
    }
  }
});

// The request line is the client's text: in the log its control characters are shown as escapes, so
// a request cannot retitle or clear the terminal the server runs in.
test('a request line with control characters is logged escaped', async () => {
  const server = await serve({ root: site, quiet: false });
  try {
    const url = new URL(server.url);
    await new Promise((resolve, reject) => {
      const socket = net.connect(Number(url.port), url.hostname, () => socket.write('GET /\x1b]0;pwned\x07 HTTP/1.0\r\n\r\n'));
      socket.on('data', () => {});
      socket.on('end', resolve);
      socket.on('error', reject);
    });
    await until(() => server.log().includes('pwned'), 60000, 'the log');
    assert.match(server.log(), /"GET \/\\x1b\]0;pwned\\x07 HTTP\/1\.0" 404/);
    assert.doesNotMatch(server.log(), /[\x00-\x09\x0b-\x1f]/);
  } finally {
    await server.stop();
  }
});
