// The AVX2 conversion pass: the offset, the estimate of every group of
// eight texels, then the exact steps for the groups the estimate left open.
#include "texture/conversion_avx2.h"

#ifdef BRINDLE_HAVE_AVX2_PATH

#include <cfloat>

namespace brindle::texture_internal {
namespace {

using avx2::ConvertDeferred;
using avx2::Defer;
using avx2::EightTexels;
using avx2::EstimateEight;
using avx2::ExactPixels;
using avx2::LoadEight;

template <bool kOffset, bool kNormalize>
BRINDLE_AVX2 void Convert(ValueRange range, SynthesisScratch& scratch, Pixel* out) {
    const __m256 offset = _mm256_set1_ps(range.min);
    const __m256 estimate_scale =
        _mm256_set1_ps(static_cast<float>(255.0 * (1.0 / static_cast<double>(range.max))));
    for (int i = 0; i < kTexelCount; i += 8) {
        const EightTexels t = LoadEight<kOffset>(scratch, i, offset);
        int undecided;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            EstimateEight<kNormalize>(t.x, t.y, t.z, estimate_scale, undecided));
        Defer(scratch, i / 8, undecided);
    }
    ConvertDeferred<kOffset, kNormalize>(range, scratch, out);
}

// The whole texture through the exact steps, for scales whose estimate
// would leave the single range.
template <bool kOffset, bool kNormalize>
BRINDLE_AVX2 void ConvertExactly(ValueRange range, const SynthesisScratch& scratch, Pixel* out) {
    const __m256 offset = _mm256_set1_ps(range.min);
    const __m256d scale = _mm256_set1_pd(1.0 / static_cast<double>(range.max));
    for (int i = 0; i < kTexelCount; i += 8) {
        const EightTexels t = LoadEight<kOffset>(scratch, i, offset);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            ExactPixels<kNormalize>(t.x, t.y, t.z, scale));
    }
}

template <bool kOffset, bool kNormalize>
BRINDLE_AVX2 void ConvertWith(ValueRange range, SynthesisScratch& scratch, Pixel* out) {
    // 255 / max must be a normal single for the scaling estimate; it is not
    // when no component rose above the starting maximum.
    const float estimate_scale = static_cast<float>(255.0 / static_cast<double>(range.max));
    if (!kNormalize && !(estimate_scale >= FLT_MIN && estimate_scale <= FLT_MAX)) {
        ConvertExactly<kOffset, kNormalize>(range, scratch, out);
        return;
    }
    Convert<kOffset, kNormalize>(range, scratch, out);
}

}  // namespace

BRINDLE_AVX2 void ConvertTextureAvx2(const TextureSwitches& switches, ValueRange range,
                                     SynthesisScratch& scratch, Pixel* out) {
    if (switches.offset) {
        switches.normalize ? ConvertWith<true, true>(range, scratch, out)
                           : ConvertWith<true, false>(range, scratch, out);
    } else {
        switches.normalize ? ConvertWith<false, true>(range, scratch, out)
                           : ConvertWith<false, false>(range, scratch, out);
    }
}

}  // namespace brindle::texture_internal

#endif  // BRINDLE_HAVE_AVX2_PATH
