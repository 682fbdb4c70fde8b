// What the web tests share: a static server of their own on 127.0.0.1,
// Chromium from PATH driven by Playwright in a fresh profile, and the
// native exporter's textures as the reference.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import { chromium } from 'playwright-core';

export const TILE = 128;
export const TEXTURE_BYTES = TILE * TILE * 4;

// The value of a variable the test needs; fails the test, naming it, when
// it is not set.
export function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (the web build's CTest sets it)`);
  return value;
}

export function temporaryDirectory(t, prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves the files of `root` on 127.0.0.1 at a free port until the test
// ends; every path outside `root`, and every file that is not there, is a
// 404. Resolves to the site's address.
export async function serve(t, root) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.resolve(base, '.' + (name.endsWith('/') ? name + 'index.html' : name));
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'content-type': contentTypes[path.extname(file)] || 'application/octet-stream',
      'cache-control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  t.after(() => new Promise((resolve) => server.close(resolve)));
  return `http://127.0.0.1:${server.address().port}/`;
}

// The chromium on PATH (or BRINDLE_CHROMIUM), as a user's own browser.
function findChromium() {
  if (process.env.BRINDLE_CHROMIUM) return process.env.BRINDLE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (Debian: apt-get install chromium)');
}

// Headless Chromium in a profile of the test's own, closed when it ends.
// The flags keep it off the network, which this machine's sandbox closes.
export async function launchBrowser(t) {
  const profile = temporaryDirectory(t, 'brindle-chromium-');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    viewport: { width: 1280, height: 800 },
    args: [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  t.after(() => context.close());
  return context;
}

// A page that records what the console and the page's errors say.
export async function openPage(context, url) {
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      problems.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  await page.goto(url);
  return { page, problems };
}

export function sha256(bytes) {
  return createHash('sha256').update(bytes).digest('hex');
}

// An exported texture (per pixel blue, green, red, 0) as the canvas's RGBA.
export function bgrxToRgba(raw) {
  const rgba = Buffer.alloc(raw.length);
  for (let i = 0; i < raw.length; i += 4) {
    rgba[i] = raw[i + 2];
    rgba[i + 1] = raw[i + 1];
    rgba[i + 2] = raw[i];
    rgba[i + 3] = 255;
  }
  return rgba;
}

// Textures first .. first + count - 1 from the exporter, raw, in `dir`.
export function exportTextures(exporter, dir, first, count) {
  const file = path.join(dir, `textures-${first}-${count}.raw`);
  const done = spawnSync(exporter, ['--first', String(first), '--count', String(count),
    '--format', 'raw', '--output', file], { encoding: 'utf8', timeout: 120000 });
  if (done.status !== 0) {
    throw new Error(`${exporter} failed (${done.status}): ${done.stderr || done.error}`);
  }
  const data = fs.readFileSync(file);
  fs.rmSync(file);
  if (data.length !== count * TEXTURE_BYTES) {
    throw new Error(`the exporter wrote ${data.length} bytes for ${count} textures`);
  }
  return data;
}
