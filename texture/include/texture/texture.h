// The cellular texture synthesiser.
//
// Each texture comes from 163 draws of the random source: two switches, a
// distance metric, 32 feature points and 32 colour weights. Every texel is
// weighted by the distances to its four nearest feature points; the texture is
// then brought into the byte range. The output is defined to the bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brindle {

inline constexpr int kTextureSize = 128;
inline constexpr int kTexelCount = kTextureSize * kTextureSize;
inline constexpr size_t kTextureBytes = kTexelCount * 4;
inline constexpr int kFeaturePointCount = 32;
inline constexpr int kDrawsPerTexture = 163;

struct Vec3 {
    float x, y, z;
};

struct FeaturePoint {
    int32_t x, y;  // column and row, 0..127
};

// 0x00RRGGBB; in memory blue, green, red, 0.
using Pixel = uint32_t;

enum class Metric : int { kEuclidean = 0, kSquared = 1, kCityBlock = 2 };

struct TextureParameters {
    bool offset;
    bool normalize;
    Metric metric;
    FeaturePoint points[kFeaturePointCount];  // in draw order
    Vec3 colours[kFeaturePointCount];
};

// Makes the 163 draws of one texture from the calling thread's random source.
TextureParameters DrawTextureParameters();

// The parameters of texture `index` of the sequence seeded with 0, reached by
// skipping ahead; the calling thread's random state is left untouched.
TextureParameters TextureParametersAt(uint64_t index);

// Synthesises one texture into `out` (kTexelCount Pixels, rows top to bottom).
// Safe to call from several threads at once with different outputs; allocates
// nothing after a thread's first call.
void SynthesizeTexture(const TextureParameters& params, Pixel* out);

// The process-wide generator: draws the next texture's parameters from the
// calling thread's random source and synthesises it into the one pixel buffer,
// created on the first call and kept until exit. Returns that buffer, which
// holds the texture until the next call. Not reentrant.
const Pixel* SynthesizeNextTexture();

// The name of the synthesis path in use. It is the fastest that this build
// and processor run, unless the variable BRINDLE_SYNTHESIS (a path's name or
// auto, in any case) names another; the variable is read once, at the first synthesis or query. A
// value that names no path, or a path that cannot run here, leaves the
// fastest in use and says so in one line on stderr. All paths give the same
// bits.
const char* SynthesisPathInUse();

}  // namespace brindle
