#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "tests/support/allocation_counter.h"
#include "tests/texture/texture_oracle.h"
#include "texture/random.h"
#include "texture/texture.h"
#include "texture/texture_internal.h"

namespace brindle {
namespace {

using texture_internal::ColourComponent;
using texture_internal::ComponentByte;
using texture_internal::PackPixel;

// The weight of a draw written the other way round: (32769 r - 2^29) / 2^29.
float WeightByRatio(int r) {
    return float((32769.0 * r - 536870912.0) / 536870912.0);
}

std::vector<Pixel> Synthesize(const TextureParameters& params) {
    std::vector<Pixel> pixels(kTexelCount);
    SynthesizeTexture(params, pixels.data());
    return pixels;
}

std::vector<Pixel> OracleSynthesize(const TextureParameters& params) {
    std::vector<Pixel> pixels(kTexelCount);
    oracle::OracleSynthesize(params, pixels.data());
    return pixels;
}

int SquaredDistance(const FeaturePoint& p, int column, int row) {
    return (p.x - column) * (p.x - column) + (p.y - row) * (p.y - row);
}

bool operator==(const FeaturePoint& a, const FeaturePoint& b) {
    return a.x == b.x && a.y == b.y;
}

TEST(TextureParameters, FirstTexture) {
    const TextureParameters p = TextureParametersAt(0);
    EXPECT_TRUE(p.offset);  // 38 is even
    EXPECT_FALSE(p.normalize);
    EXPECT_EQ(p.metric, Metric::kSquared);
    const FeaturePoint first[] = {{23, 5}, {45, 21}, {82, 29}, {93, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(p.points[i] == first[i]) << "point " << i;
    }
    EXPECT_EQ(p.colours[0].z, WeightByRatio(27856));
    EXPECT_EQ(p.colours[0].y, WeightByRatio(5598));
    EXPECT_EQ(p.colours[0].x, WeightByRatio(24772));
}

TEST(TextureParameters, SwitchesOfTheNextTextures) {
    const struct {
        uint64_t index;
        bool offset, normalize;
        Metric metric;
    } cases[] = {{1, true, false, Metric::kSquared},
                 {2, false, false, Metric::kEuclidean},
                 {3, true, true, Metric::kEuclidean},
                 {4, false, true, Metric::kCityBlock}};
    for (const auto& c : cases) {
        const TextureParameters p = TextureParametersAt(c.index);
        EXPECT_EQ(p.offset, c.offset) << c.index;
        EXPECT_EQ(p.normalize, c.normalize) << c.index;
        EXPECT_EQ(p.metric, c.metric) << c.index;
    }
}

TEST(TextureParameters, SkipAheadMatchesDrawingInSequence) {
    SeedRandom(0);
    std::vector<TextureParameters> drawn;
    for (int i = 0; i < 6; ++i) {
        drawn.push_back(DrawTextureParameters());
    }
    const uint32_t state = GetRandomState();
    for (int i = 0; i < 6; ++i) {
        const TextureParameters p = TextureParametersAt(i);
        EXPECT_TRUE(oracle::SameParameters(p, drawn[i])) << "texture " << i;
    }
    EXPECT_EQ(GetRandomState(), state) << "the thread's state is left alone";

    // A far texture: its draws start after 163 * index draws.
    SetRandomState(AdvanceRandomState(0, 163ull * 1000000));
    const TextureParameters far = DrawTextureParameters();
    const TextureParameters skipped = TextureParametersAt(1000000);
    EXPECT_TRUE(oracle::SameParameters(far, skipped));
}

TEST(TextureParameters, NearestPointsOfTheFirstTexel) {
    // A stable ordering by squared distance from texel (0, 0) of texture 0.
    TextureParameters p = TextureParametersAt(0);
    std::stable_sort(std::begin(p.points), std::end(p.points),
                     [](const FeaturePoint& a, const FeaturePoint& b) {
                         return SquaredDistance(a, 0, 0) < SquaredDistance(b, 0, 0);
                     });
    const struct {
        FeaturePoint point;
        int squared;
    } nearest[] = {
        {{23, 5}, 554}, {{14, 22}, 680}, {{26, 7}, 725}, {{27, 8}, 793}, {{11, 27}, 850}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(p.points[k] == nearest[k].point) << "rank " << k;
        EXPECT_EQ(SquaredDistance(p.points[k], 0, 0), nearest[k].squared) << "rank " << k;
    }
}

// The texel at column 0, row 45 of texture 4 (metric 2, normalised, no
// offset), built from its ranked points: normalising makes a texel depend on
// nothing but its own four nearest points.
Pixel CityBlockTexel(const TextureParameters& p, const FeaturePoint ranked[4], int column,
                     int row) {
    Vec3 a{0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        const float s = float(std::abs(ranked[k].x - column) + std::abs(ranked[k].y - row));
        a = Vec3{a.x + s * p.colours[k].x, a.y + s * p.colours[k].y, a.z + s * p.colours[k].z};
    }
    texture_internal::Normalize(a);
    return PackPixel(a);
}

TEST(TextureSynthesis, CarriedOrderDecidesACityBlockTie) {
    const TextureParameters p = TextureParametersAt(4);
    ASSERT_EQ(p.metric, Metric::kCityBlock);
    ASSERT_TRUE(p.normalize);
    ASSERT_FALSE(p.offset);
    const FeaturePoint tied_first{30, 25}, tied_second{36, 43};
    ASSERT_EQ(SquaredDistance(tied_first, 0, 45), 1300);
    ASSERT_EQ(SquaredDistance(tied_second, 0, 45), 1300);

    // Ranks 0 and 1 are strictly nearer than the tie, every other point
    // strictly farther.
    std::vector<FeaturePoint> nearer;
    for (const FeaturePoint& q : p.points) {
        const int d = SquaredDistance(q, 0, 45);
        if (d < 1300) {
            nearer.push_back(q);
        } else if (d == 1300) {
            EXPECT_TRUE(q == tied_first || q == tied_second);
        }
    }
    ASSERT_EQ(nearer.size(), 2u);
    std::sort(nearer.begin(), nearer.end(), [](const FeaturePoint& a, const FeaturePoint& b) {
        return SquaredDistance(a, 0, 45) < SquaredDistance(b, 0, 45);
    });
    ASSERT_LT(SquaredDistance(nearer[0], 0, 45), SquaredDistance(nearer[1], 0, 45));

    const FeaturePoint carried[4] = {nearer[0], nearer[1], tied_first, tied_second};
    const FeaturePoint swapped[4] = {nearer[0], nearer[1], tied_second, tied_first};
    const Pixel expected = CityBlockTexel(p, carried, 0, 45);
    ASSERT_NE(expected, CityBlockTexel(p, swapped, 0, 45)) << "the tie must show";
    EXPECT_EQ(Synthesize(p)[45 * kTextureSize + 0], expected);
}

TEST(TextureSynthesis, NoPositiveComponentGivesABlackTexture) {
    // Texture 577 has both switches off and no positive accumulated value, so
    // the maximum stays at the smallest normal and every texel goes to 0.
    const TextureParameters p = TextureParametersAt(577);
    ASSERT_FALSE(p.offset);
    ASSERT_FALSE(p.normalize);
    const std::vector<Pixel> black(kTexelCount, 0);
    EXPECT_EQ(OracleSynthesize(p), black);
    EXPECT_EQ(Synthesize(p), black);
}

TEST(TextureSynthesis, NotableTexturesBeyondTheComparedStretch) {
    // 14552: offset on while every weighing colour is non-negative, so the
    // running minimum is 0 or more and is added without raising the maximum.
    for (uint64_t index : {14552ull, 100000ull, 4294967295ull}) {
        const TextureParameters p = TextureParametersAt(index);
        EXPECT_EQ(Synthesize(p), OracleSynthesize(p)) << "texture " << index;
    }
}

TEST(TextureSynthesis, AllocatesNothingOnceWarm) {
    const TextureParameters first = TextureParametersAt(0);
    std::vector<Pixel> pixels(kTexelCount);
    SynthesizeTexture(first, pixels.data());
    SeedRandom(0);
    SynthesizeNextTexture();
    const long before = testing_support::AllocationCount();
    for (uint64_t index : {1, 2, 3, 4}) {
        const TextureParameters p = TextureParametersAt(index);
        SynthesizeTexture(p, pixels.data());
        SynthesizeNextTexture();
    }
    EXPECT_EQ(testing_support::AllocationCount(), before);
}

TEST(ColourComponent, NamedValues) {
    const struct {
        int draw;
        float weight;
    } cases[] = {{0, -1.0f},
                 {32767, 1.0f},
                 {16384, std::ldexp(1.0f, -15)},
                 {16383, -16385.0f * std::ldexp(1.0f, -29)}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColourComponent(c.draw), c.weight) << c.draw;
    }
}

TEST(ColourComponent, EveryDrawRoundsOnceAndIsNeverZero) {
    for (int r = 0; r <= kRandomMax; ++r) {
        ASSERT_EQ(ColourComponent(r), WeightByRatio(r)) << r;
        ASSERT_NE(ColourComponent(r), 0.0f) << r;
    }
}

TEST(Conversion, ComponentBytes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float component;
        int byte;
    } cases[] = {{0.0f, 0},   {1.0f, 255}, {0.5f, 128},  // 127.5 goes to the even 128
                 {-0.25f, 0}, {1.5f, 255}, {nan, 0},          {inf, 255},
                 {-inf, 0},   {0.25f, 64}, {1.0f / 255.0f, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ComponentByte(c.component), c.byte) << c.component;
    }
}

TEST(Conversion, Packing) {
    const struct {
        Vec3 v;
        Pixel pixel;
    } cases[] = {{{1, 0, 0}, 0x00FF0000u},
                 {{0, 1, 0}, 0x0000FF00u},
                 {{0, 0, 1}, 0x000000FFu},
                 {{0.5f, 2.0f, -1.0f}, 0x0080FF00u}};
    for (const auto& c : cases) {
        EXPECT_EQ(PackPixel(c.v), c.pixel);
    }
}

TEST(Conversion, NormalizingTheZeroVectorGivesBlack) {
    Vec3 zero{0.0f, 0.0f, 0.0f};
    texture_internal::Normalize(zero);
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
    EXPECT_EQ(PackPixel(zero), 0u);

    Vec3 v{3.0f, 0.0f, -4.0f};
    texture_internal::Normalize(v);
    EXPECT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, -0.8f);
}

}  // namespace
}  // namespace brindle
