// The AVX2 path. Under the squared and Euclidean metrics sixteen texels of a
// row go through one vector of 16-bit squared distances; under the
// city-block metric eight texels through one vector of 32-bit keys that also
// name the point and order ties.
//
// Finding the nearest points is integer work on keys. The accumulation does
// per lane exactly the single-precision operations of the scalar path, in
// the same order, so its results are the same bits. The conversion first
// estimates each byte in single precision, where the estimate provably
// decides the byte, and falls back to the exact double-precision steps for
// the eight texels whenever an estimate comes near a rounding boundary.
//
// The functions carry the AVX2 target themselves; the file is built for the
// baseline processor and its code runs only once the processor is checked.
#include "texture/synthesis_paths.h"

#ifdef BRINDLE_HAVE_AVX2_PATH

#include <immintrin.h>

#include <cfloat>
#include <cstdint>

#include "texture/conversion_avx2.h"

namespace brindle::texture_internal {
namespace {

using avx2::ConvertDeferred;
using avx2::Defer;
using avx2::EstimateEight;

// Unsigned lane operations for the two key widths: 32-bit keys carry the
// tie-break, 16-bit keys are bare squared distances.
struct Lanes32 {
    BRINDLE_AVX2 static __m256i Min(__m256i a, __m256i b) { return _mm256_min_epu32(a, b); }
    BRINDLE_AVX2 static __m256i Max(__m256i a, __m256i b) { return _mm256_max_epu32(a, b); }
    BRINDLE_AVX2 static __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
};

struct Lanes16 {
    BRINDLE_AVX2 static __m256i Min(__m256i a, __m256i b) { return _mm256_min_epu16(a, b); }
    BRINDLE_AVX2 static __m256i Max(__m256i a, __m256i b) { return _mm256_max_epu16(a, b); }
    BRINDLE_AVX2 static __m256i Add(__m256i a, __m256i b) { return _mm256_add_epi16(a, b); }
};

// Each lane's four smallest keys, ascending, with multiplicity.
template <class L>
struct NearestFour {
    __m256i k0, k1, k2, k3;
};

using LaneNearestFour = NearestFour<Lanes32>;
using NarrowNearestFour = NearestFour<Lanes16>;

// Inserts `key` into each lane's sorted four, dropping the largest: slot k
// becomes the smaller of itself and the larger of slot k - 1 and the key.
// Every slot reads only the old slots, so the four updates do not wait on
// each other and need no temporaries.
template <class L>
BRINDLE_AVX2 inline void Offer(NearestFour<L>& n, __m256i key) {
    n.k3 = L::Min(n.k3, L::Max(n.k2, key));
    n.k2 = L::Min(n.k2, L::Max(n.k1, key));
    n.k1 = L::Min(n.k1, L::Max(n.k0, key));
    n.k0 = L::Min(n.k0, key);
}

// The first four keys of a lane sorted by a network of five exchanges,
// cheaper than four insertions into empty slots.
template <class L>
BRINDLE_AVX2 inline NearestFour<L> SortFour(__m256i a, __m256i b, __m256i c, __m256i d) {
    __m256i low = L::Min(a, b);
    b = L::Max(a, b);
    a = low;
    low = L::Min(c, d);
    d = L::Max(c, d);
    c = low;
    low = L::Min(a, c);
    c = L::Max(a, c);
    a = low;
    low = L::Min(b, d);
    d = L::Max(b, d);
    b = low;
    low = L::Min(b, c);
    c = L::Max(b, c);
    b = low;
    return NearestFour<L>{a, b, c, d};
}

// The key of candidate i in a row of a block: its column part plus its row
// part, broadcast.
template <class L>
BRINDLE_AVX2 inline __m256i CandidateKey(const __m256i* column_part, const uint32_t* row_part,
                                         int i) {
    return L::Add(column_part[i], _mm256_set1_epi32(int(row_part[i])));
}

// Each lane's four smallest keys over `count` (at least four) candidates:
// the first four by the network, the others by insertion.
template <class L>
BRINDLE_AVX2 inline NearestFour<L> NearestFourOf(const __m256i* column_part,
                                                 const uint32_t* row_part, int count) {
    NearestFour<L> n = SortFour<L>(
        CandidateKey<L>(column_part, row_part, 0), CandidateKey<L>(column_part, row_part, 1),
        CandidateKey<L>(column_part, row_part, 2), CandidateKey<L>(column_part, row_part, 3));
    for (int i = 4; i < count; ++i) {
        Offer(n, CandidateKey<L>(column_part, row_part, i));
    }
    return n;
}

BRINDLE_AVX2 inline __m256i Square(__m256i v) {
    return _mm256_mullo_epi32(v, v);
}

// For each 8-bit mask, the positions of its set bits, lowest first.
struct SetBitTable {
    uint8_t positions[256][8];
};

constexpr SetBitTable MakeSetBitTable() {
    SetBitTable table{};
    for (int mask = 0; mask < 256; ++mask) {
        int n = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (mask >> bit & 1) {
                table.positions[mask][n++] = uint8_t(bit);
            }
        }
    }
    return table;
}

constexpr SetBitTable kSetBits = MakeSetBitTable();

// The squared distances along one axis from each point to a span
// [first, last] of that axis: to its nearest and to its farthest position.
BRINDLE_AVX2 inline void SpanDistances(__m256i position, __m256i first, __m256i last,
                                       __m256i& nearest, __m256i& farthest) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i before = _mm256_sub_epi32(first, position);
    const __m256i after = _mm256_sub_epi32(position, last);
    nearest = Square(_mm256_max_epi32(_mm256_max_epi32(before, after), zero));
    farthest = Square(_mm256_sub_epi32(zero, _mm256_min_epi32(before, after)));
}

