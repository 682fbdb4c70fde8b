// Brindle's page in headless Chromium: the window, its tiles against the
// native exporter's textures byte for byte, the caption, the centring, the
// title, the keyboard, the close, and the page afterwards.
//
// BRINDLE_SITE: the built site; BRINDLE_EXPORTER: the native exporter;
// BRINDLE_SCREENSHOT (optional): where to save a picture of the page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  TEXTURE_BYTES, TILE, bgrxToRgba, exportTextures, launchBrowser, openPage, serve, setting,
  sha256, temporaryDirectory,
} from './support.mjs';

const CLIENT = 640;
const TILES_PER_ROW = CLIENT / TILE;
const TILE_COUNT = TILES_PER_ROW * TILES_PER_ROW;
// The most textures exported to identify the tiles with.
const EXPORT_LIMIT = 8192;

// Installed before the page's own scripts: counts the animation-frame
// callbacks that the page asks for, so that a test sees when they stop.
function countAnimationFrames() {
  const request = window.requestAnimationFrame.bind(window);
  window.testAnimationFrames = 0;
  window.testRequestFrame = request;
  window.requestAnimationFrame = (callback) =>
    request((time) => {
      window.testAnimationFrames += 1;
      callback(time);
    });
}

async function openBrindle(t) {
  const context = await launchBrowser(t);
  await context.addInitScript(countAnimationFrames);
  const url = await serve(t, setting('BRINDLE_SITE'));
  const opened = await openPage(context, url);
  await opened.page.waitForSelector('.win32-window canvas', { timeout: 30000 });
  return opened;
}

// The canvas's RGBA bytes, read in one animation frame as soon as every
// tile has been drawn (no tile of one flat colour), so that the picture is
// whole and the textures in it are early ones.
async function captureTiles(page) {
  const bytes = await page.evaluate(({ tile, count, perRow }) => new Promise((resolve, reject) => {
    const canvas = document.querySelector('.win32-window canvas');
    // Read through a copy of the test's own, made for reading back.
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d', { willReadFrequently: true });
    const deadline = performance.now() + 30000;
    const flat = (data, k) => {
      const x0 = (k % perRow) * tile, y0 = Math.floor(k / perRow) * tile;
      const stride = canvas.width * 4;
      const first = (y0 * canvas.width + x0) * 4;
      for (let y = 0; y < tile; ++y) {
        for (let x = 0; x < tile * 4; ++x) {
          if (data[first + y * stride + x] !== data[first + (x & 3)]) return false;
        }
      }
      return true;
    };
    const look = () => {
      context.drawImage(canvas, 0, 0);
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let whole = true;
      for (let k = 0; k < count && whole; ++k) whole = !flat(data, k);
      if (whole) {
        // As base64: an array of 1.6 million numbers is slow to hand over.
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) {
          text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        }
        // The page's count of the textures made, as the picture was read.
        const made = Module.HEAPU32[Module.textureCounter >> 2];
        resolve({ picture: btoa(text), made });
      } else if (performance.now() > deadline) {
        reject(new Error('the 25 tiles were never all drawn'));
      } else {
        window.testRequestFrame(look);
      }
    };
    window.testRequestFrame(look);
  }), { tile: TILE, count: TILE_COUNT, perRow: TILES_PER_ROW });
  return { picture: Buffer.from(bytes.picture, 'base64'), made: bytes.made };
}

function tileBytes(picture, k) {
  const x0 = (k % TILES_PER_ROW) * TILE;
  const y0 = Math.floor(k / TILES_PER_ROW) * TILE;
  const rows = [];
  for (let y = 0; y < TILE; ++y) {
    const start = ((y0 + y) * CLIENT + x0) * 4;
    rows.push(picture.subarray(start, start + TILE * 4));
  }
  return Buffer.concat(rows);
}

// The texture of each tile when the tiles show 25 consecutive textures,
// tile k the one that is k mod 25; null when they do not.
function consecutiveRun(found) {
  const starts = new Set();
  for (const indices of found) {
    for (const i of indices) {
      for (let d = 0; d < TILE_COUNT && i - d >= 0; ++d) starts.add(i - d);
    }
  }
  for (const start of [...starts].sort((a, b) => a - b)) {
    const chosen = found.map((_, k) => start + (((k - start) % TILE_COUNT) + TILE_COUNT) % TILE_COUNT);
    if (chosen.every((c, k) => found[k].includes(c))) return chosen;
  }
  return null;
}

// The texture index of each tile, found by content among the exporter's
// textures 0, 1, ... (exported in doubling steps): the tiles must show 25
// consecutive textures of the sequence, tile k the one that is k mod 25.
// Some contents occur more than once in the sequence (all-black textures),
// so each tile has a list of candidates.
function identifyTiles(picture, exporter, dir) {
  const tiles = Array.from({ length: TILE_COUNT }, (_, k) => sha256(tileBytes(picture, k)));
  const indicesOf = new Map();
  let exported = 0;
  for (let count = 512; exported < EXPORT_LIMIT; count = exported) {
    const data = exportTextures(exporter, dir, exported, count);
    for (let i = 0; i < count; ++i) {
      const digest = sha256(bgrxToRgba(data.subarray(i * TEXTURE_BYTES, (i + 1) * TEXTURE_BYTES)));
      if (!indicesOf.has(digest)) indicesOf.set(digest, []);
      indicesOf.get(digest).push(exported + i);
    }
    exported += count;
    const found = tiles.map((digest) => indicesOf.get(digest) || []);
    const run = consecutiveRun(found);
    if (run) return run;
  }
  throw new Error(`the tiles are not 25 consecutive textures among the first ${exported}`);
}

