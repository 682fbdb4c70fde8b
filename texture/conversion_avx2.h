// The AVX2 conversion's per-group steps, shared by the conversion pass and
// by the accumulation that converts normalised textures at once.
//
// The conversion first estimates each byte in single precision, where the
// estimate provably decides the byte, and leaves groups of eight texels to
// the exact double-precision steps whenever an estimate comes near a
// rounding boundary.
//
// Functions in this file (namespace avx2): ExactPixels, EstimateEight,
// LoadEight, Defer, ConvertDeferred and their helpers; the margins kScalingMargin and
// kNormalizingMargin; the BRINDLE_AVX2 function attribute.
#pragma once

#include "texture/synthesis_paths.h"

#ifdef BRINDLE_HAVE_AVX2_PATH

#include <immintrin.h>

#include <cstdint>

// Functions carry the AVX2 target themselves; their files are built for the
// baseline processor and the code runs only once the processor is checked.
#define BRINDLE_AVX2 __attribute__((target("avx2,popcnt")))

namespace brindle::texture_internal::avx2 {

BRINDLE_AVX2 inline __m256 Join(__m128 lo, __m128 hi) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}

// Four components through a double scale, each product rounded once.
BRINDLE_AVX2 inline __m128 ScaleHalf(__m128 v, __m256d scale) {
    return _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(v), scale));
}

// Clamped components to bytes: component * 255 + 1.5 * 2^23 in double,
// rounded to single, whose low mantissa bits are the rounded byte.
BRINDLE_AVX2 inline __m256i ExactBytes(__m256 v) {
    // max and min give 0 for NaN, the byte that NaN converts to anyway.
    v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    const __m256d times = _mm256_set1_pd(255.0), shift = _mm256_set1_pd(12582912.0);
    const __m128 lo = _mm256_cvtpd_ps(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(v)), times), shift));
    const __m128 hi = _mm256_cvtpd_ps(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)), times), shift));
    return _mm256_and_si256(_mm256_castps_si256(Join(lo, hi)), _mm256_set1_epi32(0xFF));
}

// The reciprocal length of four texels' vectors, in double.
BRINDLE_AVX2 inline __m256d ReciprocalLength(__m128 x, __m128 y, __m128 z) {
    const __m256d xd = _mm256_cvtps_pd(x), yd = _mm256_cvtps_pd(y), zd = _mm256_cvtps_pd(z);
    const __m256d squared = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(xd, xd), _mm256_mul_pd(yd, yd)), _mm256_mul_pd(zd, zd));
    return _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_sqrt_pd(squared));
}

BRINDLE_AVX2 inline __m256i Pack(__m256i red, __m256i green, __m256i blue) {
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(red, 16), _mm256_slli_epi32(green, 8)),
                           blue);
}

// Eight texels (already offset) through the exact steps: the scale or the
// normalisation in double, rounded to single, clamped, then to bytes.
template <bool kNormalize>
BRINDLE_AVX2 __m256i ExactPixels(__m256 x, __m256 y, __m256 z, __m256d scale) {
    const __m128 xl = _mm256_castps256_ps128(x), xh = _mm256_extractf128_ps(x, 1);
    const __m128 yl = _mm256_castps256_ps128(y), yh = _mm256_extractf128_ps(y, 1);
    const __m128 zl = _mm256_castps256_ps128(z), zh = _mm256_extractf128_ps(z, 1);
    __m256d lo_scale = scale, hi_scale = scale;
    if constexpr (kNormalize) {
        lo_scale = ReciprocalLength(xl, yl, zl);
        hi_scale = ReciprocalLength(xh, yh, zh);
    }
    return Pack(ExactBytes(Join(ScaleHalf(xl, lo_scale), ScaleHalf(xh, hi_scale))),
                ExactBytes(Join(ScaleHalf(yl, lo_scale), ScaleHalf(yh, hi_scale))),
                ExactBytes(Join(ScaleHalf(zl, lo_scale), ScaleHalf(zh, hi_scale))));
}

// The estimate: t ~ 255 * component, off by less than 2^-13 when scaling
// and 2^-12 when normalising (see below). Where t is at least the margin
// away from every k + 1/2, the exact steps round 255 * component to the
// integer nearest t, clamped to 0..255: the exact double steps move
// 255 * component by less than 2^-29 before the final rounding, far less
// than the margin leaves over.
constexpr float kScalingMargin = 1.0f / 4096.0f;
constexpr float kNormalizingMargin = 1.0f / 2048.0f;

// How far each lane's estimate lies from the nearest integer, 0 to 1/2.
BRINDLE_AVX2 inline __m256 DistanceToInteger(__m256 t) {
    const __m256 off =
        _mm256_sub_ps(t, _mm256_round_ps(t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), off);
}

// Eight pixels from the estimates of their three components: each capped at
// 256, rounded to the nearest integer, then saturated to 0..255 by the packs
// (an estimate below the integer range converts to the most negative
// integer, which saturates to 0). Lanes 0..3 and 4..7 are packed within
// their 128-bit halves; the byte shuffle then interleaves blue, green, red
// and 0 per pixel.
BRINDLE_AVX2 inline __m256i EstimatedPixels(__m256 red, __m256 green, __m256 blue) {
    const __m256 cap = _mm256_set1_ps(256.0f);
    const __m256i r = _mm256_cvtps_epi32(_mm256_min_ps(red, cap));
    const __m256i g = _mm256_cvtps_epi32(_mm256_min_ps(green, cap));
    const __m256i b = _mm256_cvtps_epi32(_mm256_min_ps(blue, cap));
    const __m256i blue_green = _mm256_packs_epi32(b, g);
    const __m256i red_zero = _mm256_packs_epi32(r, _mm256_setzero_si256());
    const __m256i planes = _mm256_packus_epi16(blue_green, red_zero);
    const __m256i interleave =
        _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                         13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm256_shuffle_epi8(planes, interleave);
}

