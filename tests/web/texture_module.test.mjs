// The ES module brindle-texture, installed from the build tree with npm as
// a web developer would, against the native exporter's raw output.
//
// BRINDLE_TEXTURE_PACKAGE: the built package's folder; BRINDLE_EXPORTER:
// the native exporter.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { TEXTURE_BYTES, bgrxToRgba, exportTextures, setting, temporaryDirectory } from './support.mjs';

const COMPARED = 2000;

// npm install <package folder> into a project of the test's own, then the
// module as that project imports it.
async function installedModule(t) {
  const project = temporaryDirectory(t, 'brindle-texture-user-');
  fs.writeFileSync(path.join(project, 'package.json'),
    JSON.stringify({ name: 'user', private: true, type: 'module' }));
  const npm = spawnSync('npm', ['install', '--offline', '--no-audit', '--no-fund',
    '--loglevel=error', path.resolve(setting('BRINDLE_TEXTURE_PACKAGE'))],
  { cwd: project, encoding: 'utf8', timeout: 120000 });
  assert.equal(npm.status, 0, `npm install failed: ${npm.stderr}`);
  const entry = path.join(project, 'entry.mjs');
  fs.writeFileSync(entry, "export * from 'brindle-texture';\n");
  return { module: await import(pathToFileURL(entry)), project };
}

test('textures 0 to 1,999 are the exporter\'s, byte for byte', async (t) => {
  const { module } = await installedModule(t);
  const dir = temporaryDirectory(t, 'brindle-texture-test-');
  const raw = exportTextures(setting('BRINDLE_EXPORTER'), dir, 0, COMPARED);
  const made = module.textures(0, COMPARED);
  assert.equal(made.length, COMPARED);
  for (let i = 0; i < COMPARED; ++i) {
    const expected = bgrxToRgba(raw.subarray(i * TEXTURE_BYTES, (i + 1) * TEXTURE_BYTES));
    assert.ok(made[i] instanceof Uint8ClampedArray && made[i].length === TEXTURE_BYTES);
    assert.ok(Buffer.from(made[i].buffer, made[i].byteOffset, made[i].length).equals(expected),
      `texture ${i} differs (synthesis path ${module.synthesisPath()})`);
  }
  // One texture alone, reached by skipping ahead, is the same as in a run.
  assert.deepEqual(module.texture(1234), made[1234]);
  // The textures of one call share one buffer, in order.
  assert.equal(made[1].buffer, made[0].buffer);
  assert.equal(made[1].byteOffset, TEXTURE_BYTES);
  t.diagnostic(`synthesis path ${module.synthesisPath()}`);
});

test('far indices are reached by skipping ahead, to the last one', async (t) => {
  const { module } = await installedModule(t);
  const dir = temporaryDirectory(t, 'brindle-texture-test-');
  const exporter = setting('BRINDLE_EXPORTER');
  const cases = [
    [Number.MAX_SAFE_INTEGER, String(Number.MAX_SAFE_INTEGER)],
    [10n ** 18n, String(10n ** 18n)],
    [2n ** 64n - 2n, String(2n ** 64n - 2n)],
  ];
  for (const [index, decimal] of cases) {
    const raw = exportTextures(exporter, dir, decimal, 2);
    const made = module.textures(index, 2);
    for (let i = 0; i < 2; ++i) {
      const expected = bgrxToRgba(raw.subarray(i * TEXTURE_BYTES, (i + 1) * TEXTURE_BYTES));
      assert.ok(Buffer.from(made[i].buffer, made[i].byteOffset, made[i].length).equals(expected),
        `texture ${decimal} + ${i} differs`);
    }
  }
  assert.deepEqual(module.texture(module.LAST_INDEX), module.textures(2n ** 64n - 2n, 2)[1]);
});

test('bad arguments throw and say why', async (t) => {
  const { module } = await installedModule(t);
  const cases = [
    [() => module.texture(-1), RangeError],
    [() => module.texture(1.5), RangeError],
    [() => module.texture(2 ** 53), RangeError],
    [() => module.texture(NaN), RangeError],
    [() => module.texture('3'), TypeError],
    [() => module.texture(undefined), TypeError],
    [() => module.texture(-1n), RangeError],
    [() => module.texture(2n ** 64n), RangeError],
    [() => module.textures(0, -1), RangeError],
    [() => module.textures(0, 2.5), RangeError],
    [() => module.textures(0, module.MAX_TEXTURES_PER_CALL + 1), RangeError],
    [() => module.textures(0, 1n), RangeError],
    [() => module.textures(module.LAST_INDEX, 2), RangeError],
  ];
  for (const [call, type] of cases) {
    assert.throws(call, (error) => error instanceof type && error.message.length > 0, String(call));
  }
  assert.deepEqual(module.textures(5, 0), []);
  assert.equal(module.textures(module.LAST_INDEX, 1).length, 1);
});

test('the TypeScript declarations name what the module exports', async (t) => {
  const { module, project } = await installedModule(t);
  const declarations = fs.readFileSync(
    path.join(project, 'node_modules', 'brindle-texture', 'index.d.ts'), 'utf8');
  const declared = [...declarations.matchAll(/^export declare (?:const|function) (\w+)/gm)]
    .map((m) => m[1]).sort();
  assert.deepEqual(declared, Object.keys(module).sort());
});