// The column parts of the distances from each point to eight side-by-side
// blocks, one block per lane; they hold for every row of blocks, so they
// are made once per texture.
struct BlockColumnParts {
    __m256i nearest[kFeaturePointCount];
    __m256i farthest[kFeaturePointCount];
};

BRINDLE_AVX2 void MakeBlockColumnParts(const SynthesisScratch& s, int x0, int width,
                                       BlockColumnParts& out) {
    const __m256i left = _mm256_add_epi32(
        _mm256_set1_epi32(x0),
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(width)));
    const __m256i right = _mm256_add_epi32(left, _mm256_set1_epi32(width - 1));
    for (int p = 0; p < kFeaturePointCount; ++p) {
        SpanDistances(_mm256_set1_epi32(s.point_x[p]), left, right, out.nearest[p],
                      out.farthest[p]);
    }
}

// Each point's squared row distances to the rows y0 .. y0 + rows - 1, to
// the nearest and to the farthest; side-by-side blocks share their rows,
// so these are one number per point for all of them.
BRINDLE_AVX2 inline void RowSpanDistances(const SynthesisScratch& s, int y0, int rows,
                                          uint32_t* near_y, uint32_t* far_y) {
    const __m256i top = _mm256_set1_epi32(y0), bottom = _mm256_set1_epi32(y0 + rows - 1);
    for (int p = 0; p < kFeaturePointCount; p += 8) {
        __m256i nearest, farthest;
        SpanDistances(_mm256_load_si256(reinterpret_cast<const __m256i*>(s.point_y + p)), top,
                      bottom, nearest, farthest);
        _mm256_store_si256(reinterpret_cast<__m256i*>(near_y + p), nearest);
        _mm256_store_si256(reinterpret_cast<__m256i*>(far_y + p), farthest);
    }
}

// The index lists of `blocks` blocks from their candidate masks (bit p:
// point p is a candidate), eight bits at a time through the table.
BRINDLE_AVX2 inline void ListCandidates(const uint32_t* masks, int blocks, BlockCandidates* out) {
    for (int block = 0; block < blocks; ++block) {
        int count = 0;
        for (int byte = 0; byte < 4; ++byte) {
            const unsigned bits = masks[block] >> (8 * byte) & 0xFFu;
            const __m128i positions =
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kSetBits.positions[bits]));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(out[block].index + count),
                _mm256_add_epi32(_mm256_cvtepu8_epi32(positions), _mm256_set1_epi32(8 * byte)));
            count += __builtin_popcount(bits);
        }
        out[block].count = count;
    }
}

