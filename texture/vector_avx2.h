// The vector layer of the AVX2 path: eight 32-bit lanes in one register.
// The operations take the names of their AVX2 instructions' intrinsics
// without the _mm256_ prefix, so that the vectorised synthesis reads as AVX2
// code; vector_sse.h and vector_neon.h give the same operations on SSE4.1 and
// NEON.
#pragma once

#include <immintrin.h>

#include <cstdint>

// Functions carry the AVX2 target themselves; their files are built for the
// baseline processor and the code runs only once the processor is checked.
#define BRINDLE_SIMD __attribute__((target("avx2,popcnt")))

namespace brindle::texture_internal::avx2 {

using VecI = __m256i;  // eight 32-bit, sixteen 16-bit or 32 8-bit lanes
using VecF = __m256;   // eight floats
using VecD = __m256d;  // four doubles
using Quad = __m128;   // four floats, half of a VecF

BRINDLE_SIMD inline VecI add_epi16(VecI a, VecI b) {
    return _mm256_add_epi16(a, b);
}
BRINDLE_SIMD inline VecI add_epi32(VecI a, VecI b) {
    return _mm256_add_epi32(a, b);
}
BRINDLE_SIMD inline VecI and_si256(VecI a, VecI b) {
    return _mm256_and_si256(a, b);
}
BRINDLE_SIMD inline VecI andnot_si256(VecI a, VecI b) {
    return _mm256_andnot_si256(a, b);
}
BRINDLE_SIMD inline VecI cmpeq_epi32(VecI a, VecI b) {
    return _mm256_cmpeq_epi32(a, b);
}
BRINDLE_SIMD inline VecI cmpgt_epi16(VecI a, VecI b) {
    return _mm256_cmpgt_epi16(a, b);
}
BRINDLE_SIMD inline VecI cmpgt_epi32(VecI a, VecI b) {
    return _mm256_cmpgt_epi32(a, b);
}
BRINDLE_SIMD inline VecI max_epi16(VecI a, VecI b) {
    return _mm256_max_epi16(a, b);
}
BRINDLE_SIMD inline VecI max_epi32(VecI a, VecI b) {
    return _mm256_max_epi32(a, b);
}
BRINDLE_SIMD inline VecI max_epu16(VecI a, VecI b) {
    return _mm256_max_epu16(a, b);
}
BRINDLE_SIMD inline VecI max_epu32(VecI a, VecI b) {
    return _mm256_max_epu32(a, b);
}
BRINDLE_SIMD inline VecI min_epi16(VecI a, VecI b) {
    return _mm256_min_epi16(a, b);
}
BRINDLE_SIMD inline VecI min_epi32(VecI a, VecI b) {
    return _mm256_min_epi32(a, b);
}
BRINDLE_SIMD inline VecI min_epu16(VecI a, VecI b) {
    return _mm256_min_epu16(a, b);
}
BRINDLE_SIMD inline VecI min_epu32(VecI a, VecI b) {
    return _mm256_min_epu32(a, b);
}
BRINDLE_SIMD inline VecI mullo_epi16(VecI a, VecI b) {
    return _mm256_mullo_epi16(a, b);
}
BRINDLE_SIMD inline VecI mullo_epi32(VecI a, VecI b) {
    return _mm256_mullo_epi32(a, b);
}
BRINDLE_SIMD inline VecI or_si256(VecI a, VecI b) {
    return _mm256_or_si256(a, b);
}
BRINDLE_SIMD inline VecI packs_epi32(VecI a, VecI b) {
    return _mm256_packs_epi32(a, b);
}
BRINDLE_SIMD inline VecI packus_epi16(VecI a, VecI b) {
    return _mm256_packus_epi16(a, b);
}
BRINDLE_SIMD inline VecI shuffle_epi8(VecI a, VecI b) {
    return _mm256_shuffle_epi8(a, b);
}
BRINDLE_SIMD inline VecI sub_epi16(VecI a, VecI b) {
    return _mm256_sub_epi16(a, b);
}
BRINDLE_SIMD inline VecI sub_epi32(VecI a, VecI b) {
    return _mm256_sub_epi32(a, b);
}
BRINDLE_SIMD inline VecI sub_epi8(VecI a, VecI b) {
    return _mm256_sub_epi8(a, b);
}
BRINDLE_SIMD inline VecI unpackhi_epi16(VecI a, VecI b) {
    return _mm256_unpackhi_epi16(a, b);
}
BRINDLE_SIMD inline VecI unpacklo_epi16(VecI a, VecI b) {
    return _mm256_unpacklo_epi16(a, b);
}
// Each 32-bit lane's bytes 0 and 1 added, unsigned: the byte pairs weighted
// 1, 1 and 0, 0.
BRINDLE_SIMD inline VecI add_low_byte_pair_epi32(VecI a) {
    return _mm256_maddubs_epi16(a, _mm256_set1_epi32(0x0101));
}
BRINDLE_SIMD inline VecI abs_epi32(VecI a) {
    return _mm256_abs_epi32(a);
}
BRINDLE_SIMD inline VecI abs_epi8(VecI a) {
    return _mm256_abs_epi8(a);
}
BRINDLE_SIMD inline VecF add_ps(VecF a, VecF b) {
    return _mm256_add_ps(a, b);
}
BRINDLE_SIMD inline VecF andnot_ps(VecF a, VecF b) {
    return _mm256_andnot_ps(a, b);
}
BRINDLE_SIMD inline VecF max_ps(VecF a, VecF b) {
    return _mm256_max_ps(a, b);
}
BRINDLE_SIMD inline VecF min_ps(VecF a, VecF b) {
    return _mm256_min_ps(a, b);
}
BRINDLE_SIMD inline VecF mul_ps(VecF a, VecF b) {
    return _mm256_mul_ps(a, b);
}
BRINDLE_SIMD inline VecF or_ps(VecF a, VecF b) {
    return _mm256_or_ps(a, b);
}
BRINDLE_SIMD inline VecF sub_ps(VecF a, VecF b) {
    return _mm256_sub_ps(a, b);
}
BRINDLE_SIMD inline VecF rsqrt_ps(VecF a) {
    return _mm256_rsqrt_ps(a);
}
BRINDLE_SIMD inline VecF sqrt_ps(VecF a) {
    return _mm256_sqrt_ps(a);
}
BRINDLE_SIMD inline VecD add_pd(VecD a, VecD b) {
    return _mm256_add_pd(a, b);
}
BRINDLE_SIMD inline VecD mul_pd(VecD a, VecD b) {
    return _mm256_mul_pd(a, b);
}
BRINDLE_SIMD inline VecD div_pd(VecD a, VecD b) {
    return _mm256_div_pd(a, b);
}
BRINDLE_SIMD inline VecD sqrt_pd(VecD a) {
    return _mm256_sqrt_pd(a);
}
BRINDLE_SIMD inline VecF cmpge_ps(VecF a, VecF b) {
    return _mm256_cmp_ps(a, b, _CMP_GE_OQ);
}
BRINDLE_SIMD inline VecF cmpnge_ps(VecF a, VecF b) {
    return _mm256_cmp_ps(a, b, _CMP_NGE_UQ);
}
BRINDLE_SIMD inline VecF cmpnle_ps(VecF a, VecF b) {
    return _mm256_cmp_ps(a, b, _CMP_NLE_UQ);
}
BRINDLE_SIMD inline VecI blendv_epi8(VecI a, VecI b, VecI mask) {
    return _mm256_blendv_epi8(a, b, mask);
}
BRINDLE_SIMD inline VecF blendv_ps(VecF a, VecF b, VecF mask) {
    return _mm256_blendv_ps(a, b, mask);
}
BRINDLE_SIMD inline VecI slli_epi32(VecI a, int count) {
    return _mm256_slli_epi32(a, count);
}
BRINDLE_SIMD inline VecI srli_epi32(VecI a, int count) {
    return _mm256_srli_epi32(a, count);
}

BRINDLE_SIMD inline VecF cvtepi32_ps(VecI a) {
    return _mm256_cvtepi32_ps(a);
}
BRINDLE_SIMD inline VecI cvtps_epi32(VecF a) {
    return _mm256_cvtps_epi32(a);
}
BRINDLE_SIMD inline VecI castps_si(VecF a) {
    return _mm256_castps_si256(a);
}
BRINDLE_SIMD inline VecF castsi_ps(VecI a) {
    return _mm256_castsi256_ps(a);
}
BRINDLE_SIMD inline int movemask_ps(VecF a) {
    return _mm256_movemask_ps(a);
}
BRINDLE_SIMD inline VecD cvtps_pd(Quad a) {
    return _mm256_cvtps_pd(a);
}
BRINDLE_SIMD inline Quad cvtpd_ps(VecD a) {
    return _mm256_cvtpd_ps(a);
}

BRINDLE_SIMD inline Quad low_quad(VecF a) {
    return _mm256_castps256_ps128(a);
}
BRINDLE_SIMD inline Quad high_quad(VecF a) {
    return _mm256_extractf128_ps(a, 1);
}
BRINDLE_SIMD inline VecF join_quads(Quad low, Quad high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}
// The low (or high) 128-bit halves of a and b, a's in the low half.
BRINDLE_SIMD inline VecI join_low_halves(VecI a, VecI b) {
    return _mm256_permute2x128_si256(a, b, 0x20);
}
BRINDLE_SIMD inline VecI join_high_halves(VecI a, VecI b) {
    return _mm256_permute2x128_si256(a, b, 0x31);
}

BRINDLE_SIMD inline VecI set1_epi16(short v) {
    return _mm256_set1_epi16(v);
}
BRINDLE_SIMD inline VecI set1_epi32(int v) {
    return _mm256_set1_epi32(v);
}
BRINDLE_SIMD inline VecF set1_ps(float v) {
    return _mm256_set1_ps(v);
}
BRINDLE_SIMD inline VecD set1_pd(double v) {
    return _mm256_set1_pd(v);
}
BRINDLE_SIMD inline VecI setzero_si256() {
    return _mm256_setzero_si256();
}
BRINDLE_SIMD inline VecF setzero_ps() {
    return _mm256_setzero_ps();
}
BRINDLE_SIMD inline VecI setr_epi32(int a0, int a1, int a2, int a3, int a4, int a5, int a6,
                                    int a7) {
    return _mm256_setr_epi32(a0, a1, a2, a3, a4, a5, a6, a7);
}
BRINDLE_SIMD inline VecI setr_epi16(short a0, short a1, short a2, short a3, short a4, short a5,
                                    short a6, short a7, short a8, short a9, short a10, short a11,
                                    short a12, short a13, short a14, short a15) {
    return _mm256_setr_epi16(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15);
}
// The same sixteen bytes in each half.
BRINDLE_SIMD inline VecI set_halves_epi8(const char (&b)[16]) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
}

BRINDLE_SIMD inline VecF load_ps(const float* p) {
    return _mm256_load_ps(p);
}
BRINDLE_SIMD inline void store_ps(float* p, VecF a) {
    _mm256_store_ps(p, a);
}
BRINDLE_SIMD inline VecI load_si256(const VecI* p) {
    return _mm256_load_si256(p);
}
BRINDLE_SIMD inline VecI loadu_si256(const VecI* p) {
    return _mm256_loadu_si256(p);
}
BRINDLE_SIMD inline void store_si256(VecI* p, VecI a) {
    _mm256_store_si256(p, a);
}
BRINDLE_SIMD inline void storeu_si256(VecI* p, VecI a) {
    _mm256_storeu_si256(p, a);
}
// Eight bytes widened to eight 32-bit lanes.
BRINDLE_SIMD inline VecI load8_cvtepu8_epi32(const uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

}  // namespace brindle::texture_internal::avx2
