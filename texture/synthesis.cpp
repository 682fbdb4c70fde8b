// The synthesis proper: each texel's four nearest points, the weighted sum of
// their distances, and the conversion of all texels into bytes.
//
// Texels do not depend on each other. Under the squared and Euclidean
// metrics a texel depends only on its four smallest squared distances. Under
// the city-block metric the order among points at equal squared distance
// matters; the stable reordering from texel to texel in column order leaves,
// at texel (X, Y) with Y >= 1, the point with the smaller row first, then the
// one with the smaller column. At (X, 0) it leaves first the point nearer to
// (X - 1, 127), then the smaller row; at (0, 0) the draw order. Keys that
// encode these orders make every texel a selection of its four smallest keys.
//
// In row 0, of two points at equal squared distance from (X, 0), the squared
// distance from (X - 1, 127) is smaller for the one with the smaller
// x - 127 y (the difference between the two distances is 2 (x - X) + 1 +
// 127^2 - 254 y). Points that also agree on that are the same point, or the
// pair (0, y - 1) and (127, y), which the row then orders; so the row-0 tie
// is x + 127 (127 - y), doubled, plus 1 for column 127 (x >> 6 tells 0 from
// 127), and fits in 15 bits.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "texture/synthesis_paths.h"

namespace brindle::texture_internal {
namespace {

// The four smallest keys offered, ascending, counted with multiplicity.
template <typename Key>
struct NearestFour {
    Key key[4];

    void Offer(Key k) {
        if (!(k < key[3])) {
            return;  // an equal key is the same value as the one kept
        }
        int j = 3;
        for (; j > 0 && key[j - 1] > k; --j) {
            key[j] = key[j - 1];
        }
        key[j] = k;
    }
};

template <typename Key>
NearestFour<Key> EmptyNearestFour() {
    constexpr Key kNone = ~Key{0};
    return NearestFour<Key>{{kNone, kNone, kNone, kNone}};
}

int SquaredDistance(const FeaturePoint& p, int column, int row) {
    const int dx = p.x - column, dy = p.y - row;
    return dx * dx + dy * dy;
}

// The distance that a rank weighs, from the point's offset to the texel.
template <Metric kMetric>
float RankDistance(int dx, int dy) {
    const int squared = dx * dx + dy * dy;
    if constexpr (kMetric == Metric::kEuclidean) {
        return std::sqrt(static_cast<float>(squared));
    } else if constexpr (kMetric == Metric::kSquared) {
        return static_cast<float>(squared);
    } else {
        return static_cast<float>(std::abs(dx) + std::abs(dy));
    }
}

float RankDistance(Metric metric, int dx, int dy) {
    switch (metric) {
        case Metric::kEuclidean:
            return RankDistance<Metric::kEuclidean>(dx, dy);
        case Metric::kSquared:
            return RankDistance<Metric::kSquared>(dx, dy);
        case Metric::kCityBlock:
            break;
    }
    return RankDistance<Metric::kCityBlock>(dx, dy);
}

void AddRank(Vec3& a, float s, const Vec3& colour) {
    a = Vec3{a.x + s * colour.x, a.y + s * colour.y, a.z + s * colour.z};
}

// Accumulated components are finite, so plain comparisons order them.
float Smaller(float a, float b) {
    return b < a ? b : a;
}

float Larger(float a, float b) {
    return b > a ? b : a;
}

void StoreTexel(SynthesisScratch& scratch, int column, int row, const Vec3& a, ValueRange& range) {
    const int index = row * kTextureSize + column;
    scratch.x[index] = a.x;
    scratch.y[index] = a.y;
    scratch.z[index] = a.z;
    range.min = Smaller(range.min, Smaller(a.x, Smaller(a.y, a.z)));
    range.max = Larger(range.max, Larger(a.x, Larger(a.y, a.z)));
}

ValueRange Merge(ValueRange a, ValueRange b) {
    return ValueRange{a.min < b.min ? a.min : b.min, a.max > b.max ? a.max : b.max};
}

// Row 0 keys: squared distance, then (except at the first texel) squared
// distance to the bottom texel of the column to the left, then row and column;
// the point's index in the low bits makes every key distinct.
uint64_t FirstRowKey(const FeaturePoint* points, int index, int column) {
    const FeaturePoint& p = points[index];
    const uint64_t squared = SquaredDistance(p, column, 0);
    if (column == 0) {
        return squared << 40 | uint64_t(index);
    }
    const uint64_t previous = SquaredDistance(p, column - 1, kTextureSize - 1);
    return squared << 40 | previous << 20 | uint64_t(p.y << 7 | p.x) << 5 | uint64_t(index);
}

// Each texel of a block row's four smallest keys, slot by slot, so that one
// candidate's keys go into all of the row's texels in one loop without a
// branch (which compilers turn into vector code). Keys are signed: all are
// below the sign bit.
template <typename Key>
struct RowNearestFour {
    Key k0[kBlockWidth], k1[kBlockWidth], k2[kBlockWidth], k3[kBlockWidth];