// The candidates of eight side-by-side blocks at once, one block per lane:
// the points whose nearest squared distance to the block is at most the
// fourth smallest of all points' farthest squared distances to it.
BRINDLE_AVX2 void FindCandidates(const SynthesisScratch& s, const BlockColumnParts& columns, int y0,
                                 int rows, BlockCandidates* out) {
    const __m256i zero = _mm256_setzero_si256();
    alignas(32) uint32_t near_y[kFeaturePointCount], far_y[kFeaturePointCount];
    RowSpanDistances(s, y0, rows, near_y, far_y);
    __m256i nearest[kFeaturePointCount];
    LaneNearestFour farthest{_mm256_set1_epi32(-1), _mm256_set1_epi32(-1), _mm256_set1_epi32(-1),
                             _mm256_set1_epi32(-1)};
    for (int p = 0; p < kFeaturePointCount; ++p) {
        nearest[p] = _mm256_add_epi32(columns.nearest[p], _mm256_set1_epi32(int(near_y[p])));
        Offer(farthest, _mm256_add_epi32(columns.farthest[p], _mm256_set1_epi32(int(far_y[p]))));
    }
    // Bit p of each lane: point p is a candidate of that lane's block.
    __m256i chosen = zero;
    for (int p = 0; p < kFeaturePointCount; ++p) {
        const __m256i beyond = _mm256_cmpgt_epi32(nearest[p], farthest.k3);
        chosen =
            _mm256_or_si256(chosen, _mm256_andnot_si256(beyond, _mm256_set1_epi32(int(1u << p))));
    }
    alignas(32) uint32_t masks[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(masks), chosen);
    ListCandidates(masks, 8, out);
}

