// Internals of the texture synthesiser, shared by its source files and
// reachable by tests.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "texture/texture.h"

namespace brindle::texture_internal {

// The weight that a draw r in 0..32767 gives: 2 * r * k - 1 with k the single
// nearest to 1/32767, evaluated exactly and rounded once.
float ColourComponent(int draw);

// Scales `v` to unit length in double precision. A zero vector becomes NaN.
inline void Normalize(Vec3& v) {
    const double x = v.x, y = v.y, z = v.z;
    const double reciprocal = 1.0 / std::sqrt(x * x + y * y + z * z);
    v.x = static_cast<float>(x * reciprocal);
    v.y = static_cast<float>(y * reciprocal);
    v.z = static_cast<float>(z * reciprocal);
}

// A scaled component clamped to 0..1 and brought to 0..255, ties to even.
// NaN gives 0.
inline uint8_t ComponentByte(float component) {
    // Written so that NaN fails both tests and passes unchanged.
    if (component < 0.0f) {
        component = 0.0f;
    } else if (component > 1.0f) {
        component = 1.0f;
    }
    // Adding 1.5 * 2^23 leaves the rounded integer in the low mantissa bits.
    const float shifted = static_cast<float>(static_cast<double>(component) * 255.0 + 12582912.0);
    return static_cast<uint8_t>(std::bit_cast<uint32_t>(shifted) & 0xFFu);
}

// red << 16 | green << 8 | blue from x, y, z (each through ComponentByte).
inline Pixel PackPixel(const Vec3& v) {
    return static_cast<Pixel>(ComponentByte(v.x)) << 16 |
           static_cast<Pixel>(ComponentByte(v.y)) << 8 | ComponentByte(v.z);
}

// The working storage of one synthesis: the texels' accumulated values, one
// plane per component indexed like the pixel buffer, and the distance-key
// tables of the current texture's points.
struct SynthesisScratch {
    alignas(32) float x[kTexelCount];
    alignas(32) float y[kTexelCount];
    alignas(32) float z[kTexelCount];
    // For point p and column X: (x - X)^2 << kKeyShift | y << 7 | x.
    alignas(32) uint32_t column_keys[kFeaturePointCount][kTextureSize];
    // For point p and row Y: (y - Y)^2 << kKeyShift.
    alignas(32) uint32_t row_keys[kFeaturePointCount][kTextureSize];
    // The points' columns and rows, and the low bits of their keys in rows
    // 1 to 127 (y << 8 | x: one byte each) and in row 0, as the vectorised
    // paths read them.
    alignas(32) int32_t point_x[kFeaturePointCount];
    alignas(32) int32_t point_y[kFeaturePointCount];
    alignas(32) uint32_t ties[kFeaturePointCount];
    alignas(32) uint32_t first_row_ties[kFeaturePointCount];
    // For each group of eight texels (by first texel index / 8), nonzero
    // when the vectorised conversion left the group's bytes to the exact
    // steps. Written at a fixed place per group, so that no later load waits
    // on where a store goes.
    alignas(8) uint8_t undecided[kTexelCount / 8];
};

// Squared distances have 15 bits, held above the key's low 15 bits; those
// order points at equal distance (see synthesis.cpp).
inline constexpr int kKeyShift = 15;

// One texture's switches and metric; its points and colours lie in tables.
struct TextureSwitches {
    bool offset;
    bool normalize;
    Metric metric;
};

// Makes the 163 draws of one texture into the given tables of 32 entries.
TextureSwitches DrawParametersInto(FeaturePoint* points, Vec3* colours);

// Synthesises into `out` with `scratch` as the accumulator storage.
void SynthesizeWith(const TextureSwitches& switches, const FeaturePoint* points,
                    const Vec3* colours, SynthesisScratch& scratch, Pixel* out);

// The ways of synthesising a texture, slowest first; every one gives the
// same bits. kAuto takes the fastest that this build and processor run;
// BRINDLE_SYNTHESIS in the environment or tests force one. The path table
// (SynthesisPathTable in synthesis_paths.h) names them.
enum class SynthesisPath : int { kAuto, kScalar, kSse, kAvx2, kNeon, kWasmSimd };

bool SynthesisPathSupported(SynthesisPath path);
// Returns false (and changes nothing) for a path this processor lacks.
bool SetSynthesisPath(SynthesisPath path);
// The path that runs now (never kAuto).
SynthesisPath ActiveSynthesisPath();
// The path's name in the path table, as BRINDLE_SYNTHESIS takes it and
// reports give it; "auto" for kAuto.
const char* SynthesisPathName(SynthesisPath path);

// The path that a BRINDLE_SYNTHESIS value asks for, null or empty being
// "auto". A value that names no path, or a path this build or processor
// cannot run, gives the automatic choice and a one-line `warning` (empty
// otherwise) to print on stderr.
struct SynthesisPathChoice {
    SynthesisPath path;  // never kAuto
    char warning[192];
};
SynthesisPathChoice ChooseSynthesisPath(const char* setting);

}  // namespace brindle::texture_internal
