// The vector layer of the NEON path: the operations of vector_avx2.h on two
// 128-bit NEON registers, the low and the high half, as vector_sse.h gives
// them on SSE4.1. Each operation gives the bits of its x86 instruction for
// every input, including where NEON's nearest instruction answers otherwise
// (NaN operands of min and max, out-of-range conversions, byte shuffles,
// blends by sign bit), so the vectorised synthesis gives the same bits here.
// The one estimate, rsqrt_ps, has the same bound as x86's, not its bits.
// Lanes are read byte by byte, which assumes little-endian lanes.
#pragma once

#include <arm_neon.h>

#include <cstdint>

// NEON is part of AArch64's base instruction set: nothing to check at run
// time, so the functions carry no target of their own.
#define BRINDLE_SIMD

namespace brindle::texture_internal::neon {

struct VecI {
    int32x4_t lo, hi;
};
struct VecF {
    float32x4_t lo, hi;
};
struct VecD {
    float64x2_t lo, hi;
};
using Quad = float32x4_t;

// The halves' lanes as each NEON intrinsic takes them, and back.
inline int8x16_t S8(int32x4_t v) {
    return vreinterpretq_s8_s32(v);
}
inline uint8x16_t U8(int32x4_t v) {
    return vreinterpretq_u8_s32(v);
}
inline int16x8_t S16(int32x4_t v) {
    return vreinterpretq_s16_s32(v);
}
inline uint16x8_t U16(int32x4_t v) {
    return vreinterpretq_u16_s32(v);
}
inline uint32x4_t U32(int32x4_t v) {
    return vreinterpretq_u32_s32(v);
}
inline uint32x4_t U32(float32x4_t v) {
    return vreinterpretq_u32_f32(v);
}
inline int32x4_t I32(int8x16_t v) {
    return vreinterpretq_s32_s8(v);
}
inline int32x4_t I32(uint8x16_t v) {
    return vreinterpretq_s32_u8(v);
}
inline int32x4_t I32(int16x8_t v) {
    return vreinterpretq_s32_s16(v);
}
inline int32x4_t I32(uint16x8_t v) {
    return vreinterpretq_s32_u16(v);
}
inline int32x4_t I32(uint32x4_t v) {
    return vreinterpretq_s32_u32(v);
}
inline int32x4_t I32(int32x4_t v) {
    return v;
}
inline float32x4_t F32(uint32x4_t v) {
    return vreinterpretq_f32_u32(v);
}

// Applies `op` to the halves of a and b.
template <typename Op>
inline VecI Halves(VecI a, VecI b, Op op) {
    return {I32(op(a.lo, b.lo)), I32(op(a.hi, b.hi))};
}
template <typename Op>
inline VecF Halves(VecF a, VecF b, Op op) {
    return {op(a.lo, b.lo), op(a.hi, b.hi)};
}
template <typename Op>
inline VecD Halves(VecD a, VecD b, Op op) {
    return {op(a.lo, b.lo), op(a.hi, b.hi)};
}

inline VecI add_epi16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vaddq_s16(S16(x), S16(y)); });
}
inline VecI add_epi32(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vaddq_s32(x, y); });
}
inline VecI and_si256(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vandq_s32(x, y); });
}
// ~a & b.
inline VecI andnot_si256(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vbicq_s32(y, x); });
}
inline VecI cmpeq_epi32(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vceqq_s32(x, y); });
}
inline VecI cmpgt_epi16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vcgtq_s16(S16(x), S16(y)); });
}
inline VecI cmpgt_epi32(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vcgtq_s32(x, y); });
}
inline VecI max_epi16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vmaxq_s16(S16(x), S16(y)); });
}
inline VecI max_epi32(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vmaxq_s32(x, y); });
}
inline VecI max_epu16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vmaxq_u16(U16(x), U16(y)); });
}
inline VecI max_epu32(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vmaxq_u32(U32(x), U32(y)); });
}
inline VecI min_epi16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vminq_s16(S16(x), S16(y)); });
}
inline VecI min_epi32(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vminq_s32(x, y); });
}
inline VecI min_epu16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vminq_u16(U16(x), U16(y)); });
}
inline VecI min_epu32(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vminq_u32(U32(x), U32(y)); });
}
inline VecI mullo_epi16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vmulq_s16(S16(x), S16(y)); });
}
inline VecI mullo_epi32(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vmulq_s32(x, y); });
}
inline VecI or_si256(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vorrq_s32(x, y); });
}
// 32-bit lanes to 16 bits with signed saturation: a's four, then b's.
inline VecI packs_epi32(VecI a, VecI b) {
    return Halves(
        a, b, [](int32x4_t x, int32x4_t y) { return vcombine_s16(vqmovn_s32(x), vqmovn_s32(y)); });
}
// Signed 16-bit lanes to unsigned bytes with saturation: a's eight, then b's.
inline VecI packus_epi16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) {
        return vcombine_u8(vqmovun_s16(S16(x)), vqmovun_s16(S16(y)));
    });
}
// Byte i of the result is byte (b_i & 15) of a, or 0 where b_i has its top
// bit set; the table lookup gives 0 for every index past 15.
inline VecI shuffle_epi8(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) {
        return vqtbl1q_u8(U8(x), vandq_u8(U8(y), vdupq_n_u8(0x8F)));
    });
}
inline VecI sub_epi16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vsubq_s16(S16(x), S16(y)); });
}
inline VecI sub_epi32(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vsubq_s32(x, y); });
}
inline VecI sub_epi8(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vsubq_s8(S8(x), S8(y)); });
}
// The low (high) four 16-bit lanes of a and b, interleaved.
inline VecI unpackhi_epi16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vzip2q_s16(S16(x), S16(y)); });
}
inline VecI unpacklo_epi16(VecI a, VecI b) {
    return Halves(a, b, [](int32x4_t x, int32x4_t y) { return vzip1q_s16(S16(x), S16(y)); });
}
// Each 32-bit lane's bytes 0 and 1 added, unsigned: the sums of byte pairs,
// the upper pair's dropped.
inline VecI add_low_byte_pair_epi32(VecI a) {
    const uint32x4_t low_pair = vdupq_n_u32(0xFFFF);
    return {I32(vandq_u32(vreinterpretq_u32_u16(vpaddlq_u8(U8(a.lo))), low_pair)),
            I32(vandq_u32(vreinterpretq_u32_u16(vpaddlq_u8(U8(a.hi))), low_pair))};
}
inline VecI abs_epi32(VecI a) {
    return {vabsq_s32(a.lo), vabsq_s32(a.hi)};
}
inline VecI abs_epi8(VecI a) {
    return {I32(vabsq_s8(S8(a.lo))), I32(vabsq_s8(S8(a.hi)))};
}