// The same search for sixteen side-by-side blocks of `width` columns from
// x0, one block per 16-bit lane: squared distances have 15 bits, so they
// add, order and compare (signed) in 16-bit lanes.
BRINDLE_AVX2 void FindCandidates16(const SynthesisScratch& s, int x0, int width, int y0, int rows,
                                   BlockCandidates* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i left = _mm256_add_epi16(
        _mm256_set1_epi16(short(x0)),
        _mm256_mullo_epi16(_mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                           _mm256_set1_epi16(short(width))));
    const __m256i right = _mm256_add_epi16(left, _mm256_set1_epi16(short(width - 1)));
    alignas(32) uint32_t near_y[kFeaturePointCount], far_y[kFeaturePointCount];
    RowSpanDistances(s, y0, rows, near_y, far_y);
    __m256i nearest[kFeaturePointCount];
    __m256i k0 = _mm256_set1_epi16(-1), k1 = k0, k2 = k0, k3 = k0;
    for (int p = 0; p < kFeaturePointCount; ++p) {
        const __m256i x = _mm256_set1_epi16(short(s.point_x[p]));
        const __m256i before = _mm256_sub_epi16(left, x), after = _mm256_sub_epi16(x, right);
        const __m256i near_x = _mm256_max_epi16(_mm256_max_epi16(before, after), zero);
        const __m256i far_x = _mm256_sub_epi16(zero, _mm256_min_epi16(before, after));
        nearest[p] = _mm256_add_epi16(_mm256_mullo_epi16(near_x, near_x),
                                      _mm256_set1_epi16(short(near_y[p])));
        const __m256i key =
            _mm256_add_epi16(_mm256_mullo_epi16(far_x, far_x), _mm256_set1_epi16(short(far_y[p])));
        // The insertion of Offer, in 16-bit lanes.
        k3 = _mm256_min_epu16(k3, _mm256_max_epu16(k2, key));
        k2 = _mm256_min_epu16(k2, _mm256_max_epu16(k1, key));
        k1 = _mm256_min_epu16(k1, _mm256_max_epu16(k0, key));
        k0 = _mm256_min_epu16(k0, key);
    }
    // Bit p of each lane, for points 0..15 and 16..31 apart.
    __m256i low = zero, high = zero;
    for (int p = 0; p < kFeaturePointCount / 2; ++p) {
        const __m256i bit = _mm256_set1_epi16(short(1u << p));
        low = _mm256_or_si256(low, _mm256_andnot_si256(_mm256_cmpgt_epi16(nearest[p], k3), bit));
        high = _mm256_or_si256(high,
                               _mm256_andnot_si256(_mm256_cmpgt_epi16(nearest[p + 16], k3), bit));
    }
    // Interleaved, the halves make each block's 32-bit mask: the low unpack
    // holds blocks 0..3 and 8..11, the high one 4..7 and 12..15.
    const __m256i first = _mm256_unpacklo_epi16(low, high);
    const __m256i second = _mm256_unpackhi_epi16(low, high);
    alignas(32) uint32_t masks[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(masks),
                       _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_store_si256(reinterpret_cast<__m256i*>(masks + 8),
                       _mm256_permute2x128_si256(first, second, 0x31));
    ListCandidates(masks, 16, out);
}

// Blocks of eight rows: shorter blocks have fewer candidates, but not so
// many fewer that the extra searches pay.
constexpr int kWideBlockHeight = kBlockHeight;

// The keys of the city-block path: the squared distance in bits 16 to 30,
// below it the tie (in rows from 1 the point's row in bits 8 to 15 and its
// column in bits 0 to 7; in row 0 a tie of 15 bits of its own).
constexpr int kWideShift = 16;

// The city-block distance of one rank's point from the lanes' texels, in
// rows from 1: `texels` holds each lane's texel as row << 8 | column, so a
// byte-wise difference from the key gives dx and dy (within -127..127), and
// a byte-pair sum weighted 1, 1, 0, 0 adds their magnitudes and drops the
// key's distance bytes.
BRINDLE_AVX2 inline __m256 CityBlockDistance(__m256i key, __m256i texels) {
    const __m256i magnitudes = _mm256_abs_epi8(_mm256_sub_epi8(key, texels));
    return _mm256_cvtepi32_ps(_mm256_maddubs_epi16(magnitudes, _mm256_set1_epi32(0x0101)));
}

// The city-block distance of one rank's point from the lanes' texels in
// row 0, whose tie is decoded here.
BRINDLE_AVX2 inline __m256 FirstRowCityBlockDistance(__m256i key, __m256i columns) {
    const __m256i mask = _mm256_set1_epi32(127);
    // tie = 2 (x + 127 q) + (x >> 6) with q = 127 - y; 16514 / 2^21
    // divides the values below 2^14 by 127 exactly.
    const __m256i tie = _mm256_and_si256(key, _mm256_set1_epi32(0x7FFF));
    const __m256i twice = _mm256_srli_epi32(tie, 1);
    __m256i q = _mm256_srli_epi32(_mm256_mullo_epi32(twice, _mm256_set1_epi32(16514)), 21);
    __m256i x = _mm256_sub_epi32(twice, _mm256_mullo_epi32(q, mask));
    // Column 127 wraps to 0 with q one too large; its tie bit tells.
    const __m256i wrapped = _mm256_and_si256(
        _mm256_cmpeq_epi32(x, _mm256_setzero_si256()),
        _mm256_cmpeq_epi32(_mm256_and_si256(tie, _mm256_set1_epi32(1)), _mm256_set1_epi32(1)));
    x = _mm256_blendv_epi8(x, mask, wrapped);
    q = _mm256_add_epi32(q, wrapped);  // wrapped lanes are -1
    const __m256i y = _mm256_sub_epi32(mask, q);
    const __m256i dx = _mm256_abs_epi32(_mm256_sub_epi32(x, columns));
    return _mm256_cvtepi32_ps(_mm256_add_epi32(dx, y));  // y is the distance to row 0
}

struct LaneColours {
    __m256 x[4], y[4], z[4];
};

struct LaneAccumulator {
    __m256 x, y, z;
};

// A = 0, then A + s_k * colour_k for k = 0..3, each step rounded to single.
template <bool kFirstRow>
BRINDLE_AVX2 inline LaneAccumulator WeighCityBlock(const LaneNearestFour& n, const LaneColours& c,
                                                   __m256i columns, int row) {
    const __m256i texels = _mm256_or_si256(columns, _mm256_set1_epi32(row << 8));
    const __m256i keys[4] = {n.k0, n.k1, n.k2, n.k3};
    LaneAccumulator a{_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    for (int k = 0; k < 4; ++k) {
        const __m256 s = kFirstRow ? FirstRowCityBlockDistance(keys[k], columns)
                                   : CityBlockDistance(keys[k], texels);
        a.x = _mm256_add_ps(a.x, _mm256_mul_ps(s, c.x[k]));
        a.y = _mm256_add_ps(a.y, _mm256_mul_ps(s, c.y[k]));
        a.z = _mm256_add_ps(a.z, _mm256_mul_ps(s, c.z[k]));
    }
    return a;
}

struct LaneRange {
    __m256 low, high;
};

// Which ends of the running range a texture needs: the minimum only for the
// offset, the maximum only for the scaling; the unneeded end is not kept. A
// normalised texture without offset needs neither: its texels become Pixels
// at once, without a second pass.
enum RangeNeeds : int { kConvertAtOnce = 0, kNeedMin = 1, kNeedMax = 2 };

// Where accumulated texels go: the planes, or for kConvertAtOnce the Pixels.
struct Destination {
    SynthesisScratch& planes;
    Pixel* pixels;
};

template <int kNeeds>
BRINDLE_AVX2 inline void Store(Destination& out, int index, const LaneAccumulator& a,
                               LaneRange& range) {
    _mm256_store_ps(&out.planes.x[index], a.x);
    _mm256_store_ps(&out.planes.y[index], a.y);
    _mm256_store_ps(&out.planes.z[index], a.z);
    if constexpr (kNeeds == kConvertAtOnce) {
        // The planes keep the texels only for the groups deferred here.
        int undecided;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.pixels + index),
                            EstimateEight<true>(a.x, a.y, a.z, _mm256_setzero_ps(), undecided));
        Defer(out.planes, index / 8, undecided);
        return;
    }
    if constexpr ((kNeeds & kNeedMin) != 0) {
        range.low = _mm256_min_ps(range.low, _mm256_min_ps(a.x, _mm256_min_ps(a.y, a.z)));
    }
    if constexpr ((kNeeds & kNeedMax) != 0) {
        range.high = _mm256_max_ps(range.high, _mm256_max_ps(a.x, _mm256_max_ps(a.y, a.z)));
    }
}

