// brindle-texture: the textures of Brindle's sequence, made by the same
// synthesiser in WebAssembly, as the RGBA bytes that ImageData takes.
//
//   import { texture } from 'brindle-texture';
//   context.putImageData(new ImageData(texture(806), 128, 128), 0, 0);
//
// Texture 0 is the first after seeding the random source with 0; any index
// up to 2^64 - 1 is reached by skipping ahead, so texture(1e15) answers at
// once. The bytes are the same on every build and machine.
import createCore from './brindle-texture-core.mjs';

const core = await createCore();

export const TEXTURE_SIZE = 128;
export const TEXTURE_BYTES = TEXTURE_SIZE * TEXTURE_SIZE * 4;
// The most textures one call of textures() makes: 256 MiB.
export const MAX_TEXTURES_PER_CALL = 4096;
export const LAST_INDEX = 2n ** 64n - 1n;

// Textures are made this many at a time in the module's memory and copied
// out, so its memory stays small however many are asked for.
const CHUNK = 16;
const chunk = core._malloc(CHUNK * TEXTURE_BYTES);
if (chunk === 0) throw new Error('brindle-texture: no memory for its working buffer');

function indexOf(value, name) {
  if (typeof value === 'bigint') {
    if (value < 0n || value > LAST_INDEX) {
      throw new RangeError(`${name} must lie in 0 .. 2^64 - 1, not ${value}`);
    }
    return value;
  }
  if (typeof value === 'number') {
    if (!Number.isSafeInteger(value) || value < 0) {
      throw new RangeError(`${name} must be a whole number from 0 (a BigInt past 2^53), not ${value}`);
    }
    return BigInt(value);
  }
  throw new TypeError(`${name} must be a number or a BigInt, not ${typeof value}`);
}

function countOf(value) {
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 0 ||
      value > MAX_TEXTURES_PER_CALL) {
    throw new RangeError(`count must be a whole number from 0 to ${MAX_TEXTURES_PER_CALL}, not ${value}`);
  }
  return value;
}

// Textures first .. first + count - 1, each a Uint8ClampedArray of
// TEXTURE_BYTES (rows top to bottom, each pixel red, green, blue, 255), all
// views of one ArrayBuffer in which they follow each other.
export function textures(first, count) {
  const start = indexOf(first, 'first');
  const n = countOf(count);
  if (n > 0 && start + BigInt(n - 1) > LAST_INDEX) {
    throw new RangeError(`textures past index 2^64 - 1 do not exist (first ${start}, count ${n})`);
  }
  const bytes = new Uint8ClampedArray(n * TEXTURE_BYTES);
  for (let done = 0; done < n; done += CHUNK) {
    const now = Math.min(CHUNK, n - done);
    const index = start + BigInt(done);
    core._brindle_textures_rgba(Number(index & 0xFFFFFFFFn), Number(index >> 32n), now, chunk);
    // The module's memory may have grown since the last call: a fresh view.
    bytes.set(core.HEAPU8.subarray(chunk, chunk + now * TEXTURE_BYTES), done * TEXTURE_BYTES);
  }
  const result = [];
  for (let i = 0; i < n; ++i) {
    result.push(bytes.subarray(i * TEXTURE_BYTES, (i + 1) * TEXTURE_BYTES));
  }
  return result;
}

// Texture `index`, as textures(index, 1)[0].
export function texture(index) {
  return textures(index, 1)[0];
}

// The synthesis path this engine runs ("simd128" or "scalar").
export function synthesisPath() {
  return core.UTF8ToString(core._brindle_synthesis_path());
}