inline VecF add_ps(VecF a, VecF b) {
    return Halves(a, b, [](float32x4_t x, float32x4_t y) { return vaddq_f32(x, y); });
}
// ~a & b, bit by bit.
inline VecF andnot_ps(VecF a, VecF b) {
    return Halves(a, b,
                  [](float32x4_t x, float32x4_t y) { return F32(vbicq_u32(U32(y), U32(x))); });
}
// a where a > b (a < b), else b: b also where either is NaN, and for zeros
// of either sign, as maxps and minps answer.
inline float32x4_t QuadMax(float32x4_t a, float32x4_t b) {
    return vbslq_f32(vcgtq_f32(a, b), a, b);
}
inline float32x4_t QuadMin(float32x4_t a, float32x4_t b) {
    return vbslq_f32(vcltq_f32(a, b), a, b);
}
inline VecF max_ps(VecF a, VecF b) {
    return Halves(a, b, QuadMax);
}
inline VecF min_ps(VecF a, VecF b) {
    return Halves(a, b, QuadMin);
}
inline VecF mul_ps(VecF a, VecF b) {
    return Halves(a, b, [](float32x4_t x, float32x4_t y) { return vmulq_f32(x, y); });
}
inline VecF or_ps(VecF a, VecF b) {
    return Halves(a, b,
                  [](float32x4_t x, float32x4_t y) { return F32(vorrq_u32(U32(x), U32(y))); });
}
inline VecF sub_ps(VecF a, VecF b) {
    return Halves(a, b, [](float32x4_t x, float32x4_t y) { return vsubq_f32(x, y); });
}
// Within 1.5 * 2^-12 relative for normal inputs, as rsqrtps is: the
// estimate instruction's 8 bits, which the architecture defines exactly,
// refined by one Newton step (3 - L r^2) / 2.
inline float32x4_t RefinedReciprocalSqrt(float32x4_t length2) {
    const float32x4_t r = vrsqrteq_f32(length2);
    return vmulq_f32(r, vrsqrtsq_f32(vmulq_f32(length2, r), r));
}
inline VecF rsqrt_ps(VecF a) {
    return {RefinedReciprocalSqrt(a.lo), RefinedReciprocalSqrt(a.hi)};
}
inline VecF sqrt_ps(VecF a) {
    return {vsqrtq_f32(a.lo), vsqrtq_f32(a.hi)};
}
inline VecD add_pd(VecD a, VecD b) {
    return Halves(a, b, [](float64x2_t x, float64x2_t y) { return vaddq_f64(x, y); });
}
inline VecD mul_pd(VecD a, VecD b) {
    return Halves(a, b, [](float64x2_t x, float64x2_t y) { return vmulq_f64(x, y); });
}
inline VecD div_pd(VecD a, VecD b) {
    return Halves(a, b, [](float64x2_t x, float64x2_t y) { return vdivq_f64(x, y); });
}
inline VecD sqrt_pd(VecD a) {
    return {vsqrtq_f64(a.lo), vsqrtq_f64(a.hi)};
}
// Comparisons: all ones where true. The ordered one is false for NaN, the
// negated ones true.
inline VecF cmpge_ps(VecF a, VecF b) {
    return Halves(a, b, [](float32x4_t x, float32x4_t y) { return F32(vcgeq_f32(x, y)); });
}
inline VecF cmpnge_ps(VecF a, VecF b) {
    return Halves(a, b,
                  [](float32x4_t x, float32x4_t y) { return F32(vmvnq_u32(vcgeq_f32(x, y))); });
}
inline VecF cmpnle_ps(VecF a, VecF b) {
    return Halves(a, b,
                  [](float32x4_t x, float32x4_t y) { return F32(vmvnq_u32(vcleq_f32(x, y))); });
}
// b where the mask's byte (32-bit lane) has its top bit set, else a.
inline VecI blendv_epi8(VecI a, VecI b, VecI mask) {
    return {I32(vbslq_u8(vcltzq_s8(S8(mask.lo)), U8(b.lo), U8(a.lo))),
            I32(vbslq_u8(vcltzq_s8(S8(mask.hi)), U8(b.hi), U8(a.hi)))};
}
inline VecF blendv_ps(VecF a, VecF b, VecF mask) {
    return {vbslq_f32(vcltzq_s32(vreinterpretq_s32_f32(mask.lo)), b.lo, a.lo),
            vbslq_f32(vcltzq_s32(vreinterpretq_s32_f32(mask.hi)), b.hi, a.hi)};
}
// Shifts by `count` bits, 0 to 31; shifting by a register takes any count.
inline VecI slli_epi32(VecI a, int count) {
    const int32x4_t shift = vdupq_n_s32(count);
    return {I32(vshlq_u32(U32(a.lo), shift)), I32(vshlq_u32(U32(a.hi), shift))};
}
inline VecI srli_epi32(VecI a, int count) {
    const int32x4_t shift = vdupq_n_s32(-count);
    return {I32(vshlq_u32(U32(a.lo), shift)), I32(vshlq_u32(U32(a.hi), shift))};
}