// The block's row parts of each candidate's keys, row by row: for row y0 + r
// and candidate i, (y_i - y0 - r)^2, shifted into key position (wide) or
// doubled into both 16-bit halves (narrow).
template <bool kNarrow, int kRows>
BRINDLE_AVX2 void BlockRowParts(const SynthesisScratch& s, const BlockCandidates& candidates,
                                int y0, uint32_t (*row_parts)[kFeaturePointCount + 8]) {
    // Only the last vector has lanes past the candidates; they are zeroed
    // with one store rather than clearing the whole array.
    alignas(32) int32_t rows_of[kFeaturePointCount + 8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(rows_of + (candidates.count & ~7)),
                       _mm256_setzero_si256());
    for (int i = 0; i < candidates.count; ++i) {
        rows_of[i] = s.point_y[candidates.index[i]];
    }
    for (int v = 0; v < candidates.count; v += 8) {
        const __m256i y = _mm256_load_si256(reinterpret_cast<const __m256i*>(rows_of + v));
        for (int r = 0; r < kRows; ++r) {
            const __m256i squared = Square(_mm256_sub_epi32(y, _mm256_set1_epi32(y0 + r)));
            const __m256i part = kNarrow ? _mm256_or_si256(squared, _mm256_slli_epi32(squared, 16))
                                         : _mm256_slli_epi32(squared, kWideShift);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row_parts[r] + v), part);
        }
    }
}

