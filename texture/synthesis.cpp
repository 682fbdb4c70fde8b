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
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "texture/synthesis_neon.h"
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
float RankDistance(Metric metric, int dx, int dy) {
    const int squared = dx * dx + dy * dy;
    switch (metric) {
        case Metric::kEuclidean:
            return std::sqrt(static_cast<float>(squared));
        case Metric::kSquared:
            return static_cast<float>(squared);
        case Metric::kCityBlock:
            break;
    }
    return static_cast<float>(std::abs(dx) + std::abs(dy));
}

void AddRank(Vec3& a, float s, const Vec3& colour) {
    a = Vec3{a.x + s * colour.x, a.y + s * colour.y, a.z + s * colour.z};
}

void StoreTexel(SynthesisScratch& scratch, int column, int row, const Vec3& a, ValueRange& range) {
    const int index = row * kTextureSize + column;
    scratch.x[index] = a.x;
    scratch.y[index] = a.y;
    scratch.z[index] = a.z;
    const float smallest = std::fmin(a.x, std::fmin(a.y, a.z));
    const float largest = std::fmax(a.x, std::fmax(a.y, a.z));
    if (smallest < range.min) {
        range.min = smallest;
    }
    if (largest > range.max) {
        range.max = largest;
    }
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

// Rows 1 to 127, texel by texel, over each block's candidates.
ValueRange AccumulateRowsScalar(Metric metric, const Vec3* colours, SynthesisScratch& scratch,
                                const FeaturePoint* points) {
    ValueRange range{FLT_MAX, FLT_MIN};
    BlockCandidates candidates;
    for (int y0 = 0; y0 < kTextureSize; y0 += kBlockHeight) {
        const int first_row = y0 == 0 ? 1 : y0;
        const int end_row = y0 + kBlockHeight;
        for (int x0 = 0; x0 < kTextureSize; x0 += kBlockWidth) {
            FindBlockCandidates(points, x0, first_row, end_row - first_row, candidates);
            for (int row = first_row; row < end_row; ++row) {
                for (int column = x0; column < x0 + kBlockWidth; ++column) {
                    NearestFour<uint32_t> nearest = EmptyNearestFour<uint32_t>();
                    for (int c = 0; c < candidates.count; ++c) {
                        const int i = candidates.index[c];
                        nearest.Offer(scratch.column_keys[i][column] + scratch.row_keys[i][row]);
                    }
                    Vec3 a{0.0f, 0.0f, 0.0f};
                    for (int k = 0; k < 4; ++k) {
                        const int x = int(nearest.key[k] & 127u);
                        const int y = int(nearest.key[k] >> 7 & 127u);
                        AddRank(a, RankDistance(metric, x - column, y - row), colours[k]);
                    }
                    StoreTexel(scratch, column, row, a, range);
                }
            }
        }
    }
    return range;
}

SynthesisPath BestSupportedPath() {
#ifdef BRINDLE_HAVE_AVX2_PATH
    // Initialises the feature bits even when called before the runtime's own
    // constructors have run (from another static initialiser).
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) {
        return SynthesisPath::kAvx2;
    }
#endif
#if defined(BRINDLE_HAVE_NEON_PATH)
    return SynthesisPath::kNeon;
#endif
    return SynthesisPath::kScalar;
}

std::atomic<SynthesisPath> g_forced_path{SynthesisPath::kAuto};

}  // namespace

void ConvertTextureScalar(const TextureSwitches& switches, ValueRange range,
                          const SynthesisScratch& scratch, Pixel* out) {
    const double scale = 1.0 / static_cast<double>(range.max);
    for (int i = 0; i < kTexelCount; ++i) {
        Vec3 v{scratch.x[i], scratch.y[i], scratch.z[i]};
        if (switches.offset) {
            v = Vec3{v.x + range.min, v.y + range.min, v.z + range.min};
        }
        if (switches.normalize) {
            Normalize(v);
        } else {
            v = Vec3{static_cast<float>(v.x * scale), static_cast<float>(v.y * scale),
                     static_cast<float>(v.z * scale)};
        }
        out[i] = PackPixel(v);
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
    int nearest[kFeaturePointCount];
    NearestFour<int> bound{{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}};
    for (int i = 0; i < kFeaturePointCount; ++i) {
        const int x = points[i].x, y = points[i].y;
        const int near_x = x < x0 ? x0 - x : (x > x1 ? x - x1 : 0);
        const int near_y = y < y0 ? y0 - y : (y > y1 ? y - y1 : 0);
        const int far_x = std::max(x - x0, x1 - x), far_y = std::max(y - y0, y1 - y);
        nearest[i] = near_x * near_x + near_y * near_y;
        bound.Offer(far_x * far_x + far_y * far_y);
    }
    out.count = 0;
    for (int i = 0; i < kFeaturePointCount; ++i) {
        if (nearest[i] <= bound.key[3]) {
            out.index[out.count++] = i;
        }
    }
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

void SynthesizeWith(const TextureSwitches& switches, const FeaturePoint* points,
                    const Vec3* colours, SynthesisScratch& scratch, Pixel* out) {
#ifdef BRINDLE_HAVE_AVX2_PATH
    if (ActiveSynthesisPath() == SynthesisPath::kAvx2) {
        SynthesizeTextureAvx2(switches, points, colours, scratch, out);
        return;
    }
#endif
#if defined(BRINDLE_HAVE_NEON_PATH)
    if (ActiveSynthesisPath() == SynthesisPath::kNeon) {
        SynthesizeTextureNeon(switches, points, colours, scratch, out);
        return;
    }
#endif
    PrepareKeyTables(points, scratch);
    const ValueRange range = Merge(AccumulateFirstRow(switches, points, colours, scratch),
                                   AccumulateRowsScalar(switches.metric, colours, scratch, points));
    ConvertTextureScalar(switches, ApplyOffset(switches, range), scratch, out);
}

bool SynthesisPathSupported(SynthesisPath path) {
    switch (path) {
        case SynthesisPath::kAuto:
        case SynthesisPath::kScalar:
            return true;
        case SynthesisPath::kAvx2:
            return BestSupportedPath() == SynthesisPath::kAvx2;
        case SynthesisPath::kNeon:
            return BestSupportedPath() == SynthesisPath::kNeon;
    }
    return false;
}

bool SetSynthesisPath(SynthesisPath path) {
    if (!SynthesisPathSupported(path)) {
        return false;
    }
    g_forced_path.store(path, std::memory_order_relaxed);
    return true;
}

SynthesisPath ActiveSynthesisPath() {
    const SynthesisPath forced = g_forced_path.load(std::memory_order_relaxed);
    if (forced != SynthesisPath::kAuto) {
        return forced;
    }
    static const SynthesisPath best = BestSupportedPath();
    return best;
}

const char* SynthesisPathName(SynthesisPath path) {
    switch (path) {
        case SynthesisPath::kAuto:
            return "auto";
        case SynthesisPath::kScalar:
            return "scalar";
        case SynthesisPath::kAvx2:
            return "avx2";
        case SynthesisPath::kNeon:
            return "neon";
    }
    return "unknown";
}

}  // namespace brindle::texture_internal