inline VecF cvtepi32_ps(VecI a) {
    return {vcvtq_f32_s32(a.lo), vcvtq_f32_s32(a.hi)};
}
// To the nearest integer, ties to even; NaN and values beyond the 32-bit
// range give the most negative integer, as cvtps2dq does (NEON saturates).
inline int32x4_t QuadToNearest(float32x4_t v) {
    const uint32x4_t in_range = vcaltq_f32(v, vdupq_n_f32(2147483648.0f));
    return vbslq_s32(in_range, vcvtnq_s32_f32(v), vdupq_n_s32(INT32_MIN));
}
inline VecI cvtps_epi32(VecF a) {
    return {QuadToNearest(a.lo), QuadToNearest(a.hi)};
}
inline VecI castps_si(VecF a) {
    return {vreinterpretq_s32_f32(a.lo), vreinterpretq_s32_f32(a.hi)};
}
inline VecF castsi_ps(VecI a) {
    return {vreinterpretq_f32_s32(a.lo), vreinterpretq_f32_s32(a.hi)};
}
// Bit i: the sign bit of lane i. The lanes' upper halves side by side, each
// sign spread over its 16 bits and kept at the lane's bit.
inline int movemask_ps(VecF a) {
    const uint16x8_t tops = vshrn_high_n_u32(vshrn_n_u32(U32(a.lo), 16), U32(a.hi), 16);
    const int16x8_t signs = vshrq_n_s16(vreinterpretq_s16_u16(tops), 15);
    const uint16x8_t bits = {1, 2, 4, 8, 16, 32, 64, 128};
    return int(vaddvq_u16(vandq_u16(vreinterpretq_u16_s16(signs), bits)));
}
inline VecD cvtps_pd(Quad a) {
    return {vcvt_f64_f32(vget_low_f32(a)), vcvt_high_f64_f32(a)};
}
inline Quad cvtpd_ps(VecD a) {
    return vcvt_high_f32_f64(vcvt_f32_f64(a.lo), a.hi);
}