// One block of the city-block path, over the block's candidates; their
// column parts (squared column distance and tie) are made once per block.
template <int kNeeds>
BRINDLE_AVX2 void AccumulateWideBlock(const SynthesisScratch& s, const BlockCandidates& candidates,
                                      const LaneColours& c, int x0, int y0, Destination& out,
                                      LaneRange& range, const Vec3& first_texel) {
    const __m256i columns =
        _mm256_add_epi32(_mm256_set1_epi32(x0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i column_keys[kFeaturePointCount];
    __m256i column_squares[kFeaturePointCount];
    for (int i = 0; i < candidates.count; ++i) {
        const int p = candidates.index[i];
        column_squares[i] = _mm256_slli_epi32(
            Square(_mm256_sub_epi32(_mm256_set1_epi32(s.point_x[p]), columns)), kWideShift);
        column_keys[i] = _mm256_or_si256(column_squares[i], _mm256_set1_epi32(int(s.ties[p])));
    }
    int row = y0;
    if (y0 == 0) {
        uint32_t first_row_parts[kFeaturePointCount];
        for (int i = 0; i < candidates.count; ++i) {
            const int p = candidates.index[i];
            first_row_parts[i] =
                uint32_t(s.point_y[p] * s.point_y[p]) << kWideShift | s.first_row_ties[p];
        }
        const LaneNearestFour n =
            NearestFourOf<Lanes32>(column_squares, first_row_parts, candidates.count);
        LaneAccumulator a = WeighCityBlock<true>(n, c, columns, 0);
        if (x0 == 0) {
            // Texel (0, 0) orders its ties by draw order instead.
            const __m256 first = _mm256_castps128_ps256(_mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f));
            const __m256 lane0 = _mm256_cmp_ps(first, _mm256_setzero_ps(), _CMP_NEQ_OQ);
            a.x = _mm256_blendv_ps(a.x, _mm256_set1_ps(first_texel.x), lane0);
            a.y = _mm256_blendv_ps(a.y, _mm256_set1_ps(first_texel.y), lane0);
            a.z = _mm256_blendv_ps(a.z, _mm256_set1_ps(first_texel.z), lane0);
        }
        Store<kNeeds>(out, x0, a, range);
        row = 1;
    }
    // The block's rows of each candidate's row keys, side by side, so that
    // the inner loop reaches them by its own index.
    alignas(32) uint32_t row_keys[kWideBlockHeight][kFeaturePointCount + 8];
    BlockRowParts<false, kWideBlockHeight>(s, candidates, y0, row_keys);
    // Two rows at a time, independent of each other; the block of row 0 has
    // an odd number of rows left, the last done alone.
    const int end_row = y0 + kWideBlockHeight;
    for (; row + 1 < end_row; row += 2) {
        const LaneNearestFour upper =
            NearestFourOf<Lanes32>(column_keys, row_keys[row - y0], candidates.count);
        const LaneNearestFour lower =
            NearestFourOf<Lanes32>(column_keys, row_keys[row + 1 - y0], candidates.count);
        Store<kNeeds>(out, row * kTextureSize + x0, WeighCityBlock<false>(upper, c, columns, row),
                      range);
        Store<kNeeds>(out, (row + 1) * kTextureSize + x0,
                      WeighCityBlock<false>(lower, c, columns, row + 1), range);
    }
    if (row < end_row) {
        const LaneNearestFour n =
            NearestFourOf<Lanes32>(column_keys, row_keys[row - y0], candidates.count);
        Store<kNeeds>(out, row * kTextureSize + x0, WeighCityBlock<false>(n, c, columns, row),
                      range);
    }
}

BRINDLE_AVX2 inline float HorizontalMin(__m256 v) {
    __m128 m = _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    m = _mm_min_ps(m, _mm_movehl_ps(m, m));
    m = _mm_min_ss(m, _mm_shuffle_ps(m, m, 1));
    return _mm_cvtss_f32(m);
}

BRINDLE_AVX2 inline float HorizontalMax(__m256 v) {
    __m128 m = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    m = _mm_max_ps(m, _mm_movehl_ps(m, m));
    m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
    return _mm_cvtss_f32(m);
}

template <int kNeeds>
BRINDLE_AVX2 ValueRange AccumulateCityBlock(const FeaturePoint* points, const Vec3* colours,
                                            SynthesisScratch& scratch, Pixel* pixels) {
    Destination out{scratch, pixels};
    LaneColours c;
    for (int k = 0; k < 4; ++k) {
        c.x[k] = _mm256_set1_ps(colours[k].x);
        c.y[k] = _mm256_set1_ps(colours[k].y);
        c.z[k] = _mm256_set1_ps(colours[k].z);
    }
    const Vec3 first_texel = AccumulateFirstTexel(Metric::kCityBlock, points, colours);
    LaneRange range{_mm256_set1_ps(FLT_MAX), _mm256_set1_ps(FLT_MIN)};
    // A row of blocks' candidates first, all sixteen in one search.
    constexpr int kBlocks = kTextureSize / kBlockWidth;
    static_assert(kBlocks == 16, "a row of blocks is found in one search");
    BlockCandidates candidates[kBlocks];
    for (int y0 = 0; y0 < kTextureSize; y0 += kWideBlockHeight) {
        FindCandidates16(scratch, 0, kBlockWidth, y0, kWideBlockHeight, candidates);
        for (int b = 0; b < kBlocks; ++b) {
            AccumulateWideBlock<kNeeds>(scratch, candidates[b], c, b * kBlockWidth, y0, out, range,
                                        first_texel);
        }
    }
    if constexpr (kNeeds == kConvertAtOnce) {
        ConvertDeferred<false, true>(ValueRange{0.0f, 1.0f}, scratch, pixels);
    }
    return ValueRange{HorizontalMin(range.low), HorizontalMax(range.high)};
}

// Under the squared and Euclidean metrics a texel needs only its four
// smallest squared distances, whichever points they belong to. A squared
// distance has 15 bits, so sixteen texels of a row fit in one vector.
constexpr int kNarrowBlockWidth = 16;
constexpr int kNarrowBlockHeight = kBlockHeight;
static_assert(kNarrowBlockHeight % 2 == 0, "rows go two at a time");

// The 16-bit lanes of the narrow path hold the block's columns in the order
// 0..3, 8..11 | 4..7, 12..15, so that widening the low or high 16-bit halves
// of each 128-bit lane, which stays within those lanes, gives columns 0..7
// or 8..15 in order.
constexpr short kNarrowColumnOrder[16] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15};

