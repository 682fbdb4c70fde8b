// What the synthesis paths share: the blocks that texels are found in, each
// block's candidate points, the entry points of the vectorised paths and the
// table of all paths.
//
// Texels are visited in blocks of kBlockWidth columns by kBlockHeight rows
// (the vectorised paths use blocks twice as high, and under the squared and
// Euclidean metrics twice as wide).
// A point can be among a texel's four nearest only if its nearest distance to
// the block is within the fourth smallest of all points' farthest distances
// to the block; those points are the block's candidates. Ties are kept: a
// point exactly at that bound stays a candidate.
#pragma once

#include <span>

#include "texture/texture_internal.h"

namespace brindle::texture_internal {

inline constexpr int kBlockWidth = 8;
inline constexpr int kBlockHeight = 8;

// The running minimum and maximum of the accumulated components.
struct ValueRange {
    float min, max;
};

struct BlockCandidates {
    int count;
    int index[kFeaturePointCount + 8];  // room for a last vector store
};

// Fills the key tables of `scratch` for these points.
void PrepareKeyTables(const FeaturePoint* points, SynthesisScratch& scratch);

// Fills the per-point tables of `scratch`: columns, rows and both key ties.
void PreparePointTables(const FeaturePoint* points, SynthesisScratch& scratch);

// The candidates of the block whose top-left texel is (x0, y0) and which
// holds `rows` rows from there.
void FindBlockCandidates(const FeaturePoint* points, int x0, int y0, int rows,
                         BlockCandidates& out);

// Row 0 follows tie-breaks of its own (the previous texel is the bottom of
// the column to the left, or the draw order for the first texel); the
// scalar path does it over all points with wide keys, the vectorised paths with
// the row-0 ties of PreparePointTables.
ValueRange AccumulateFirstRow(const TextureSwitches& switches, const FeaturePoint* points,
                              const Vec3* colours, SynthesisScratch& scratch);

// The conversion of every texel into a Pixel, one texel at a time, with the
// offset added in single and the scale or normalisation in double; `range`
// already holds the minimum and maximum as the offset left them.
void ConvertTextureScalar(const TextureSwitches& switches, ValueRange range,
                          const SynthesisScratch& scratch, Pixel* out);

// With the offset switch on, a negative minimum becomes the offset that
// lifts every texel to 0 or more, and the maximum rises with it.
inline ValueRange ApplyOffset(const TextureSwitches& switches, ValueRange range) {
    if (switches.offset && range.min < 0.0f) {
        range.min = -range.min;
        range.max = range.max + range.min;
    }
    return range;
}

// The accumulated value of texel (0, 0), whose ties go by draw order.
Vec3 AccumulateFirstTexel(Metric metric, const FeaturePoint* points, const Vec3* colours);

// The whole synthesis on each path; every path gives the same bits.
void SynthesizeTextureScalar(const TextureSwitches& switches, const FeaturePoint* points,
                             const Vec3* colours, SynthesisScratch& scratch, Pixel* out);

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The x86 paths carry their instruction sets as function attributes, so the
// library is built for the baseline processor and checks it at run time.
#define BRINDLE_HAVE_SSE_PATH 1
#define BRINDLE_HAVE_AVX2_PATH 1
void SynthesizeTextureSse(const TextureSwitches& switches, const FeaturePoint* points,
                          const Vec3* colours, SynthesisScratch& scratch, Pixel* out);
void SynthesizeTextureAvx2(const TextureSwitches& switches, const FeaturePoint* points,
                           const Vec3* colours, SynthesisScratch& scratch, Pixel* out);
// Their conversions of accumulated planes into Pixels.
void ConvertTextureSse(const TextureSwitches& switches, ValueRange range, SynthesisScratch& scratch,
                       Pixel* out);
void ConvertTextureAvx2(const TextureSwitches& switches, ValueRange range,
                        SynthesisScratch& scratch, Pixel* out);
#endif

#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// NEON is part of AArch64's base instruction set, so the path is chosen when
// the library is built. Its vector layer reads lanes byte by byte, which
// assumes little-endian lanes.
#define BRINDLE_HAVE_NEON_PATH 1
void SynthesizeTextureNeon(const TextureSwitches& switches, const FeaturePoint* points,
                           const Vec3* colours, SynthesisScratch& scratch, Pixel* out);
void ConvertTextureNeon(const TextureSwitches& switches, ValueRange range,
                        SynthesisScratch& scratch, Pixel* out);
#endif

#if defined(__wasm__)
// WebAssembly SIMD is chosen when the library is built: a module that holds
// it loads only where the engine has it, so there is nothing to check at
// run time.
#define BRINDLE_HAVE_WASM_SIMD_PATH 1
void SynthesizeTextureWasmSimd(const TextureSwitches& switches, const FeaturePoint* points,
                               const Vec3* colours, SynthesisScratch& scratch, Pixel* out);
void ConvertTextureWasmSimd(const TextureSwitches& switches, ValueRange range,
                            SynthesisScratch& scratch, Pixel* out);
#endif

using Synthesizer = void (*)(const TextureSwitches&, const FeaturePoint*, const Vec3*,
                             SynthesisScratch&, Pixel*);
using Converter = void (*)(const TextureSwitches&, ValueRange, SynthesisScratch&, Pixel*);

// What a path is in this build: whether the processor runs it, its whole
// synthesis and, on the vectorised paths, its conversion alone. A path the
// build lacks never runs and has neither.
struct SynthesisPathCode {
    bool (*runs_here)();
    Synthesizer synthesize;
    Converter convert;
};

// One row per synthesis path, slowest first, each in every build: the path
// and its name, as BRINDLE_SYNTHESIS takes it and reports give it. The one
// list of the paths, which the choice, the tests and the benchmarks read
// (tests/texture/CMakeLists.txt reads the names from its source).
struct SynthesisPathEntry {
    SynthesisPath path;
    const char* name;
    SynthesisPathCode code;
};
std::span<const SynthesisPathEntry> SynthesisPathTable();

}  // namespace brindle::texture_internal