function frameGeometry(page) {
  return page.evaluate(() => {
    const frame = document.querySelector('.win32-window');
    const canvas = frame.querySelector('canvas');
    const caption = frame.querySelector('.win32-caption');
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    };
    return {
      frame: box(frame),
      canvas: box(canvas),
      caption: box(caption),
      border: parseFloat(getComputedStyle(frame).borderTopWidth),
      canvasPixels: { width: canvas.width, height: canvas.height },
      viewport: {
        width: document.documentElement.clientWidth,
        height: document.documentElement.clientHeight,
      },
    };
  });
}

test('the window: caption, title, size and place', async (t) => {
  const { page, problems } = await openBrindle(t);
  assert.equal(await page.title(), 'Brindle');
  assert.equal(await page.locator('.win32-window .win32-title').textContent(), 'Brindle');
  assert.equal(await page.getByRole('button', { name: 'Close' }).count(), 1);

  const g = await frameGeometry(page);
  const frame = g.border;
  const caption = g.caption.height;
  assert.ok(frame > 0 && caption > 0, `frame ${frame}, caption ${caption}`);
  // The client area: one canvas pixel per CSS pixel, inside the frame and
  // below the caption, and the window as large as the program asked for.
  assert.deepEqual(g.canvasPixels, { width: CLIENT, height: CLIENT });
  assert.deepEqual(g.canvas, { x: g.frame.x + frame, y: g.frame.y + frame + caption,
    width: CLIENT, height: CLIENT });
  assert.equal(g.frame.width, CLIENT + 2 * frame);
  assert.equal(g.frame.height, CLIENT + caption + 2 * frame);
  // Centred as the framework centres: in the screen less a caption, each
  // half rounded down on its own.
  const w = g.frame.width, h = g.frame.height;
  assert.equal(g.frame.x, (g.viewport.width >> 1) - (w >> 1));
  assert.equal(g.frame.y, ((g.viewport.height - caption) >> 1) - (h >> 1));
  assert.deepEqual(problems, []);
});

test('the tiles are the exporter\'s textures, byte for byte', async (t) => {
  const { page, problems } = await openBrindle(t);
  const { picture, made } = await captureTiles(page);
  const dir = temporaryDirectory(t, 'brindle-site-test-');
  const exporter = setting('BRINDLE_EXPORTER');
  const run = identifyTiles(picture, exporter, dir);
  // The whole run once more, compared byte for byte.
  const first = Math.min(...run);
  const textures = exportTextures(exporter, dir, first, TILE_COUNT);
  for (let k = 0; k < TILE_COUNT; ++k) {
    const offset = (run[k] - first) * TEXTURE_BYTES;
    const expected = bgrxToRgba(textures.subarray(offset, offset + TEXTURE_BYTES));
    assert.ok(tileBytes(picture, k).equals(expected), `tile ${k} differs from texture ${run[k]}`);
  }
  t.diagnostic(`tiles show textures ${first} to ${first + TILE_COUNT - 1}, ${made} made`);
  // The page's count (its status line's) has seen every texture shown.
  assert.ok(made > Math.max(...run), `the page counts ${made} textures made`);

  await page.waitForFunction(
    () => /^\d+ textures per second$/.test(document.getElementById('status').textContent),
    null, { polling: 100, timeout: 10000 });
  const shot = process.env.BRINDLE_SCREENSHOT;
  if (shot) {
    // The window and the status line under it, with a margin of the page.
    const clip = await page.evaluate(() => {
      const frame = document.querySelector('.win32-window').getBoundingClientRect();
      const status = document.getElementById('status').getBoundingClientRect();
      const margin = 16;
      return { x: frame.left - margin, y: frame.top - margin, width: frame.width + 2 * margin,
        height: status.bottom - frame.top + 2 * margin };
    });
    await page.screenshot({ path: shot, clip });
  }
  assert.deepEqual(problems, []);
});

test('Escape does not close; the close button ends the program and the frames', async (t) => {
  const { page, problems } = await openBrindle(t);
  const frames = () => page.evaluate(() => window.testAnimationFrames);
  await page.locator('.win32-window').focus();
  await page.keyboard.press('Escape');
  const before = await frames();
  await page.waitForFunction((n) => window.testAnimationFrames > n + 5, before,
    { polling: 50, timeout: 10000 });
  assert.equal(await page.locator('.win32-window').count(), 1);

  await page.getByRole('button', { name: 'Close' }).click();
  await page.waitForFunction(
    () => document.getElementById('status').textContent === 'Brindle ended with code 0',
    null, { polling: 50, timeout: 10000 });
  assert.equal(await page.locator('.win32-window').count(), 0);
  // Nothing runs any more: no animation frame comes in the next half second.
  const ended = await frames();
  await page.waitForTimeout(500);
  assert.equal(await frames(), ended);
  assert.deepEqual(problems, []);
});

test('Alt+F4 ends the program', async (t) => {
  const { page, problems } = await openBrindle(t);
  await page.locator('.win32-window').focus();
  await page.keyboard.press('Alt+F4');
  await page.waitForFunction(
    () => document.getElementById('status').textContent === 'Brindle ended with code 0',
    null, { polling: 50, timeout: 10000 });
  assert.equal(await page.locator('.win32-window').count(), 0);
  assert.deepEqual(problems, []);
});