// Scaling. Exact: c = single(v * r) with r = 1 / max in double. Estimate:
// t = single(v * single(255 r)); relative to 255 c it is off by at most
// three roundings to single, 3 * 2^-24 * 255 < 2^-13.
//
// Normalising. Exact: c = single(v * (1 / sqrt(x^2 + y^2 + z^2))) in double.
// Estimate: the squared length in single (three roundings), its reciprocal
// square root to 12 bits (error below 1.5 * 2^-12) refined by one Newton
// step (error below 2^-21 with its own roundings), 255 times that, then the
// product: in all below 2^-20 relative, under 2^-12 at 255. Squared lengths
// below 2^-60 (where squares in single may underflow, and the zero vector)
// or above 2^100 (near overflow in single) take the exact steps.
//
// EstimateEight: eight texels, already offset, to Pixels by the estimate;
// `undecided` is nonzero when some byte must come from the exact steps
// instead.
template <bool kNormalize>
BRINDLE_AVX2 inline __m256i EstimateEight(__m256 x, __m256 y, __m256 z, __m256 estimate_scale,
                                          int& undecided) {
    const __m256 decided_below =
        _mm256_set1_ps(0.5f - (kNormalize ? kNormalizingMargin : kScalingMargin));
    __m256 factor = estimate_scale;
    __m256 doubtful = _mm256_setzero_ps();
    if constexpr (kNormalize) {
        const __m256 length2 = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y)), _mm256_mul_ps(z, z));
        doubtful = _mm256_or_ps(_mm256_cmp_ps(length2, _mm256_set1_ps(0x1p-60f), _CMP_NGE_UQ),
                                _mm256_cmp_ps(length2, _mm256_set1_ps(0x1p100f), _CMP_NLE_UQ));
        // 255 r (3/2 - L r^2 / 2), the Newton step scaled by 255.
        const __m256 r = _mm256_rsqrt_ps(length2);
        factor = _mm256_mul_ps(
            r, _mm256_sub_ps(_mm256_set1_ps(382.5f),
                             _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(127.5f), length2),
                                           _mm256_mul_ps(r, r))));
    }
    const __m256 tx = _mm256_mul_ps(x, factor);
    const __m256 ty = _mm256_mul_ps(y, factor);
    const __m256 tz = _mm256_mul_ps(z, factor);
    const __m256 nearest_half = _mm256_max_ps(
        DistanceToInteger(tx), _mm256_max_ps(DistanceToInteger(ty), DistanceToInteger(tz)));
    doubtful = _mm256_or_ps(doubtful, _mm256_cmp_ps(nearest_half, decided_below, _CMP_GE_OQ));
    undecided = _mm256_movemask_ps(doubtful);
    return EstimatedPixels(tx, ty, tz);
}

// Texels i to i + 7 from the accumulator planes, with the running minimum
// added when the offset switch is on.
struct EightTexels {
    __m256 x, y, z;
};

template <bool kOffset>
BRINDLE_AVX2 inline EightTexels LoadEight(const SynthesisScratch& scratch, int i, __m256 offset) {
    EightTexels t{_mm256_load_ps(&scratch.x[i]), _mm256_load_ps(&scratch.y[i]),
                  _mm256_load_ps(&scratch.z[i])};
    if constexpr (kOffset) {
        t.x = _mm256_add_ps(t.x, offset);
        t.y = _mm256_add_ps(t.y, offset);
        t.z = _mm256_add_ps(t.z, offset);
    }
    return t;
}

// Records whether group `group` is left to the exact steps, without a
// branch.
inline void Defer(SynthesisScratch& s, int group, int undecided) {
    s.undecided[group] = uint8_t(undecided);
}

// The groups that the estimate left undecided through the exact steps,
// from the planes; every group's flag has been written by Defer.
template <bool kOffset, bool kNormalize>
BRINDLE_AVX2 void ConvertDeferred(ValueRange range, const SynthesisScratch& scratch, Pixel* out) {
    const __m256 offset = _mm256_set1_ps(range.min);
    const __m256d exact_scale = _mm256_set1_pd(1.0 / static_cast<double>(range.max));
    constexpr int kGroups = kTexelCount / 8;
    for (int word = 0; word < kGroups; word += 8) {
        uint64_t flags;
        __builtin_memcpy(&flags, scratch.undecided + word, sizeof flags);
        while (flags != 0) {
            // The lowest nonzero byte is the next undecided group.
            const int byte = __builtin_ctzll(flags) / 8;
            flags &= ~(uint64_t(0xFF) << (8 * byte));
            const int i = 8 * (word + byte);
            const EightTexels t = LoadEight<kOffset>(scratch, i, offset);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                                ExactPixels<kNormalize>(t.x, t.y, t.z, exact_scale));
        }
    }
}

}  // namespace brindle::texture_internal::avx2

#endif  // BRINDLE_HAVE_AVX2_PATH