    RowNearestFour() {
        for (int t = 0; t < kBlockWidth; ++t) {
            k0[t] = k1[t] = k2[t] = k3[t] = std::numeric_limits<Key>::max();
        }
    }

    void Offer(const Key* keys) {
        for (int t = 0; t < kBlockWidth; ++t) {
            const Key key = keys[t];
            k3[t] = std::min(k3[t], std::max(k2[t], key));
            k2[t] = std::min(k2[t], std::max(k1[t], key));
            k1[t] = std::min(k1[t], std::max(k0[t], key));
            k0[t] = std::min(k0[t], key);
        }
    }
};

// The distance that a rank weighs from its key: a city-block key names the
// point; a bare squared distance is the distance itself, or its root.
template <Metric kMetric>
float KeyDistance(int32_t key, int column, int row) {
    return RankDistance<kMetric>((key & 127) - column, (key >> 7 & 127) - row);
}

template <Metric kMetric>
float KeyDistance(int16_t key, int, int) {
    const float squared = static_cast<float>(key);
    return kMetric == Metric::kEuclidean ? std::sqrt(squared) : squared;
}

template <Metric kMetric, typename Key>
void WeighRow(const RowNearestFour<Key>& n, const Vec3* colours, int x0, int row,
              SynthesisScratch& scratch, ValueRange& range) {
    for (int t = 0; t < kBlockWidth; ++t) {
        const Key keys[4] = {n.k0[t], n.k1[t], n.k2[t], n.k3[t]};
        Vec3 a{0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            AddRank(a, KeyDistance<kMetric>(keys[k], x0 + t, row), colours[k]);
        }
        StoreTexel(scratch, x0 + t, row, a, range);
    }
}

// One block row's keys of one candidate: under the city-block metric the
// key tables' keys, which also name the point and order ties; otherwise
// bare squared distances, which fit in 16 bits.
inline void CandidateKeys(const SynthesisScratch& s, int i, int x0, int row, int32_t* keys) {
    for (int t = 0; t < kBlockWidth; ++t) {
        keys[t] = int32_t(s.column_keys[i][x0 + t] + s.row_keys[i][row]);
    }
}

inline void CandidateKeys(const SynthesisScratch& s, int i, int x0, int row, int16_t* keys) {
    const int dy = s.point_y[i] - row;
    for (int t = 0; t < kBlockWidth; ++t) {
        const int dx = s.point_x[i] - (x0 + t);
        keys[t] = int16_t(dx * dx + dy * dy);
    }
}

// Rows 1 to 127, a block row at a time, over each block's candidates.
template <Metric kMetric>
ValueRange AccumulateRowsScalar(const Vec3* colours, SynthesisScratch& scratch,
                                const FeaturePoint* points) {
    using Key = std::conditional_t<kMetric == Metric::kCityBlock, int32_t, int16_t>;
    ValueRange range{FLT_MAX, FLT_MIN};
    BlockCandidates candidates;
    for (int y0 = 0; y0 < kTextureSize; y0 += kBlockHeight) {
        const int first_row = y0 == 0 ? 1 : y0;
        const int end_row = y0 + kBlockHeight;
        for (int x0 = 0; x0 < kTextureSize; x0 += kBlockWidth) {
            FindBlockCandidates(points, x0, first_row, end_row - first_row, candidates);
            for (int row = first_row; row < end_row; ++row) {
                RowNearestFour<Key> nearest;
                for (int c = 0; c < candidates.count; ++c) {
                    Key keys[kBlockWidth];
                    CandidateKeys(scratch, candidates.index[c], x0, row, keys);
                    nearest.Offer(keys);
                }
                WeighRow<kMetric>(nearest, colours, x0, row, scratch, range);
            }
        }
    }
    return range;
}

ValueRange AccumulateRowsScalar(Metric metric, const Vec3* colours, SynthesisScratch& scratch,
                                const FeaturePoint* points) {
    switch (metric) {
        case Metric::kEuclidean:
            return AccumulateRowsScalar<Metric::kEuclidean>(colours, scratch, points);
        case Metric::kSquared:
            return AccumulateRowsScalar<Metric::kSquared>(colours, scratch, points);
        case Metric::kCityBlock:
            break;
    }
    return AccumulateRowsScalar<Metric::kCityBlock>(colours, scratch, points);
}

// The conversion of every texel with the switches fixed, a stretch of
// texels at a time into a local buffer, which the output cannot alias, so
// that compilers may vectorise the loop.
template <bool kOffset, bool kNormalize>
void ConvertTexels(ValueRange range, const SynthesisScratch& scratch, Pixel* out) {
    const double scale = 1.0 / static_cast<double>(range.max);
    constexpr int kStretch = 64;
    for (int first = 0; first < kTexelCount; first += kStretch) {
        Pixel pixels[kStretch];
        for (int t = 0; t < kStretch; ++t) {
            const int i = first + t;
            Vec3 v{scratch.x[i], scratch.y[i], scratch.z[i]};
            if constexpr (kOffset) {
                v = Vec3{v.x + range.min, v.y + range.min, v.z + range.min};
            }
            if constexpr (kNormalize) {
                Normalize(v);
            } else {
                v = Vec3{static_cast<float>(v.x * scale), static_cast<float>(v.y * scale),
                         static_cast<float>(v.z * scale)};
            }
            pixels[t] = PackPixel(v);
        }
        std::memcpy(out + first, pixels, sizeof pixels);
    }
}

}  // namespace

void ConvertTextureScalar(const TextureSwitches& switches, ValueRange range,
                          const SynthesisScratch& scratch, Pixel* out) {
    if (switches.offset) {
        switches.normalize ? ConvertTexels<true, true>(range, scratch, out)
                           : ConvertTexels<true, false>(range, scratch, out);
    } else {
        switches.normalize ? ConvertTexels<false, true>(range, scratch, out)
                           : ConvertTexels<false, false>(range, scratch, out);
    }
}

void PrepareKeyTables(const FeaturePoint* points, SynthesisScratch& scratch) {
    for (int i = 0; i < kFeaturePointCount; ++i) {
        const FeaturePoint& p = points[i];
        const uint32_t position = uint32_t(p.y << 7 | p.x);
        for (int t = 0; t < kTextureSize; ++t) {
            const uint32_t dx = uint32_t((p.x - t) * (p.x - t));
            const uint32_t dy = uint32_t((p.y - t) * (p.y - t));
            scratch.column_keys[i][t] = dx << kKeyShift | position;
            scratch.row_keys[i][t] = dy << kKeyShift;
        }
    }
}

void PreparePointTables(const FeaturePoint* points, SynthesisScratch& scratch) {
    for (int i = 0; i < kFeaturePointCount; ++i) {
        const int x = points[i].x, y = points[i].y;
        scratch.point_x[i] = x;
        scratch.point_y[i] = y;
        scratch.ties[i] = uint32_t(y << 8 | x);
        scratch.first_row_ties[i] = uint32_t(2 * (x + 127 * (127 - y)) + (x >> 6));
    }
}

Vec3 AccumulateFirstTexel(Metric metric, const FeaturePoint* points, const Vec3* colours) {
    NearestFour<uint32_t> nearest = EmptyNearestFour<uint32_t>();
    for (int i = 0; i < kFeaturePointCount; ++i) {
        nearest.Offer(uint32_t(SquaredDistance(points[i], 0, 0)) << 5 | uint32_t(i));
    }
    Vec3 a{0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        const FeaturePoint& p = points[nearest.key[k] & 31u];
        AddRank(a, RankDistance(metric, p.x, p.y), colours[k]);
    }
    return a;
}

void FindBlockCandidates(const FeaturePoint* points, int x0, int y0, int rows,
                         BlockCandidates& out) {
    const int x1 = x0 + kBlockWidth - 1, y1 = y0 + rows - 1;
    // Squared distances have 15 bits; in 16-bit lanes the loop vectorises.
    int16_t nearest[kFeaturePointCount], farthest[kFeaturePointCount];
    for (int i = 0; i < kFeaturePointCount; ++i) {
        const int16_t x = int16_t(points[i].x), y = int16_t(points[i].y);
        const int16_t left = int16_t(x0 - x), right = int16_t(x - x1);
        const int16_t top = int16_t(y0 - y), bottom = int16_t(y - y1);
        const int16_t near_x = std::max<int16_t>(std::max(left, right), 0);
        const int16_t near_y = std::max<int16_t>(std::max(top, bottom), 0);
        const int16_t far_x = int16_t(-std::min(left, right));
        const int16_t far_y = int16_t(-std::min(top, bottom));
        nearest[i] = int16_t(near_x * near_x + near_y * near_y);
        farthest[i] = int16_t(far_x * far_x + far_y * far_y);
    }
    // The fourth smallest farthest distance, by branch-free insertion.
    int k0 = INT32_MAX, k1 = INT32_MAX, k2 = INT32_MAX, k3 = INT32_MAX;
    for (int i = 0; i < kFeaturePointCount; ++i) {
        const int key = farthest[i];
        k3 = std::min(k3, std::max(k2, key));
        k2 = std::min(k2, std::max(k1, key));
        k1 = std::min(k1, std::max(k0, key));
        k0 = std::min(k0, key);
    }
    int count = 0;
    for (int i = 0; i < kFeaturePointCount; ++i) {
        out.index[count] = i;
        count += nearest[i] <= k3;
    }
    out.count = count;
}

ValueRange AccumulateFirstRow(const TextureSwitches& switches, const FeaturePoint* points,
                              const Vec3* colours, SynthesisScratch& scratch) {
    ValueRange range{FLT_MAX, FLT_MIN};
    for (int column = 0; column < kTextureSize; ++column) {
        NearestFour<uint64_t> nearest = EmptyNearestFour<uint64_t>();
        for (int i = 0; i < kFeaturePointCount; ++i) {
            nearest.Offer(FirstRowKey(points, i, column));
        }
        Vec3 a{0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            const FeaturePoint& p = points[nearest.key[k] & 31u];
            AddRank(a, RankDistance(switches.metric, p.x - column, p.y), colours[k]);
        }
        StoreTexel(scratch, column, 0, a, range);
    }
    return range;
}

void SynthesizeTextureScalar(const TextureSwitches& switches, const FeaturePoint* points,
                             const Vec3* colours, SynthesisScratch& scratch, Pixel* out) {
    PrepareKeyTables(points, scratch);
    PreparePointTables(points, scratch);
    const ValueRange range = Merge(AccumulateFirstRow(switches, points, colours, scratch),
                                   AccumulateRowsScalar(switches.metric, colours, scratch, points));
    ConvertTextureScalar(switches, ApplyOffset(switches, range), scratch, out);
}

}  // namespace brindle::texture_internal
