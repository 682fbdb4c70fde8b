// The vectorised conversion against the texel-by-texel one, on accumulated
// values chosen to sit at and around every rounding boundary of the bytes,
// where the vectorised path must notice that its estimate cannot decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "texture/synthesis_neon.h"
#include "texture/synthesis_paths.h"

namespace brindle::texture_internal {
namespace {

#if (defined(BRINDLE_HAVE_SSE_PATH) && defined(BRINDLE_HAVE_AVX2_PATH)) || \
    defined(BRINDLE_HAVE_NEON_PATH)

// Fills the planes with `values`, cycling, each texel's three components
// taken from three different places in the list.
void Fill(SynthesisScratch& s, const std::vector<Vec3>& values) {
    for (int i = 0; i < kTexelCount; ++i) {
        const Vec3& v = values[size_t(i) % values.size()];
        s.x[i] = v.x;
        s.y[i] = v.y;
        s.z[i] = v.z;
    }
}

// The float `steps` representable values away from v.
float Ulps(float v, int steps) {
    for (; steps > 0; --steps)
        v = std::nextafter(v, INFINITY);
    for (; steps < 0; ++steps)
        v = std::nextafter(v, -INFINITY);
    return v;
}

using Converter = void (*)(const TextureSwitches&, ValueRange, SynthesisScratch&, Pixel*);

struct VectorisedConversion {
    SynthesisPath path;
    Converter convert;
};

void PrintTo(const VectorisedConversion& conversion, std::ostream* out) {
    *out << SynthesisPathName(conversion.path);
}

class ConversionPaths : public ::testing::TestWithParam<VectorisedConversion> {
protected:
    void SetUp() override {
        if (!SynthesisPathSupported(GetParam().path)) {
            GTEST_SKIP() << "this processor lacks " << SynthesisPathName(GetParam().path);
        }
        scratch_ = std::make_unique<SynthesisScratch>();
    }

    // Every switch combination gives the same Pixels on both paths.
    void ExpectSamePixels(ValueRange range) {
        std::vector<Pixel> expected(kTexelCount), actual(kTexelCount);
        for (bool offset : {false, true}) {
            for (bool normalize : {false, true}) {
                const TextureSwitches switches{offset, normalize, Metric::kSquared};
                ConvertTextureScalar(switches, range, *scratch_, expected.data());
                GetParam().convert(switches, range, *scratch_, actual.data());
                for (int i = 0; i < kTexelCount; ++i) {
                    ASSERT_EQ(actual[i], expected[i])
                        << "texel " << i << " offset " << offset << " normalize " << normalize
                        << " value " << scratch_->x[i] << ", " << scratch_->y[i] << ", "
                        << scratch_->z[i] << " min " << range.min << " max " << range.max;
                }
            }
        }
    }

