// The vector layer of the SSE path: the operations of vector_avx2.h on two
// 128-bit SSE4.1 registers, the low and the high half. AVX2 works on the
// halves of a register apart in every operation used here except the few
// that join or split halves, so each operation is its SSE4.1 instruction
// once per half, and the vectorised synthesis gives the same bits on both.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

// Functions carry the SSE4.1 target themselves; their files are built for
// the baseline processor and the code runs only once the processor is
// checked.
#define BRINDLE_SIMD __attribute__((target("sse4.1")))

namespace brindle::texture_internal::sse {

struct VecI {
    __m128i lo, hi;
};
struct VecF {
    __m128 lo, hi;
};
struct VecD {
    __m128d lo, hi;
};
using Quad = __m128;

BRINDLE_SIMD inline VecI add_epi16(VecI a, VecI b) {
    return {_mm_add_epi16(a.lo, b.lo), _mm_add_epi16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI add_epi32(VecI a, VecI b) {
    return {_mm_add_epi32(a.lo, b.lo), _mm_add_epi32(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI and_si256(VecI a, VecI b) {
    return {_mm_and_si128(a.lo, b.lo), _mm_and_si128(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI andnot_si256(VecI a, VecI b) {
    return {_mm_andnot_si128(a.lo, b.lo), _mm_andnot_si128(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI cmpeq_epi32(VecI a, VecI b) {
    return {_mm_cmpeq_epi32(a.lo, b.lo), _mm_cmpeq_epi32(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI cmpgt_epi16(VecI a, VecI b) {
    return {_mm_cmpgt_epi16(a.lo, b.lo), _mm_cmpgt_epi16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI cmpgt_epi32(VecI a, VecI b) {
    return {_mm_cmpgt_epi32(a.lo, b.lo), _mm_cmpgt_epi32(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI max_epi16(VecI a, VecI b) {
    return {_mm_max_epi16(a.lo, b.lo), _mm_max_epi16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI max_epi32(VecI a, VecI b) {
    return {_mm_max_epi32(a.lo, b.lo), _mm_max_epi32(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI max_epu16(VecI a, VecI b) {
    return {_mm_max_epu16(a.lo, b.lo), _mm_max_epu16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI max_epu32(VecI a, VecI b) {
    return {_mm_max_epu32(a.lo, b.lo), _mm_max_epu32(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI min_epi16(VecI a, VecI b) {
    return {_mm_min_epi16(a.lo, b.lo), _mm_min_epi16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI min_epi32(VecI a, VecI b) {
    return {_mm_min_epi32(a.lo, b.lo), _mm_min_epi32(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI min_epu16(VecI a, VecI b) {
    return {_mm_min_epu16(a.lo, b.lo), _mm_min_epu16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI min_epu32(VecI a, VecI b) {
    return {_mm_min_epu32(a.lo, b.lo), _mm_min_epu32(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI mullo_epi16(VecI a, VecI b) {
    return {_mm_mullo_epi16(a.lo, b.lo), _mm_mullo_epi16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI mullo_epi32(VecI a, VecI b) {
    return {_mm_mullo_epi32(a.lo, b.lo), _mm_mullo_epi32(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI or_si256(VecI a, VecI b) {
    return {_mm_or_si128(a.lo, b.lo), _mm_or_si128(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI packs_epi32(VecI a, VecI b) {
    return {_mm_packs_epi32(a.lo, b.lo), _mm_packs_epi32(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI packus_epi16(VecI a, VecI b) {
    return {_mm_packus_epi16(a.lo, b.lo), _mm_packus_epi16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI shuffle_epi8(VecI a, VecI b) {
    return {_mm_shuffle_epi8(a.lo, b.lo), _mm_shuffle_epi8(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI sub_epi16(VecI a, VecI b) {
    return {_mm_sub_epi16(a.lo, b.lo), _mm_sub_epi16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI sub_epi32(VecI a, VecI b) {
    return {_mm_sub_epi32(a.lo, b.lo), _mm_sub_epi32(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI sub_epi8(VecI a, VecI b) {
    return {_mm_sub_epi8(a.lo, b.lo), _mm_sub_epi8(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI unpackhi_epi16(VecI a, VecI b) {
    return {_mm_unpackhi_epi16(a.lo, b.lo), _mm_unpackhi_epi16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI unpacklo_epi16(VecI a, VecI b) {
    return {_mm_unpacklo_epi16(a.lo, b.lo), _mm_unpacklo_epi16(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI add_low_byte_pair_epi32(VecI a) {
    const __m128i weights = _mm_set1_epi32(0x0101);
    return {_mm_maddubs_epi16(a.lo, weights), _mm_maddubs_epi16(a.hi, weights)};
}
BRINDLE_SIMD inline VecI abs_epi32(VecI a) {
    return {_mm_abs_epi32(a.lo), _mm_abs_epi32(a.hi)};
}
BRINDLE_SIMD inline VecI abs_epi8(VecI a) {
    return {_mm_abs_epi8(a.lo), _mm_abs_epi8(a.hi)};
}
BRINDLE_SIMD inline VecF add_ps(VecF a, VecF b) {
    return {_mm_add_ps(a.lo, b.lo), _mm_add_ps(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecF andnot_ps(VecF a, VecF b) {
    return {_mm_andnot_ps(a.lo, b.lo), _mm_andnot_ps(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecF max_ps(VecF a, VecF b) {
    return {_mm_max_ps(a.lo, b.lo), _mm_max_ps(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecF min_ps(VecF a, VecF b) {
    return {_mm_min_ps(a.lo, b.lo), _mm_min_ps(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecF mul_ps(VecF a, VecF b) {
    return {_mm_mul_ps(a.lo, b.lo), _mm_mul_ps(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecF or_ps(VecF a, VecF b) {
    return {_mm_or_ps(a.lo, b.lo), _mm_or_ps(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecF sub_ps(VecF a, VecF b) {
    return {_mm_sub_ps(a.lo, b.lo), _mm_sub_ps(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecF rsqrt_ps(VecF a) {
    return {_mm_rsqrt_ps(a.lo), _mm_rsqrt_ps(a.hi)};
}
BRINDLE_SIMD inline VecF sqrt_ps(VecF a) {
    return {_mm_sqrt_ps(a.lo), _mm_sqrt_ps(a.hi)};
}
BRINDLE_SIMD inline VecD add_pd(VecD a, VecD b) {
    return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecD mul_pd(VecD a, VecD b) {
    return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecD div_pd(VecD a, VecD b) {
    return {_mm_div_pd(a.lo, b.lo), _mm_div_pd(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecD sqrt_pd(VecD a) {
    return {_mm_sqrt_pd(a.lo), _mm_sqrt_pd(a.hi)};
}
BRINDLE_SIMD inline VecF cmpge_ps(VecF a, VecF b) {
    return {_mm_cmpge_ps(a.lo, b.lo), _mm_cmpge_ps(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecF cmpnge_ps(VecF a, VecF b) {
    return {_mm_cmpnge_ps(a.lo, b.lo), _mm_cmpnge_ps(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecF cmpnle_ps(VecF a, VecF b) {
    return {_mm_cmpnle_ps(a.lo, b.lo), _mm_cmpnle_ps(a.hi, b.hi)};
}
BRINDLE_SIMD inline VecI blendv_epi8(VecI a, VecI b, VecI mask) {
    return {_mm_blendv_epi8(a.lo, b.lo, mask.lo), _mm_blendv_epi8(a.hi, b.hi, mask.hi)};
}
BRINDLE_SIMD inline VecF blendv_ps(VecF a, VecF b, VecF mask) {
    return {_mm_blendv_ps(a.lo, b.lo, mask.lo), _mm_blendv_ps(a.hi, b.hi, mask.hi)};
}
BRINDLE_SIMD inline VecI slli_epi32(VecI a, int count) {
    return {_mm_slli_epi32(a.lo, count), _mm_slli_epi32(a.hi, count)};
}
BRINDLE_SIMD inline VecI srli_epi32(VecI a, int count) {
    return {_mm_srli_epi32(a.lo, count), _mm_srli_epi32(a.hi, count)};
}

BRINDLE_SIMD inline VecF cvtepi32_ps(VecI a) {
    return {_mm_cvtepi32_ps(a.lo), _mm_cvtepi32_ps(a.hi)};
}
BRINDLE_SIMD inline VecI cvtps_epi32(VecF a) {
    return {_mm_cvtps_epi32(a.lo), _mm_cvtps_epi32(a.hi)};
}
BRINDLE_SIMD inline VecI castps_si(VecF a) {
    return {_mm_castps_si128(a.lo), _mm_castps_si128(a.hi)};
}
BRINDLE_SIMD inline VecF castsi_ps(VecI a) {
    return {_mm_castsi128_ps(a.lo), _mm_castsi128_ps(a.hi)};
}
BRINDLE_SIMD inline int movemask_ps(VecF a) {
    return _mm_movemask_ps(a.lo) | _mm_movemask_ps(a.hi) << 4;
}
BRINDLE_SIMD inline VecD cvtps_pd(Quad a) {
    return {_mm_cvtps_pd(a), _mm_cvtps_pd(_mm_movehl_ps(a, a))};
}
BRINDLE_SIMD inline Quad cvtpd_ps(VecD a) {
    return _mm_movelh_ps(_mm_cvtpd_ps(a.lo), _mm_cvtpd_ps(a.hi));
}

BRINDLE_SIMD inline Quad low_quad(VecF a) {
    return a.lo;
}
BRINDLE_SIMD inline Quad high_quad(VecF a) {
    return a.hi;
}
BRINDLE_SIMD inline VecF join_quads(Quad low, Quad high) {
    return {low, high};
}
// The low (or high) halves of a and b, a's in the low half.
BRINDLE_SIMD inline VecI join_low_halves(VecI a, VecI b) {
    return {a.lo, b.lo};
}
BRINDLE_SIMD inline VecI join_high_halves(VecI a, VecI b) {
    return {a.hi, b.hi};
}

BRINDLE_SIMD inline VecI set1_epi16(short v) {
    return {_mm_set1_epi16(v), _mm_set1_epi16(v)};
}
BRINDLE_SIMD inline VecI set1_epi32(int v) {
    return {_mm_set1_epi32(v), _mm_set1_epi32(v)};
}
BRINDLE_SIMD inline VecF set1_ps(float v) {
    return {_mm_set1_ps(v), _mm_set1_ps(v)};
}
BRINDLE_SIMD inline VecD set1_pd(double v) {
    return {_mm_set1_pd(v), _mm_set1_pd(v)};
}
BRINDLE_SIMD inline VecI setzero_si256() {
    return {_mm_setzero_si128(), _mm_setzero_si128()};
}
BRINDLE_SIMD inline VecF setzero_ps() {
    return {_mm_setzero_ps(), _mm_setzero_ps()};
}
BRINDLE_SIMD inline VecI setr_epi32(int a0, int a1, int a2, int a3, int a4, int a5, int a6,
                                    int a7) {
    return {_mm_setr_epi32(a0, a1, a2, a3), _mm_setr_epi32(a4, a5, a6, a7)};
}
BRINDLE_SIMD inline VecI setr_epi16(short a0, short a1, short a2, short a3, short a4, short a5,
                                    short a6, short a7, short a8, short a9, short a10, short a11,
                                    short a12, short a13, short a14, short a15) {
    return {_mm_setr_epi16(a0, a1, a2, a3, a4, a5, a6, a7),
            _mm_setr_epi16(a8, a9, a10, a11, a12, a13, a14, a15)};
}
// The same sixteen bytes in each half.
BRINDLE_SIMD inline VecI set_halves_epi8(const char (&b)[16]) {
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    return {half, half};
}

BRINDLE_SIMD inline VecF load_ps(const float* p) {
    return {_mm_load_ps(p), _mm_load_ps(p + 4)};
}
BRINDLE_SIMD inline void store_ps(float* p, VecF a) {
    _mm_store_ps(p, a.lo);
    _mm_store_ps(p + 4, a.hi);
}
BRINDLE_SIMD inline VecI load_si256(const VecI* p) {
    const __m128i* q = reinterpret_cast<const __m128i*>(p);
    return {_mm_load_si128(q), _mm_load_si128(q + 1)};
}
BRINDLE_SIMD inline VecI loadu_si256(const VecI* p) {
    const __m128i* q = reinterpret_cast<const __m128i*>(p);
    return {_mm_loadu_si128(q), _mm_loadu_si128(q + 1)};
}
BRINDLE_SIMD inline void store_si256(VecI* p, VecI a) {
    __m128i* q = reinterpret_cast<__m128i*>(p);
    _mm_store_si128(q, a.lo);
    _mm_store_si128(q + 1, a.hi);
}
BRINDLE_SIMD inline void storeu_si256(VecI* p, VecI a) {
    __m128i* q = reinterpret_cast<__m128i*>(p);
    _mm_storeu_si128(q, a.lo);
    _mm_storeu_si128(q + 1, a.hi);
}
// Eight bytes widened to eight 32-bit lanes.
BRINDLE_SIMD inline VecI load8_cvtepu8_epi32(const uint8_t* p) {
    int32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + 4, 4);
    return {_mm_cvtepu8_epi32(_mm_cvtsi32_si128(low)), _mm_cvtepu8_epi32(_mm_cvtsi32_si128(high))};
}

}  // namespace brindle::texture_internal::sse
