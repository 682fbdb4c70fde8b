// The synthesis proper: each texel's four nearest points, the weighted sum of
// their distances, and the conversion of all texels into bytes.
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "texture/texture_internal.h"

namespace brindle::texture_internal {
namespace {

struct ValueRange {
    float min, max;
};

// The distance that a rank weighs, from its offset to the texel.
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

// Keeps the points ordered by squared distance, texel after texel in column
// order, by straight insertion; equal distances keep their earlier order,
// which is what makes the city-block ranks what they are.
ValueRange AccumulateCarriedOrder(const TextureSwitches& switches, const FeaturePoint* points,
                                  const Vec3* colours, Accumulators& acc) {
    int order[kFeaturePointCount];
    for (int i = 0; i < kFeaturePointCount; ++i) {
        order[i] = i;
    }
    ValueRange range{FLT_MAX, FLT_MIN};
    int squared[kFeaturePointCount];
    for (int column = 0; column < kTextureSize; ++column) {
        for (int row = 0; row < kTextureSize; ++row) {
            for (int i = 0; i < kFeaturePointCount; ++i) {
                const int dx = points[i].x - column, dy = points[i].y - row;
                squared[i] = dx * dx + dy * dy;
            }
            for (int i = 1; i < kFeaturePointCount; ++i) {
                const int moving = order[i];
                int j = i;
                for (; j > 0 && squared[order[j - 1]] > squared[moving]; --j) {
                    order[j] = order[j - 1];
                }
                order[j] = moving;
            }
            float x = 0.0f, y = 0.0f, z = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const FeaturePoint& p = points[order[k]];
                const float s = RankDistance(switches.metric, p.x - column, p.y - row);
                x = x + s * colours[k].x;
                y = y + s * colours[k].y;
                z = z + s * colours[k].z;
            }
            const int index = row * kTextureSize + column;
            acc.x[index] = x;
            acc.y[index] = y;
            acc.z[index] = z;
            range.min = std::fmin(range.min, std::fmin(x, std::fmin(y, z)));
            range.max = std::fmax(range.max, std::fmax(x, std::fmax(y, z)));
        }
    }
    return range;
}

void ConvertTexture(const TextureSwitches& switches, ValueRange range, const Accumulators& acc,
                    Pixel* out) {
    if (switches.offset && range.min < 0.0f) {
        range.min = std::fabs(range.min);
        range.max = range.max + range.min;
    }
    const double scale = 1.0 / static_cast<double>(range.max);
    for (int i = 0; i < kTexelCount; ++i) {
        Vec3 v{acc.x[i], acc.y[i], acc.z[i]};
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

}  // namespace

void SynthesizeWith(const TextureSwitches& switches, const FeaturePoint* points,
                    const Vec3* colours, Accumulators& scratch, Pixel* out) {
    const ValueRange range = AccumulateCarriedOrder(switches, points, colours, scratch);
    ConvertTexture(switches, range, scratch, out);
}

bool SynthesisPathSupported(SynthesisPath path) {
    return path == SynthesisPath::kAuto || path == SynthesisPath::kScalar;
}

bool SetSynthesisPath(SynthesisPath path) {
    return SynthesisPathSupported(path);
}

SynthesisPath ActiveSynthesisPath() {
    return SynthesisPath::kScalar;
}

}  // namespace brindle::texture_internal