// Eight of the sixteen texels: columns 0..7 (kHigh false) or 8..15.
template <Metric kMetric, bool kHigh>
BRINDLE_AVX2 inline LaneAccumulator WeighNarrow(const NarrowNearestFour& n, const LaneColours& c) {
    const __m256i keys[4] = {n.k0, n.k1, n.k2, n.k3};
    LaneAccumulator a{_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    for (int k = 0; k < 4; ++k) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i wide =
            kHigh ? _mm256_unpackhi_epi16(keys[k], zero) : _mm256_unpacklo_epi16(keys[k], zero);
        __m256 s = _mm256_cvtepi32_ps(wide);
        if constexpr (kMetric == Metric::kEuclidean) {
            s = _mm256_sqrt_ps(s);
        }
        a.x = _mm256_add_ps(a.x, _mm256_mul_ps(s, c.x[k]));
        a.y = _mm256_add_ps(a.y, _mm256_mul_ps(s, c.y[k]));
        a.z = _mm256_add_ps(a.z, _mm256_mul_ps(s, c.z[k]));
    }
    return a;
}

template <Metric kMetric, int kNeeds>
BRINDLE_AVX2 void AccumulateNarrowBlock(const SynthesisScratch& s,
                                        const BlockCandidates& candidates, const LaneColours& c,
                                        int x0, int y0, Destination& out, LaneRange& range) {
    const __m256i columns =
        _mm256_add_epi16(_mm256_set1_epi16(short(x0)),
                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kNarrowColumnOrder)));
    __m256i column_squares[kFeaturePointCount];
    for (int i = 0; i < candidates.count; ++i) {
        const __m256i dx =
            _mm256_sub_epi16(_mm256_set1_epi16(short(s.point_x[candidates.index[i]])), columns);
        column_squares[i] = _mm256_mullo_epi16(dx, dx);
    }
    // The block's rows of each candidate's row keys, side by side, so that
    // the inner loop reaches them by its own index.
    alignas(32) uint32_t row_keys[kNarrowBlockHeight][kFeaturePointCount + 8];
    BlockRowParts<true, kNarrowBlockHeight>(s, candidates, y0, row_keys);
    // Two rows at a time, independent of each other.
    for (int row = y0; row < y0 + kNarrowBlockHeight; row += 2) {
        const NarrowNearestFour upper =
            NearestFourOf<Lanes16>(column_squares, row_keys[row - y0], candidates.count);
        const NarrowNearestFour lower =
            NearestFourOf<Lanes16>(column_squares, row_keys[row + 1 - y0], candidates.count);
        const int index = row * kTextureSize + x0;
        Store<kNeeds>(out, index, WeighNarrow<kMetric, false>(upper, c), range);
        Store<kNeeds>(out, index + 8, WeighNarrow<kMetric, true>(upper, c), range);
        Store<kNeeds>(out, index + kTextureSize, WeighNarrow<kMetric, false>(lower, c), range);
        Store<kNeeds>(out, index + kTextureSize + 8, WeighNarrow<kMetric, true>(lower, c), range);
    }
}