    std::unique_ptr<SynthesisScratch> scratch_;
};

TEST_P(ConversionPaths, ScalingAtEveryByteBoundary) {
    for (float maximum : {1.0f, 3.7f, 255.0f, 1234.567f, 98765.4f, 1e-20f}) {
        // Components whose scaled value is k + 1/2 give or take a few ulps.
        std::vector<Vec3> values;
        for (int k = -1; k <= 255; ++k) {
            const float boundary = float((k + 0.5) / 255.0 * maximum);
            for (int step = -3; step <= 3; ++step) {
                const float v = Ulps(boundary, step);
                values.push_back(Vec3{v, Ulps(v, 1), Ulps(v, -2)});
            }
        }
        values.push_back(Vec3{0.0f, -0.0f, maximum});
        values.push_back(Vec3{-maximum * 1e6f, maximum * 2.0f, -FLT_MAX});
        values.push_back(Vec3{FLT_MAX, maximum * 1e10f, -0.5f * maximum});
        Fill(*scratch_, values);
        SCOPED_TRACE(maximum);
        ExpectSamePixels(ValueRange{0.0f, maximum});
        ExpectSamePixels(ValueRange{maximum / 3.0f, maximum});
    }
}

TEST_P(ConversionPaths, NormalisingAtEveryByteBoundary) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> other(-1.0f, 1.0f);
    std::vector<Vec3> values;
    for (int k = 0; k <= 254; ++k) {
        // x / |(x, y, z)| = (k + 1/2) / 255 for the y and z drawn here.
        const double t = (k + 0.5) / 255.0;
        const float y = other(random), z = other(random);
        const float x = float(t * std::sqrt(double(y) * y + double(z) * z) / std::sqrt(1 - t * t));
        for (int step = -3; step <= 3; ++step) {
            values.push_back(Vec3{Ulps(x, step), y, z});
            values.push_back(Vec3{z * 1e-3f, -Ulps(x, step) * 1e3f, y * 1e3f});
        }
    }
    values.push_back(Vec3{0.0f, 0.0f, 0.0f});    // no direction: black
    values.push_back(Vec3{1e-30f, 0.0f, 0.0f});  // squares underflow in single
    values.push_back(Vec3{3e-20f, -4e-20f, 0.0f});
    values.push_back(Vec3{1e5f, 1e-30f, -1e5f});
    values.push_back(Vec3{3e19f, 0.0f, -1.0f});  // the squared length overflows in single
    values.push_back(Vec3{-FLT_MAX, 2.0f, 1e-30f});
    Fill(*scratch_, values);
    ExpectSamePixels(ValueRange{0.0f, 1.0f});
    ExpectSamePixels(ValueRange{0.25f, 2.0f});
}

TEST_P(ConversionPaths, ScaleBeyondSingleRange) {
    // A texture without positive components keeps the maximum at the
    // smallest normal; 255 / max is then beyond the single range.
    std::vector<Vec3> values{{-1.0f, 0.0f, -1e-30f}, {-5e4f, -2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    Fill(*scratch_, values);
    ExpectSamePixels(ValueRange{-5e4f, FLT_MIN});
}

#ifdef BRINDLE_HAVE_NEON_PATH
void ConvertNeon(const TextureSwitches& switches, ValueRange range, SynthesisScratch& scratch,
                 Pixel* out) {
    ConvertTextureNeon(switches, range, scratch, out);
}

const VectorisedConversion kConversions[] = {{SynthesisPath::kNeon, &ConvertNeon}};

// The premise of the normalising estimate's margin. The estimate
// instruction is constant over stretches of 2^15 floats and scales exactly
// by powers of 4, so both ends of every 64 floats of [1, 4) find its
// largest error.
TEST(NeonReciprocalSqrt, RefinedEstimateIsWithinTheBoundTheConversionAssumes) {
    const uint32_t first = std::bit_cast<uint32_t>(1.0f), end = std::bit_cast<uint32_t>(4.0f);
    double largest = 0.0;
    for (uint32_t bits = first; bits < end; bits += 64) {
        const float lengths[4] = {std::bit_cast<float>(bits), std::bit_cast<float>(bits + 63),
                                  std::bit_cast<float>(bits + 1), std::bit_cast<float>(bits + 62)};
        float estimates[4];
        vst1q_f32(estimates, RefinedReciprocalSqrt(vld1q_f32(lengths)));
        for (int k = 0; k < 4; ++k) {
            const double exact = 1.0 / std::sqrt(double(lengths[k]));
            largest = std::max(largest, std::fabs(estimates[k] / exact - 1.0));
        }
    }
    EXPECT_LT(largest, 1.5 * 0x1p-12);
}
#else
const VectorisedConversion kConversions[] = {{SynthesisPath::kSse, &ConvertTextureSse},
                                             {SynthesisPath::kAvx2, &ConvertTextureAvx2}};
#endif

INSTANTIATE_TEST_SUITE_P(EachVectorisedPath, ConversionPaths, ::testing::ValuesIn(kConversions),
                         [](const ::testing::TestParamInfo<VectorisedConversion>& info) {
                             return std::string(SynthesisPathName(info.param.path));
                         });

#else

TEST(ConversionPaths, NoVectorisedPathOnThisTarget) {
    GTEST_SKIP();
}

#endif

}  // namespace
}  // namespace brindle::texture_internal
