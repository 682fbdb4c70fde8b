// brindle-texture: the textures of Brindle's sequence as RGBA bytes.

/** The width and height of a texture, in pixels: 128. */
export declare const TEXTURE_SIZE: 128;
/** The bytes of one texture: 128 x 128 pixels of red, green, blue, 255. */
export declare const TEXTURE_BYTES: 65536;
/** The most textures one call of textures() makes. */
export declare const MAX_TEXTURES_PER_CALL: 4096;
/** The last index of the sequence, 2^64 - 1. */
export declare const LAST_INDEX: bigint;

/**
 * Texture `index` of the sequence (0 is the first after seeding with 0),
 * reached by skipping ahead: any index answers at once. Ready for
 * `new ImageData(bytes, 128, 128)`. A number must be a safe integer; past
 * 2^53 pass a BigInt. Throws RangeError or TypeError for anything else.
 */
export declare function texture(index: number | bigint): Uint8ClampedArray;

/**
 * Textures first .. first + count - 1 (count from 0 to MAX_TEXTURES_PER_CALL),
 * each a view of TEXTURE_BYTES into one ArrayBuffer where they follow each
 * other.
 */
export declare function textures(first: number | bigint, count: number): Uint8ClampedArray[];

/** The synthesis path this engine runs: "simd128" (WebAssembly SIMD) or "scalar". */
export declare function synthesisPath(): string;
