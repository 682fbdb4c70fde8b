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
#include <utility>
#include <vector>

#include "texture/synthesis_paths.h"

#ifdef BRINDLE_HAVE_NEON_PATH
#include "texture/vector_neon.h"
#endif

namespace brindle::texture_internal {
namespace {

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

struct VectorisedConversion {
    SynthesisPath path;
    Converter convert;
};

// The conversions of the vectorised paths this build has, from the table.
std::vector<VectorisedConversion> VectorisedConversions() {
    std::vector<VectorisedConversion> conversions;
    for (const SynthesisPathEntry& entry : SynthesisPathTable()) {
        if (entry.code.convert != nullptr) {
            conversions.push_back({entry.path, entry.code.convert});
        }
    }
    return conversions;
}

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

    // Both conversions of `values`, three to a texel in order, the rest of
    // the texture black, with one switch combination.
    void ExpectSamePixelsOf(const std::vector<float>& values, const TextureSwitches& switches,
                            ValueRange range) {
        ASSERT_LE(values.size(), size_t(3 * kTexelCount));
        std::fill(std::begin(scratch_->x), std::end(scratch_->x), 0.0f);
        std::fill(std::begin(scratch_->y), std::end(scratch_->y), 0.0f);
        std::fill(std::begin(scratch_->z), std::end(scratch_->z), 0.0f);
        float* planes[3] = {scratch_->x, scratch_->y, scratch_->z};
        for (size_t i = 0; i < values.size(); ++i) {
            planes[i % 3][i / 3] = values[i];
        }
        std::vector<Pixel> expected(kTexelCount), actual(kTexelCount);
        ConvertTextureScalar(switches, range, *scratch_, expected.data());
        GetParam().convert(switches, range, *scratch_, actual.data());
        for (int i = 0; i < kTexelCount; ++i) {
            ASSERT_EQ(actual[i], expected[i])
                << "texel " << i << " value " << scratch_->x[i] << ", " << scratch_->y[i] << ", "
                << scratch_->z[i] << " min " << range.min << " max " << range.max;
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

// Values whose estimate lies 2^-16 to 2^-13 from a boundary k + 1/2 of the
// top bytes (k = 128..254, where the estimate's last place is 2^-16), under
// many maxima. There the estimate's three roundings can leave it on the
// other side of the boundary from 255 times the component, always exactly
// one last place away (together they move it by less than two): only the
// margin keeps those bytes from the estimate. The estimate is formed here as
// the vectorised paths form it only to choose the values; the expected
// Pixels are the texel-by-texel conversion's. Values are ordered by their
// estimate's distance, so that a group of eight is not sent to the exact
// steps by a nearer neighbour.
TEST_P(ConversionPaths, ScalingEstimatesJustOffTheTopBytesBoundaries) {
    std::vector<float> maxima{1.0f, 3.7f, 255.0f, 1234.567f, 98765.4f, 1e-20f};
    std::mt19937 random(2718);
    std::uniform_real_distribution<double> exponent(-60.0, 100.0);
    while (maxima.size() < 160) {
        maxima.push_back(float(std::exp2(exponent(random))));
    }
    long wrong_side = 0;
    for (float maximum : maxima) {
        SCOPED_TRACE(maximum);
        const double reciprocal = 1.0 / double(maximum);
        const float factor = float(255.0 * reciprocal);
        std::vector<std::pair<double, float>> chosen;  // distance, value
        for (int k = 128; k <= 254; ++k) {
            const float at_boundary = float((k + 0.5) / 255.0 * maximum);
            for (int step = -12; step <= 12; ++step) {
                const float value = Ulps(at_boundary, step);
                const float estimate = value * factor;
                const double distance = std::fabs(double(estimate) - (k + 0.5));
                if (distance < 0x1p-16 || distance >= 0x1p-13) {
                    continue;
                }
                chosen.emplace_back(distance, value);
                const int exact = ComponentByte(float(double(value) * reciprocal));
                wrong_side += int(std::nearbyint(estimate)) != exact;
            }
        }
        std::stable_sort(chosen.begin(), chosen.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<float> values;
        for (const auto& [distance, value] : chosen) {
            values.push_back(value);
        }
        ExpectSamePixelsOf(values, TextureSwitches{false, false, Metric::kSquared},
                           ValueRange{0.0f, maximum});
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(wrong_side, 0) << "no estimate lies on the wrong side: the values test nothing";
}

// The normalising estimate goes through a reciprocal square root estimate
// and strays farther, by up to a few last places: vectors whose exact
// 255 x / |v| lies within one last place (2^-16) of a boundary of the top
// bytes, over squared lengths across [1, 4), where the reciprocal square
// root's error repeats, and x in turn each component. Each vector fills a
// group of eight texels, so that its group is decided by it alone.
TEST_P(ConversionPaths, NormalisingNearTheTopBytesBoundaries) {
    constexpr int kLengths = 24;
    std::mt19937 random(31415);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::vector<float> values;
    for (int k = 128; k <= 254; ++k) {
        for (int length = 0; length < kLengths; ++length) {
            const double squared_length = 1.0 + 3.0 * (length + 0.5) / kLengths;
            for (double quarters : {-0.75, -0.25, 0.25, 0.75}) {
                const double s = (k + 0.5 + quarters * 0x1p-16) / 255.0;
                const double x = s * std::sqrt(squared_length);
                const double rest = std::sqrt(squared_length - x * x), a = angle(random);
                const float v[3] = {float(x), float(rest * std::cos(a)), float(rest * std::sin(a))};
                const int turn = length % 3;
                for (int copy = 0; copy < 8; ++copy) {
                    values.insert(values.end(), {v[turn], v[(turn + 1) % 3], v[(turn + 2) % 3]});
                }
            }
        }
    }
    for (size_t first = 0; first < values.size(); first += 3 * kTexelCount) {
        const std::vector<float> batch(
            values.begin() + first,
            values.begin() + std::min(values.size(), first + 3 * kTexelCount));
        for (bool offset : {false, true}) {
            // With the offset on, a minimum of 0 adds nothing to the values.
            ExpectSamePixelsOf(batch, TextureSwitches{offset, true, Metric::kSquared},
                               ValueRange{0.0f, 1.0f});
        }
    }
}

TEST_P(ConversionPaths, ScaleBeyondSingleRange) {
    // A texture without positive components keeps the maximum at the
    // smallest normal; 255 / max is then beyond the single range.
    std::vector<Vec3> values{{-1.0f, 0.0f, -1e-30f}, {-5e4f, -2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    Fill(*scratch_, values);
    ExpectSamePixels(ValueRange{-5e4f, FLT_MIN});
}

#ifdef BRINDLE_HAVE_NEON_PATH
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
        vst1q_f32(estimates, neon::RefinedReciprocalSqrt(vld1q_f32(lengths)));
        for (int k = 0; k < 4; ++k) {
            const double exact = 1.0 / std::sqrt(double(lengths[k]));
            largest = std::max(largest, std::fabs(estimates[k] / exact - 1.0));
        }
    }
    EXPECT_LT(largest, 1.5 * 0x1p-12);
}
#endif

INSTANTIATE_TEST_SUITE_P(EachVectorisedPath, ConversionPaths,
                         ::testing::ValuesIn(VectorisedConversions()),
                         [](const ::testing::TestParamInfo<VectorisedConversion>& info) {
                             return std::string(SynthesisPathName(info.param.path));
                         });
// A build without vectorised paths (WebAssembly) has no cases.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConversionPaths);

}  // namespace
}  // namespace brindle::texture_internal
