// The NEON path. Texels go in blocks of eight columns by eight rows over each
// block's candidates. Under the squared and Euclidean metrics the eight
// texels of a block's row share one vector of 16-bit squared distances;
// under the city-block metric four texels share one vector of 32-bit keys
// that also name the point and order ties (row 0 with ties of its own).
//
// Finding the nearest points is integer work on keys. The accumulation does
// per lane exactly the single-precision operations of the scalar path, in
// the same order, each product and each sum its own instruction and its own
// rounding: the build forbids contracting them into fused multiply-adds,
// which AArch64 compilers otherwise do. The conversion estimates each byte
// in single precision, where the estimate provably decides it, and takes the
// scalar path's double-precision steps, two lanes at a time, for the four
// texels whenever an estimate comes near a rounding boundary.
#include "texture/synthesis_neon.h"

#ifdef BRINDLE_HAVE_NEON_PATH

#include <arm_neon.h>

#include <cfloat>
#include <cstdint>

namespace brindle::texture_internal {
namespace {

// Unsigned lane operations for the two key widths: 32-bit keys carry the
// tie-break, 16-bit keys are bare squared distances.
inline uint16x8_t Min(uint16x8_t a, uint16x8_t b) {
    return vminq_u16(a, b);
}
inline uint16x8_t Max(uint16x8_t a, uint16x8_t b) {
    return vmaxq_u16(a, b);
}
inline uint16x8_t AddBroadcast(uint16x8_t a, uint16_t b) {
    return vaddq_u16(a, vdupq_n_u16(b));
}
inline uint32x4_t Min(uint32x4_t a, uint32x4_t b) {
    return vminq_u32(a, b);
}
inline uint32x4_t Max(uint32x4_t a, uint32x4_t b) {
    return vmaxq_u32(a, b);
}
inline uint32x4_t AddBroadcast(uint32x4_t a, uint32_t b) {
    return vaddq_u32(a, vdupq_n_u32(b));
}

// Each lane's four smallest keys, ascending, with multiplicity.
template <class V>
struct NearestFour {
    V k0, k1, k2, k3;
};

// Inserts `key` into each lane's sorted four, dropping the largest: slot k
// becomes the smaller of itself and the larger of slot k - 1 and the key.
// Every slot reads only the old slots, so the four updates are independent.
template <class V>
inline void Offer(NearestFour<V>& n, V key) {
    n.k3 = Min(n.k3, Max(n.k2, key));
    n.k2 = Min(n.k2, Max(n.k1, key));
    n.k1 = Min(n.k1, Max(n.k0, key));
    n.k0 = Min(n.k0, key);
}

// Four keys sorted by a network of five exchanges.
template <class V>
inline NearestFour<V> SortFour(V a, V b, V c, V d) {
    V low = Min(a, b);
    b = Max(a, b);
    a = low;
    low = Min(c, d);
    d = Max(c, d);
    c = low;
    low = Min(a, c);
    c = Max(a, c);
    a = low;
    low = Min(b, d);
    d = Max(b, d);
    b = low;
    low = Min(b, c);
    c = Max(b, c);
    b = low;
    return NearestFour<V>{a, b, c, d};
}

// Each lane's four smallest keys over `count` (at least four) candidates,
// candidate i's key being its column part plus its row part.
template <class V, class Part>
inline NearestFour<V> NearestFourOf(const V* column_part, const Part* row_part, int count) {
    NearestFour<V> n = SortFour(
        AddBroadcast(column_part[0], row_part[0]), AddBroadcast(column_part[1], row_part[1]),
        AddBroadcast(column_part[2], row_part[2]), AddBroadcast(column_part[3], row_part[3]));
    for (int i = 4; i < count; ++i) {
        Offer(n, AddBroadcast(column_part[i], row_part[i]));
    }
    return n;
}

struct LaneColours {
    float32x4_t x[4], y[4], z[4];
};

LaneColours BroadcastColours(const Vec3* colours) {
    LaneColours c;
    for (int k = 0; k < 4; ++k) {
        c.x[k] = vdupq_n_f32(colours[k].x);
        c.y[k] = vdupq_n_f32(colours[k].y);
        c.z[k] = vdupq_n_f32(colours[k].z);
    }
    return c;
}

struct LaneAccumulator {
    float32x4_t x, y, z;
};

// A + s * colour k, the product and the sum each rounded to single.
inline void AddRank(LaneAccumulator& a, float32x4_t s, const LaneColours& c, int k) {
    a.x = vaddq_f32(a.x, vmulq_f32(s, c.x[k]));
    a.y = vaddq_f32(a.y, vmulq_f32(s, c.y[k]));
    a.z = vaddq_f32(a.z, vmulq_f32(s, c.z[k]));
}

struct LaneRange {
    float32x4_t low, high;
};

inline void Store(SynthesisScratch& s, int index, const LaneAccumulator& a, LaneRange& range) {
    vst1q_f32(&s.x[index], a.x);
    vst1q_f32(&s.y[index], a.y);
    vst1q_f32(&s.z[index], a.z);
    range.low = vminq_f32(range.low, vminq_f32(a.x, vminq_f32(a.y, a.z)));
    range.high = vmaxq_f32(range.high, vmaxq_f32(a.x, vmaxq_f32(a.y, a.z)));
}

// The texels' columns x0 .. x0 + 3 (or x0 + 4 .. x0 + 7).
inline uint32x4_t FourColumns(int x0) {
    const uint32_t first[4] = {0, 1, 2, 3};
    return vaddq_u32(vld1q_u32(first), vdupq_n_u32(uint32_t(x0)));
}

// ---------------------------------------------------------------------------
// The candidates of a whole row of blocks at once, one block per 16-bit
// lane: the points whose nearest squared distance to the block is at most
// the fourth smallest of all points' farthest squared distances to it, the
// same lists as FindBlockCandidates gives. Squared distances have 15 bits,
// so they add, order and compare in 16-bit lanes.

constexpr int kBlocksPerRow = kTextureSize / kBlockWidth;
static_assert(kBlocksPerRow == 16, "a row of blocks is two vectors of eight");

// The squared column distances from each point to each block, to the
// block's nearest and farthest column: blocks 0..7 in [0], 8..15 in [1].
// They hold for every row of blocks, so they are made once per texture.
struct BlockColumnSpans {
    uint16x8_t nearest[2][kFeaturePointCount];
    uint16x8_t farthest[2][kFeaturePointCount];
};

void MakeBlockColumnSpans(const FeaturePoint* points, BlockColumnSpans& out) {
    const int16_t first[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int16x8_t block = vld1q_s16(first);
    for (int half = 0; half < 2; ++half) {
        const int16x8_t left =
            vmulq_n_s16(vaddq_s16(block, vdupq_n_s16(int16_t(8 * half))), kBlockWidth);
        const int16x8_t right = vaddq_s16(left, vdupq_n_s16(kBlockWidth - 1));
        for (int p = 0; p < kFeaturePointCount; ++p) {
            const int16x8_t x = vdupq_n_s16(int16_t(points[p].x));
            const int16x8_t before = vsubq_s16(left, x), after = vsubq_s16(x, right);
            const int16x8_t near = vmaxq_s16(vmaxq_s16(before, after), vdupq_n_s16(0));
            const int16x8_t far = vnegq_s16(vminq_s16(before, after));
            out.nearest[half][p] = vreinterpretq_u16_s16(vmulq_s16(near, near));
            out.farthest[half][p] = vreinterpretq_u16_s16(vmulq_s16(far, far));
        }
    }
}

// The index list of a candidate mask (bit p: point p), lowest first.
void ListCandidates(uint32_t mask, BlockCandidates& out) {
    out.count = 0;
    for (; mask != 0; mask &= mask - 1) {
        out.index[out.count++] = __builtin_ctz(mask);
    }
}

// The candidates of the sixteen blocks that hold rows y0 .. y0 + rows - 1.
void FindRowCandidates(const FeaturePoint* points, const BlockColumnSpans& columns, int y0,
                       int rows, BlockCandidates* out) {
    const int y1 = y0 + rows - 1;
    uint16_t near_y[kFeaturePointCount], far_y[kFeaturePointCount];
    for (int p = 0; p < kFeaturePointCount; ++p) {
        const int y = points[p].y;
        const int near = y < y0 ? y0 - y : (y > y1 ? y - y1 : 0);
        const int far = y - y0 > y1 - y ? y - y0 : y1 - y;
        near_y[p] = uint16_t(near * near);
        far_y[p] = uint16_t(far * far);
    }
    for (int half = 0; half < 2; ++half) {
        uint16x8_t nearest[kFeaturePointCount];
        const uint16x8_t none = vdupq_n_u16(0xFFFF);
        NearestFour<uint16x8_t> bound{none, none, none, none};
        for (int p = 0; p < kFeaturePointCount; ++p) {
            nearest[p] = AddBroadcast(columns.nearest[half][p], near_y[p]);
            Offer(bound, AddBroadcast(columns.farthest[half][p], far_y[p]));
        }
        // Bit p of each lane, for points 0..15 and 16..31 apart.
        uint16x8_t low = vdupq_n_u16(0), high = vdupq_n_u16(0);
        for (int p = 0; p < kFeaturePointCount / 2; ++p) {
            const uint16x8_t bit = vdupq_n_u16(uint16_t(1u << p));
            low = vorrq_u16(low, vandq_u16(vcleq_u16(nearest[p], bound.k3), bit));
            high = vorrq_u16(high, vandq_u16(vcleq_u16(nearest[p + 16], bound.k3), bit));
        }
        uint16_t low_bits[8], high_bits[8];
        vst1q_u16(low_bits, low);
        vst1q_u16(high_bits, high);
        for (int b = 0; b < 8; ++b) {
            ListCandidates(uint32_t(high_bits[b]) << 16 | low_bits[b], out[8 * half + b]);
        }
    }
}

// ---------------------------------------------------------------------------
// The squared and Euclidean metrics: a texel needs only its four smallest
// squared distances, whichever points they belong to. A squared distance
// has 15 bits, so the eight texels of a block's row fit in one vector.

using NarrowNearestFour = NearestFour<uint16x8_t>;

// Columns 0..3 (kHigh false) or 4..7 of the block's row.
template <Metric kMetric, bool kHigh>
inline LaneAccumulator WeighNarrow(const NarrowNearestFour& n, const LaneColours& c) {
    const uint16x8_t keys[4] = {n.k0, n.k1, n.k2, n.k3};
    LaneAccumulator a{vdupq_n_f32(0.0f), vdupq_n_f32(0.0f), vdupq_n_f32(0.0f)};
    for (int k = 0; k < 4; ++k) {
        const uint32x4_t wide = kHigh ? vmovl_high_u16(keys[k]) : vmovl_u16(vget_low_u16(keys[k]));
        float32x4_t s = vcvtq_f32_u32(wide);
        if constexpr (kMetric == Metric::kEuclidean) {
            s = vsqrtq_f32(s);
        }
        AddRank(a, s, c, k);
    }
    return a;
}

template <Metric kMetric>
void AccumulateNarrowBlock(const FeaturePoint* points, const BlockCandidates& candidates,
                           const LaneColours& c, int x0, int y0, SynthesisScratch& s,
                           LaneRange& range) {
    const int16_t first[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int16x8_t columns = vaddq_s16(vld1q_s16(first), vdupq_n_s16(int16_t(x0)));
    uint16x8_t column_squares[kFeaturePointCount];
    uint16_t row_squares[kBlockHeight][kFeaturePointCount];
    for (int i = 0; i < candidates.count; ++i) {
        const FeaturePoint& p = points[candidates.index[i]];
        const int16x8_t dx = vsubq_s16(vdupq_n_s16(int16_t(p.x)), columns);
        column_squares[i] = vreinterpretq_u16_s16(vmulq_s16(dx, dx));
        for (int r = 0; r < kBlockHeight; ++r) {
            const int dy = p.y - (y0 + r);
            row_squares[r][i] = uint16_t(dy * dy);
        }
    }
    // Two rows at a time, independent of each other.
    static_assert(kBlockHeight % 2 == 0, "rows go two at a time");
    for (int r = 0; r < kBlockHeight; r += 2) {
        const NarrowNearestFour upper =
            NearestFourOf(column_squares, row_squares[r], candidates.count);
        const NarrowNearestFour lower =
            NearestFourOf(column_squares, row_squares[r + 1], candidates.count);
        const int index = (y0 + r) * kTextureSize + x0;
        Store(s, index, WeighNarrow<kMetric, false>(upper, c), range);
        Store(s, index + 4, WeighNarrow<kMetric, true>(upper, c), range);
        Store(s, index + kTextureSize, WeighNarrow<kMetric, false>(lower, c), range);
        Store(s, index + kTextureSize + 4, WeighNarrow<kMetric, true>(lower, c), range);
    }
}

template <Metric kMetric>
LaneRange AccumulateNarrow(const FeaturePoint* points, const Vec3* colours, SynthesisScratch& s) {
    const LaneColours c = BroadcastColours(colours);
    LaneRange range{vdupq_n_f32(FLT_MAX), vdupq_n_f32(FLT_MIN)};
    BlockColumnSpans columns;
    MakeBlockColumnSpans(points, columns);
    BlockCandidates candidates[kBlocksPerRow];
    for (int y0 = 0; y0 < kTextureSize; y0 += kBlockHeight) {
        FindRowCandidates(points, columns, y0, kBlockHeight, candidates);
        for (int b = 0; b < kBlocksPerRow; ++b) {
            AccumulateNarrowBlock<kMetric>(points, candidates[b], c, b * kBlockWidth, y0, s, range);
        }
    }
    return range;
}

// ---------------------------------------------------------------------------
// The city-block metric. A key holds the squared distance in bits 16 to 30
// and below it the tie. In rows 1 to 127 the tie is the point's row in bits
// 8 to 15 and its column in bits 0 to 7, so that equal squared distances
// order by row, then column, as the carried order leaves them. In row 0 it
// is the 15-bit row-0 tie of synthesis.cpp (x + 127 (127 - y), doubled, plus
// 1 for column 127), and texel (0, 0), whose ties go by draw order, comes
// from AccumulateFirstTexel.

constexpr int kWideShift = 16;

using WideNearestFour = NearestFour<uint32x4_t>;

// The city-block distance of a key's point from the lanes' texels, each
// held as row << 8 | column: the byte-wise absolute differences give |dx|
// and |dy| in bytes 0 and 1, which the pairwise sum adds; the sum of bytes
// 2 and 3 (the key's distance) is masked off.
inline float32x4_t CityBlockDistance(uint32x4_t key, uint32x4_t texels) {
    const uint8x16_t magnitudes = vabdq_u8(vreinterpretq_u8_u32(key), vreinterpretq_u8_u32(texels));
    const uint32x4_t sums = vreinterpretq_u32_u16(vpaddlq_u8(magnitudes));
    return vcvtq_f32_u32(vandq_u32(sums, vdupq_n_u32(0xFFFF)));
}

// The row-0 tie of a point.
uint32_t FirstRowTie(const FeaturePoint& p) {
    return uint32_t(2 * (p.x + 127 * (127 - p.y)) + (p.x >> 6));
}

// The city-block distance of a row-0 key's point from the lanes' texels in
// row 0, the point decoded from the tie: half the tie is x + 127 q with
// q = 127 - y, and 16514 / 2^21 divides its values (below 2^14) by 127
// exactly; column 127 comes out as column 0 with q one too large, which the
// tie's low bit tells.
inline float32x4_t FirstRowCityBlockDistance(uint32x4_t key, uint32x4_t columns) {
    const uint32x4_t tie = vandq_u32(key, vdupq_n_u32(0x7FFF));
    const uint32x4_t half = vshrq_n_u32(tie, 1);
    uint32x4_t q = vshrq_n_u32(vmulq_n_u32(half, 16514), 21);
    uint32x4_t x = vsubq_u32(half, vmulq_n_u32(q, 127));
    const uint32x4_t wrapped = vandq_u32(vceqzq_u32(x), vtstq_u32(tie, vdupq_n_u32(1)));
    x = vbslq_u32(wrapped, vdupq_n_u32(127), x);
    q = vaddq_u32(q, wrapped);  // wrapped lanes are all ones, that is -1
    const uint32x4_t y = vsubq_u32(vdupq_n_u32(127), q);
    return vcvtq_f32_u32(vaddq_u32(vabdq_u32(x, columns), y));  // y is the distance to row 0
}

// A = 0, then A + s_k * colour k for k = 0..3; `texels` are the lanes'
// texels as row << 8 | column, or in row 0 their columns.
template <bool kFirstRow>
inline LaneAccumulator WeighCityBlock(const WideNearestFour& n, const LaneColours& c,
                                      uint32x4_t texels) {
    const uint32x4_t keys[4] = {n.k0, n.k1, n.k2, n.k3};
    LaneAccumulator a{vdupq_n_f32(0.0f), vdupq_n_f32(0.0f), vdupq_n_f32(0.0f)};
    for (int k = 0; k < 4; ++k) {
        AddRank(a,
                kFirstRow ? FirstRowCityBlockDistance(keys[k], texels)
                          : CityBlockDistance(keys[k], texels),
                c, k);
    }
    return a;
}

// Row 0 of a block of the top row of blocks, from the candidates' squared
// column distances (the keys without their ties).
void AccumulateFirstRowOfBlock(const FeaturePoint* points, const BlockCandidates& candidates,
                               const uint32x4_t* left_keys, const uint32x4_t* right_keys,
                               const LaneColours& c, int x0, const Vec3& first_texel,
                               SynthesisScratch& s, LaneRange& range) {
    const uint32x4_t squares_only = vdupq_n_u32(~0u << kWideShift);
    uint32x4_t left_squares[kFeaturePointCount], right_squares[kFeaturePointCount];
    uint32_t parts[kFeaturePointCount];
    for (int i = 0; i < candidates.count; ++i) {
        const FeaturePoint& p = points[candidates.index[i]];
        left_squares[i] = vandq_u32(left_keys[i], squares_only);
        right_squares[i] = vandq_u32(right_keys[i], squares_only);
        parts[i] = uint32_t(p.y * p.y) << kWideShift | FirstRowTie(p);
    }
    const uint32x4_t left = FourColumns(x0), right = FourColumns(x0 + 4);
    LaneAccumulator a =
        WeighCityBlock<true>(NearestFourOf(left_squares, parts, candidates.count), c, left);
    if (x0 == 0) {
        a.x = vsetq_lane_f32(first_texel.x, a.x, 0);
        a.y = vsetq_lane_f32(first_texel.y, a.y, 0);
        a.z = vsetq_lane_f32(first_texel.z, a.z, 0);
    }
    Store(s, x0, a, range);
    Store(s, x0 + 4,
          WeighCityBlock<true>(NearestFourOf(right_squares, parts, candidates.count), c, right),
          range);
}

// One block, the two halves of each row side by side; the candidates hold
// for all of its rows, row 0 included in the top row of blocks.
void AccumulateWideBlock(const FeaturePoint* points, const BlockCandidates& candidates,
                         const LaneColours& c, int x0, int y0, const Vec3& first_texel,
                         SynthesisScratch& s, LaneRange& range) {
    const uint32x4_t left = FourColumns(x0), right = FourColumns(x0 + 4);
    uint32x4_t left_keys[kFeaturePointCount], right_keys[kFeaturePointCount];
    uint32_t row_parts[kBlockHeight][kFeaturePointCount];
    for (int i = 0; i < candidates.count; ++i) {
        const FeaturePoint& p = points[candidates.index[i]];
        const uint32x4_t x = vdupq_n_u32(uint32_t(p.x));
        const uint32x4_t tie = vdupq_n_u32(uint32_t(p.y << 8 | p.x));
        const uint32x4_t dx_left = vabdq_u32(x, left), dx_right = vabdq_u32(x, right);
        left_keys[i] = vorrq_u32(vshlq_n_u32(vmulq_u32(dx_left, dx_left), kWideShift), tie);
        right_keys[i] = vorrq_u32(vshlq_n_u32(vmulq_u32(dx_right, dx_right), kWideShift), tie);
        for (int r = 0; r < kBlockHeight; ++r) {
            const int dy = p.y - (y0 + r);
            row_parts[r][i] = uint32_t(dy * dy) << kWideShift;
        }
    }
    int row = y0;
    if (y0 == 0) {
        AccumulateFirstRowOfBlock(points, candidates, left_keys, right_keys, c, x0, first_texel, s,
                                  range);
        row = 1;
    }
    for (; row < y0 + kBlockHeight; ++row) {
        const uint32_t* parts = row_parts[row - y0];
        const WideNearestFour left_four = NearestFourOf(left_keys, parts, candidates.count);
        const WideNearestFour right_four = NearestFourOf(right_keys, parts, candidates.count);
        const uint32x4_t row_bits = vdupq_n_u32(uint32_t(row << 8));
        const int index = row * kTextureSize + x0;
        Store(s, index, WeighCityBlock<false>(left_four, c, vorrq_u32(left, row_bits)), range);
        Store(s, index + 4, WeighCityBlock<false>(right_four, c, vorrq_u32(right, row_bits)),
              range);
    }
}

LaneRange AccumulateCityBlock(const FeaturePoint* points, const Vec3* colours,
                              SynthesisScratch& s) {
    const LaneColours c = BroadcastColours(colours);
    const Vec3 first_texel = AccumulateFirstTexel(Metric::kCityBlock, points, colours);
    LaneRange range{vdupq_n_f32(FLT_MAX), vdupq_n_f32(FLT_MIN)};
    BlockColumnSpans columns;
    MakeBlockColumnSpans(points, columns);
    BlockCandidates candidates[kBlocksPerRow];
    for (int y0 = 0; y0 < kTextureSize; y0 += kBlockHeight) {
        FindRowCandidates(points, columns, y0, kBlockHeight, candidates);
        for (int b = 0; b < kBlocksPerRow; ++b) {
            AccumulateWideBlock(points, candidates[b], c, b * kBlockWidth, y0, first_texel, s,
                                range);
        }
    }
    return range;
}

ValueRange Reduce(const LaneRange& range) {
    return ValueRange{vminvq_f32(range.low), vmaxvq_f32(range.high)};
}

ValueRange Accumulate(const TextureSwitches& switches, const FeaturePoint* points,
                      const Vec3* colours, SynthesisScratch& s) {
    switch (switches.metric) {
        case Metric::kEuclidean:
            return Reduce(AccumulateNarrow<Metric::kEuclidean>(points, colours, s));
        case Metric::kSquared:
            return Reduce(AccumulateNarrow<Metric::kSquared>(points, colours, s));
        case Metric::kCityBlock:
            break;
    }
    return Reduce(AccumulateCityBlock(points, colours, s));
}

// ---------------------------------------------------------------------------
// The conversion. The exact steps are the scalar path's, double precision
// two lanes at a time, each result rounded to single as the scalar path
// rounds it.

struct Halves {
    float64x2_t low, high;
};

inline Halves Widen(float32x4_t v) {
    return Halves{vcvt_f64_f32(vget_low_f32(v)), vcvt_high_f64_f32(v)};
}

inline float32x4_t Narrow(float64x2_t low, float64x2_t high) {
    return vcvt_high_f32_f64(vcvt_f32_f64(low), high);
}

// Clamped components to bytes: component * 255 + 1.5 * 2^23 in double,
// rounded to single, whose low mantissa bits are the rounded byte.
inline uint32x4_t ComponentBytes(float32x4_t v) {
    // The number-preferring max and min give 0 for NaN, the byte that NaN
    // converts to anyway.
    v = vminnmq_f32(vmaxnmq_f32(v, vdupq_n_f32(0.0f)), vdupq_n_f32(1.0f));
    const float64x2_t times = vdupq_n_f64(255.0), shift = vdupq_n_f64(12582912.0);
    const Halves h = Widen(v);
    const float32x4_t shifted = Narrow(vaddq_f64(vmulq_f64(h.low, times), shift),
                                       vaddq_f64(vmulq_f64(h.high, times), shift));
    return vandq_u32(vreinterpretq_u32_f32(shifted), vdupq_n_u32(0xFF));
}

struct LaneTexels {
    float32x4_t x, y, z;
};

// Scaling: each component times the double scale, rounded once.
inline LaneTexels Scale(const LaneTexels& t, float64x2_t scale) {
    const Halves x = Widen(t.x), y = Widen(t.y), z = Widen(t.z);
    return LaneTexels{Narrow(vmulq_f64(x.low, scale), vmulq_f64(x.high, scale)),
                      Narrow(vmulq_f64(y.low, scale), vmulq_f64(y.high, scale)),
                      Narrow(vmulq_f64(z.low, scale), vmulq_f64(z.high, scale))};
}

// The reciprocal length of two texels' vectors, (x^2 + y^2) + z^2 in double.
inline float64x2_t ReciprocalLength(float64x2_t x, float64x2_t y, float64x2_t z) {
    const float64x2_t squared =
        vaddq_f64(vaddq_f64(vmulq_f64(x, x), vmulq_f64(y, y)), vmulq_f64(z, z));
    return vdivq_f64(vdupq_n_f64(1.0), vsqrtq_f64(squared));
}

// Normalising: each component times its texel's reciprocal length, rounded once.
inline LaneTexels Normalized(const LaneTexels& t) {
    const Halves x = Widen(t.x), y = Widen(t.y), z = Widen(t.z);
    const float64x2_t low = ReciprocalLength(x.low, y.low, z.low);
    const float64x2_t high = ReciprocalLength(x.high, y.high, z.high);
    return LaneTexels{Narrow(vmulq_f64(x.low, low), vmulq_f64(x.high, high)),
                      Narrow(vmulq_f64(y.low, low), vmulq_f64(y.high, high)),
                      Narrow(vmulq_f64(z.low, low), vmulq_f64(z.high, high))};
}

inline uint32x4_t Pack(uint32x4_t red, uint32x4_t green, uint32x4_t blue) {
    return vorrq_u32(vorrq_u32(vshlq_n_u32(red, 16), vshlq_n_u32(green, 8)), blue);
}

// Four texels (already offset) through the exact steps.
template <bool kNormalize>
inline uint32x4_t ExactPixels(const LaneTexels& t, float64x2_t scale) {
    const LaneTexels c = kNormalize ? Normalized(t) : Scale(t, scale);
    return Pack(ComponentBytes(c.x), ComponentBytes(c.y), ComponentBytes(c.z));
}

// The estimate: t ~ 255 * component in single precision, off by less than
// 2^-13 when scaling and 2^-12 when normalising. Where t lies at least the
// margin away from every k + 1/2, the exact steps give the integer nearest
// t, clamped to 0..255: they move 255 * component by less than 2^-29 before
// their final rounding, far less than the margin leaves over.
//
// Scaling. Exact: c = single(v * r) with r = 1 / max in double. Estimate:
// t = single(v * single(255 r)), three roundings to single away from 255 c,
// 3 * 2^-24 * 256 < 2^-13.
//
// Normalising. Exact: c = single(v * (1 / sqrt(x^2 + y^2 + z^2))) in double.
// Estimate: the squared length L in single (three roundings), its
// reciprocal square root from RefinedReciprocalSqrt (error below
// 1.5 * 2^-12), a second Newton step scaled by 255 (error below 2^-21 with
// its own roundings), then the product: in all below 2^-20 relative, under
// 2^-12 at 255. L below 2^-60 (where squares in single may underflow, and
// the zero vector) or above 2^100 (near overflow in single) takes the exact
// steps.
constexpr float kScalingMargin = 1.0f / 4096.0f;
constexpr float kNormalizingMargin = 1.0f / 2048.0f;

// Lanes whose estimate lies nearer to an integer than `decided_below`; not
// an infinite one, whose distance is NaN.
inline uint32x4_t Decided(float32x4_t t, float32x4_t decided_below) {
    return vcltq_f32(vabdq_f32(t, vrndnq_f32(t)), decided_below);
}

// The byte nearest a decided estimate, ties to even, clamped to 0..255.
inline uint32x4_t EstimatedBytes(float32x4_t t) {
    return vcvtnq_u32_f32(vminq_f32(t, vdupq_n_f32(255.0f)));
}

// Four texels (already offset) to Pixels by the estimate; false when some
// byte must come from the exact steps instead.
template <bool kNormalize>
inline bool EstimatePixels(const LaneTexels& v, float32x4_t estimate_scale, uint32x4_t& pixels) {
    float32x4_t factor = estimate_scale;
    uint32x4_t decided = vdupq_n_u32(~0u);
    if constexpr (kNormalize) {
        const float32x4_t length2 =
            vaddq_f32(vaddq_f32(vmulq_f32(v.x, v.x), vmulq_f32(v.y, v.y)), vmulq_f32(v.z, v.z));
        decided = vandq_u32(vcgeq_f32(length2, vdupq_n_f32(0x1p-60f)),
                            vcleq_f32(length2, vdupq_n_f32(0x1p100f)));
        // 255 r (3/2 - L r^2 / 2), the Newton step scaled by 255.
        const float32x4_t r = RefinedReciprocalSqrt(length2);
        factor = vmulq_f32(
            r, vsubq_f32(vdupq_n_f32(382.5f),
                         vmulq_f32(vmulq_f32(vdupq_n_f32(127.5f), length2), vmulq_f32(r, r))));
    }
    const float32x4_t tx = vmulq_f32(v.x, factor);
    const float32x4_t ty = vmulq_f32(v.y, factor);
    const float32x4_t tz = vmulq_f32(v.z, factor);
    const float32x4_t below =
        vdupq_n_f32(0.5f - (kNormalize ? kNormalizingMargin : kScalingMargin));
    decided = vandq_u32(
        decided, vandq_u32(Decided(tx, below), vandq_u32(Decided(ty, below), Decided(tz, below))));
    pixels = Pack(EstimatedBytes(tx), EstimatedBytes(ty), EstimatedBytes(tz));
    return vminvq_u32(decided) != 0;
}

// `estimate` is false for scales whose estimate would leave the normal
// single range; those textures take the exact steps throughout.
template <bool kOffset, bool kNormalize>
void Convert(ValueRange range, const SynthesisScratch& s, Pixel* out, bool estimate) {
    const float32x4_t offset = vdupq_n_f32(range.min);
    const double reciprocal = 1.0 / static_cast<double>(range.max);
    const float64x2_t scale = vdupq_n_f64(reciprocal);
    const float32x4_t estimate_scale = vdupq_n_f32(static_cast<float>(255.0 * reciprocal));
    for (int i = 0; i < kTexelCount; i += 4) {
        LaneTexels t{vld1q_f32(&s.x[i]), vld1q_f32(&s.y[i]), vld1q_f32(&s.z[i])};
        if constexpr (kOffset) {
            t = LaneTexels{vaddq_f32(t.x, offset), vaddq_f32(t.y, offset), vaddq_f32(t.z, offset)};
        }
        uint32x4_t pixels;
        if (!estimate || !EstimatePixels<kNormalize>(t, estimate_scale, pixels)) {
            pixels = ExactPixels<kNormalize>(t, scale);
        }
        vst1q_u32(out + i, pixels);
    }
}

}  // namespace

void ConvertTextureNeon(const TextureSwitches& switches, ValueRange range,
                        const SynthesisScratch& scratch, Pixel* out) {
    // 255 / max must be a normal single for the scaling estimate; it is not
    // when no component rose above the starting maximum.
    const float estimate_scale = static_cast<float>(255.0 / static_cast<double>(range.max));
    const bool estimate =
        switches.normalize || (estimate_scale >= FLT_MIN && estimate_scale <= FLT_MAX);
    if (switches.offset) {
        switches.normalize ? Convert<true, true>(range, scratch, out, estimate)
                           : Convert<true, false>(range, scratch, out, estimate);
    } else {
        switches.normalize ? Convert<false, true>(range, scratch, out, estimate)
                           : Convert<false, false>(range, scratch, out, estimate);
    }
}

void SynthesizeTextureNeon(const TextureSwitches& switches, const FeaturePoint* points,
                           const Vec3* colours, SynthesisScratch& scratch, Pixel* out) {
    const ValueRange range = Accumulate(switches, points, colours, scratch);
    ConvertTextureNeon(switches, ApplyOffset(switches, range), scratch, out);
}

}  // namespace brindle::texture_internal

#endif  // BRINDLE_HAVE_NEON_PATH