template <Metric kMetric, int kNeeds>
BRINDLE_AVX2 ValueRange AccumulateNarrow(const Vec3* colours, SynthesisScratch& scratch,
                                         Pixel* pixels) {
    Destination out{scratch, pixels};
    LaneColours c;
    for (int k = 0; k < 4; ++k) {
        c.x[k] = _mm256_set1_ps(colours[k].x);
        c.y[k] = _mm256_set1_ps(colours[k].y);
        c.z[k] = _mm256_set1_ps(colours[k].z);
    }
    LaneRange range{_mm256_set1_ps(FLT_MAX), _mm256_set1_ps(FLT_MIN)};
    constexpr int kBlocks = kTextureSize / kNarrowBlockWidth;
    static_assert(kBlocks % 8 == 0, "candidates are found eight blocks at a time");
    BlockCandidates candidates[kBlocks];
    BlockColumnParts column_parts[kBlocks / 8];
    for (int b = 0; b < kBlocks; b += 8) {
        MakeBlockColumnParts(scratch, b * kNarrowBlockWidth, kNarrowBlockWidth,
                             column_parts[b / 8]);
    }
    for (int y0 = 0; y0 < kTextureSize; y0 += kNarrowBlockHeight) {
        for (int b = 0; b < kBlocks; b += 8) {
            FindCandidates(scratch, column_parts[b / 8], y0, kNarrowBlockHeight, candidates + b);
        }
        for (int b = 0; b < kBlocks; ++b) {
            AccumulateNarrowBlock<kMetric, kNeeds>(scratch, candidates[b], c, b * kNarrowBlockWidth,
                                                   y0, out, range);
        }
    }
    if constexpr (kNeeds == kConvertAtOnce) {
        ConvertDeferred<false, true>(ValueRange{0.0f, 1.0f}, scratch, pixels);
    }
    return ValueRange{HorizontalMin(range.low), HorizontalMax(range.high)};
}

template <int kNeeds>
BRINDLE_AVX2 ValueRange AccumulateFor(Metric metric, const FeaturePoint* points,
                                      const Vec3* colours, SynthesisScratch& scratch,
                                      Pixel* pixels) {
    switch (metric) {
        case Metric::kEuclidean:
            return AccumulateNarrow<Metric::kEuclidean, kNeeds>(colours, scratch, pixels);
        case Metric::kSquared:
            return AccumulateNarrow<Metric::kSquared, kNeeds>(colours, scratch, pixels);
        case Metric::kCityBlock:
            break;
    }
    return AccumulateCityBlock<kNeeds>(points, colours, scratch, pixels);
}

}  // namespace

BRINDLE_AVX2 void SynthesizeTextureAvx2(const TextureSwitches& switches, const FeaturePoint* points,
                                        const Vec3* colours, SynthesisScratch& scratch,
                                        Pixel* out) {
    PreparePointTables(points, scratch);
    const int needs = (switches.offset ? kNeedMin : 0) | (switches.normalize ? 0 : kNeedMax);
    ValueRange range;
    switch (needs) {
        case kConvertAtOnce:
            AccumulateFor<kConvertAtOnce>(switches.metric, points, colours, scratch, out);
            return;
        case kNeedMin:
            range = AccumulateFor<kNeedMin>(switches.metric, points, colours, scratch, out);
            break;
        case kNeedMax:
            range = AccumulateFor<kNeedMax>(switches.metric, points, colours, scratch, out);
            break;
        default:
            range =
                AccumulateFor<kNeedMin | kNeedMax>(switches.metric, points, colours, scratch, out);
            break;
    }
    ConvertTextureAvx2(switches, ApplyOffset(switches, range), scratch, out);
}

}  // namespace brindle::texture_internal

#endif  // BRINDLE_HAVE_AVX2_PATH