inline Quad low_quad(VecF a) {
    return a.lo;
}
inline Quad high_quad(VecF a) {
    return a.hi;
}
inline VecF join_quads(Quad low, Quad high) {
    return {low, high};
}
// The low (or high) halves of a and b, a's in the low half.
inline VecI join_low_halves(VecI a, VecI b) {
    return {a.lo, b.lo};
}
inline VecI join_high_halves(VecI a, VecI b) {
    return {a.hi, b.hi};
}

inline VecI set1_epi16(short v) {
    const int32x4_t half = I32(vdupq_n_s16(v));
    return {half, half};
}
inline VecI set1_epi32(int v) {
    return {vdupq_n_s32(v), vdupq_n_s32(v)};
}
inline VecF set1_ps(float v) {
    return {vdupq_n_f32(v), vdupq_n_f32(v)};
}
inline VecD set1_pd(double v) {
    return {vdupq_n_f64(v), vdupq_n_f64(v)};
}
inline VecI setzero_si256() {
    return set1_epi32(0);
}
inline VecF setzero_ps() {
    return set1_ps(0.0f);
}
inline VecI setr_epi32(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7) {
    const int32x4_t lo = {a0, a1, a2, a3}, hi = {a4, a5, a6, a7};
    return {lo, hi};
}
inline VecI setr_epi16(short a0, short a1, short a2, short a3, short a4, short a5, short a6,
                       short a7, short a8, short a9, short a10, short a11, short a12, short a13,
                       short a14, short a15) {
    const int16x8_t lo = {a0, a1, a2, a3, a4, a5, a6, a7};
    const int16x8_t hi = {a8, a9, a10, a11, a12, a13, a14, a15};
    return {I32(lo), I32(hi)};
}
// The same sixteen bytes in each half.
inline VecI set_halves_epi8(const char (&b)[16]) {
    const int32x4_t half = I32(vld1q_s8(reinterpret_cast<const int8_t*>(b)));
    return {half, half};
}

inline VecF load_ps(const float* p) {
    return {vld1q_f32(p), vld1q_f32(p + 4)};
}
inline void store_ps(float* p, VecF a) {
    vst1q_f32(p, a.lo);
    vst1q_f32(p + 4, a.hi);
}
inline VecI loadu_si256(const VecI* p) {
    const int32_t* q = reinterpret_cast<const int32_t*>(p);
    return {vld1q_s32(q), vld1q_s32(q + 4)};
}
// NEON loads and stores take any alignment.
inline VecI load_si256(const VecI* p) {
    return loadu_si256(p);
}
inline void storeu_si256(VecI* p, VecI a) {
    int32_t* q = reinterpret_cast<int32_t*>(p);
    vst1q_s32(q, a.lo);
    vst1q_s32(q + 4, a.hi);
}
inline void store_si256(VecI* p, VecI a) {
    storeu_si256(p, a);
}
// Eight bytes widened to eight 32-bit lanes.
inline VecI load8_cvtepu8_epi32(const uint8_t* p) {
    const uint16x8_t wide = vmovl_u8(vld1_u8(p));
    return {I32(vmovl_u16(vget_low_u16(wide))), I32(vmovl_high_u16(wide))};
}

}  // namespace brindle::texture_internal::neon
