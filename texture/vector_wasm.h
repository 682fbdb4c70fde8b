// The vector layer of the WebAssembly SIMD path: the operations of
// vector_avx2.h on two 128-bit WebAssembly vectors, the low and the high
// half, as vector_sse.h gives them on SSE4.1. Each operation gives the bits
// of its x86 instruction for every input the synthesis can hand it, including
// where WebAssembly's nearest instruction answers otherwise (NaN and signed
// zero operands of min and max, rounding conversions, byte shuffles, blends
// by sign bit, x86's saturating narrowings). The one estimate, rsqrt_ps, is
// within x86's bound, not its bits: a division of a square root, exact to
// half an ulp twice over. WebAssembly lanes are little-endian by definition.
//
// WebAssembly SIMD has no fused multiply-add (only the relaxed SIMD
// proposal has, and this build does not enable it), so every product and
// sum keeps its own rounding.
#pragma once

#include <wasm_simd128.h>

#include <cstdint>

// A module either has SIMD or fails to load: nothing to check at run time,
// so the functions carry no target of their own.
#define BRINDLE_SIMD

namespace brindle::texture_internal::wasm {

struct VecI {
    v128_t lo, hi;
};
struct VecF {
    v128_t lo, hi;
};
struct VecD {
    v128_t lo, hi;
};
using Quad = v128_t;

// One operation on each half.
template <typename Op>
inline VecI EachHalf(VecI a, VecI b, Op op) {
    return {op(a.lo, b.lo), op(a.hi, b.hi)};
}
template <typename Op>
inline VecF EachHalf(VecF a, VecF b, Op op) {
    return {op(a.lo, b.lo), op(a.hi, b.hi)};
}
template <typename Op>
inline VecD EachHalf(VecD a, VecD b, Op op) {
    return {op(a.lo, b.lo), op(a.hi, b.hi)};
}

// ---------------------------------------------------------------------------
// Integer lanes.

inline VecI add_epi16(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i16x8_add);
}
inline VecI add_epi32(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i32x4_add);
}
inline VecI and_si256(VecI a, VecI b) {
    return EachHalf(a, b, wasm_v128_and);
}
// ~a & b, as x86 has it (WebAssembly's andnot is a & ~b).
inline VecI andnot_si256(VecI a, VecI b) {
    return {wasm_v128_andnot(b.lo, a.lo), wasm_v128_andnot(b.hi, a.hi)};
}
inline VecI cmpeq_epi32(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i32x4_eq);
}
inline VecI cmpgt_epi16(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i16x8_gt);
}
inline VecI cmpgt_epi32(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i32x4_gt);
}
inline VecI max_epi16(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i16x8_max);
}
inline VecI max_epi32(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i32x4_max);
}
inline VecI max_epu16(VecI a, VecI b) {
    return EachHalf(a, b, wasm_u16x8_max);
}
inline VecI max_epu32(VecI a, VecI b) {
    return EachHalf(a, b, wasm_u32x4_max);
}
inline VecI min_epi16(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i16x8_min);
}
inline VecI min_epi32(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i32x4_min);
}
inline VecI min_epu16(VecI a, VecI b) {
    return EachHalf(a, b, wasm_u16x8_min);
}
inline VecI min_epu32(VecI a, VecI b) {
    return EachHalf(a, b, wasm_u32x4_min);
}
inline VecI mullo_epi16(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i16x8_mul);
}
inline VecI mullo_epi32(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i32x4_mul);
}
inline VecI or_si256(VecI a, VecI b) {
    return EachHalf(a, b, wasm_v128_or);
}
// Both narrowings saturate as x86's packs and packus do: signed 32 to signed
// 16 bits, signed 16 to unsigned 8 bits, a's lanes first.
inline VecI packs_epi32(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i16x8_narrow_i32x4);
}
inline VecI packus_epi16(VecI a, VecI b) {
    return EachHalf(a, b, wasm_u8x16_narrow_i16x8);
}
// pshufb: an index byte with its top bit set gives 0, any other picks the
// byte its low four bits name. The swizzle gives 0 for every index past 15,
// so the index is first cut to its low four bits, or to 0x80 when its top
// bit is set.
inline v128_t ShuffleBytes(v128_t a, v128_t index) {
    const v128_t top = wasm_i8x16_shr(index, 7);  // 0xFF where the top bit is set
    const v128_t picked = wasm_v128_or(wasm_v128_and(index, wasm_i8x16_splat(0x0F)), top);
    return wasm_i8x16_swizzle(a, picked);
}
inline VecI shuffle_epi8(VecI a, VecI b) {
    return EachHalf(a, b, ShuffleBytes);
}
inline VecI sub_epi16(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i16x8_sub);
}
inline VecI sub_epi32(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i32x4_sub);
}
inline VecI sub_epi8(VecI a, VecI b) {
    return EachHalf(a, b, wasm_i8x16_sub);
}
inline v128_t InterleaveHigh16(v128_t a, v128_t b) {
    return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
inline v128_t InterleaveLow16(v128_t a, v128_t b) {
    return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
inline VecI unpackhi_epi16(VecI a, VecI b) {
    return EachHalf(a, b, InterleaveHigh16);
}
inline VecI unpacklo_epi16(VecI a, VecI b) {
    return EachHalf(a, b, InterleaveLow16);
}
// Each 32-bit lane's bytes 0 and 1 added, unsigned, the rest of the lane 0.
inline v128_t AddLowBytePair(v128_t a) {
    const v128_t byte = wasm_i32x4_splat(0xFF);
    return wasm_i32x4_add(wasm_v128_and(a, byte), wasm_v128_and(wasm_u32x4_shr(a, 8), byte));
}
inline VecI add_low_byte_pair_epi32(VecI a) {
    return {AddLowBytePair(a.lo), AddLowBytePair(a.hi)};
}
inline VecI abs_epi32(VecI a) {
    return {wasm_i32x4_abs(a.lo), wasm_i32x4_abs(a.hi)};
}
inline VecI abs_epi8(VecI a) {
    return {wasm_i8x16_abs(a.lo), wasm_i8x16_abs(a.hi)};
}

// ---------------------------------------------------------------------------
// Floating-point lanes.

inline VecF add_ps(VecF a, VecF b) {
    return EachHalf(a, b, wasm_f32x4_add);
}
inline VecF andnot_ps(VecF a, VecF b) {
    return {wasm_v128_andnot(b.lo, a.lo), wasm_v128_andnot(b.hi, a.hi)};
}
// x86's max(a, b) is a > b ? a : b and min(a, b) is a < b ? a : b: b when
// either is NaN and when both are zeros. The pseudo-minimum and -maximum
// are b < a ? b : a and a < b ? b : a, so the operands go swapped.
inline VecF max_ps(VecF a, VecF b) {
    return {wasm_f32x4_pmax(b.lo, a.lo), wasm_f32x4_pmax(b.hi, a.hi)};
}
inline VecF min_ps(VecF a, VecF b) {
    return {wasm_f32x4_pmin(b.lo, a.lo), wasm_f32x4_pmin(b.hi, a.hi)};
}
inline VecF mul_ps(VecF a, VecF b) {
    return EachHalf(a, b, wasm_f32x4_mul);
}
inline VecF or_ps(VecF a, VecF b) {
    return EachHalf(a, b, wasm_v128_or);
}
inline VecF sub_ps(VecF a, VecF b) {
    return EachHalf(a, b, wasm_f32x4_sub);
}
// 1 / sqrt(a), the square root and the quotient each rounded: within
// 2^-23 relative, well inside rsqrtps's 1.5 * 2^-12.
inline v128_t ReciprocalSquareRoot(v128_t a) {
    return wasm_f32x4_div(wasm_f32x4_splat(1.0f), wasm_f32x4_sqrt(a));
}
inline VecF rsqrt_ps(VecF a) {
    return {ReciprocalSquareRoot(a.lo), ReciprocalSquareRoot(a.hi)};
}
inline VecF sqrt_ps(VecF a) {
    return {wasm_f32x4_sqrt(a.lo), wasm_f32x4_sqrt(a.hi)};
}
inline VecD add_pd(VecD a, VecD b) {
    return EachHalf(a, b, wasm_f64x2_add);
}
inline VecD mul_pd(VecD a, VecD b) {
    return EachHalf(a, b, wasm_f64x2_mul);
}
inline VecD div_pd(VecD a, VecD b) {
    return EachHalf(a, b, wasm_f64x2_div);
}
inline VecD sqrt_pd(VecD a) {
    return {wasm_f64x2_sqrt(a.lo), wasm_f64x2_sqrt(a.hi)};
}
inline VecF cmpge_ps(VecF a, VecF b) {
    return EachHalf(a, b, wasm_f32x4_ge);
}
// The negated comparisons hold for NaN operands, as x86's do.
inline v128_t NotGreaterOrEqual(v128_t a, v128_t b) {
    return wasm_v128_not(wasm_f32x4_ge(a, b));
}
inline v128_t NotLessOrEqual(v128_t a, v128_t b) {
    return wasm_v128_not(wasm_f32x4_le(a, b));
}
inline VecF cmpnge_ps(VecF a, VecF b) {
    return EachHalf(a, b, NotGreaterOrEqual);
}
inline VecF cmpnle_ps(VecF a, VecF b) {
    return EachHalf(a, b, NotLessOrEqual);
}

// ---------------------------------------------------------------------------
// Blends, shifts, conversions.

// x86 blends take b where the mask's top bit is set (of each byte, or of
// each 32-bit lane); the bit select takes b bit by bit, so the top bit is
// spread over its byte or lane first.
inline VecI blendv_epi8(VecI a, VecI b, VecI mask) {
    return {wasm_v128_bitselect(b.lo, a.lo, wasm_i8x16_shr(mask.lo, 7)),
            wasm_v128_bitselect(b.hi, a.hi, wasm_i8x16_shr(mask.hi, 7))};
}
inline VecF blendv_ps(VecF a, VecF b, VecF mask) {
    return {wasm_v128_bitselect(b.lo, a.lo, wasm_i32x4_shr(mask.lo, 31)),
            wasm_v128_bitselect(b.hi, a.hi, wasm_i32x4_shr(mask.hi, 31))};
}
// x86 shifts by 32 or more give 0; WebAssembly's take the count modulo 32.
inline v128_t ShiftLeft32(v128_t a, int count) {
    return count >= 32 ? wasm_i32x4_splat(0) : wasm_i32x4_shl(a, static_cast<uint32_t>(count));
}
inline v128_t ShiftRight32(v128_t a, int count) {
    return count >= 32 ? wasm_i32x4_splat(0) : wasm_u32x4_shr(a, static_cast<uint32_t>(count));
}
inline VecI slli_epi32(VecI a, int count) {
    return {ShiftLeft32(a.lo, count), ShiftLeft32(a.hi, count)};
}
inline VecI srli_epi32(VecI a, int count) {
    return {ShiftRight32(a.lo, count), ShiftRight32(a.hi, count)};
}

inline VecF cvtepi32_ps(VecI a) {
    return {wasm_f32x4_convert_i32x4(a.lo), wasm_f32x4_convert_i32x4(a.hi)};
}
// cvtps2dq rounds to nearest, ties to even, and gives 0x80000000 for NaN
// and for values outside the 32-bit range; WebAssembly's conversion
// truncates and saturates, so it gets the value rounded first, and the
// lanes out of range are then set apart.
inline v128_t RoundToInt32(v128_t a) {
    const v128_t rounded = wasm_f32x4_nearest(a);
    const v128_t converted = wasm_i32x4_trunc_sat_f32x4(rounded);
    // In range: -2^31 <= rounded < 2^31, which NaN is not.
    const v128_t in_range = wasm_v128_and(wasm_f32x4_ge(rounded, wasm_f32x4_splat(-0x1p31f)),
                                          wasm_f32x4_lt(rounded, wasm_f32x4_splat(0x1p31f)));
    return wasm_v128_bitselect(converted, wasm_i32x4_splat(INT32_MIN), in_range);
}
inline VecI cvtps_epi32(VecF a) {
    return {RoundToInt32(a.lo), RoundToInt32(a.hi)};
}
inline VecI castps_si(VecF a) {
    return {a.lo, a.hi};
}
inline VecF castsi_ps(VecI a) {
    return {a.lo, a.hi};
}
inline int movemask_ps(VecF a) {
    return static_cast<int>(wasm_i32x4_bitmask(a.lo) | wasm_i32x4_bitmask(a.hi) << 4);
}
inline VecD cvtps_pd(Quad a) {
    return {wasm_f64x2_promote_low_f32x4(a),
            wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(a, a, 2, 3, 2, 3))};
}
inline Quad cvtpd_ps(VecD a) {
    return wasm_i64x2_shuffle(wasm_f32x4_demote_f64x2_zero(a.lo),
                              wasm_f32x4_demote_f64x2_zero(a.hi), 0, 2);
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

// ---------------------------------------------------------------------------
// Constants, loads and stores.

inline VecI set1_epi16(short v) {
    return {wasm_i16x8_splat(v), wasm_i16x8_splat(v)};
}
inline VecI set1_epi32(int v) {
    return {wasm_i32x4_splat(v), wasm_i32x4_splat(v)};
}
inline VecF set1_ps(float v) {
    return {wasm_f32x4_splat(v), wasm_f32x4_splat(v)};
}
inline VecD set1_pd(double v) {
    return {wasm_f64x2_splat(v), wasm_f64x2_splat(v)};
}
inline VecI setzero_si256() {
    return {wasm_i32x4_splat(0), wasm_i32x4_splat(0)};
}
inline VecF setzero_ps() {
    return {wasm_f32x4_splat(0.0f), wasm_f32x4_splat(0.0f)};
}
inline VecI setr_epi32(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7) {
    return {wasm_i32x4_make(a0, a1, a2, a3), wasm_i32x4_make(a4, a5, a6, a7)};
}
inline VecI setr_epi16(short a0, short a1, short a2, short a3, short a4, short a5, short a6,
                       short a7, short a8, short a9, short a10, short a11, short a12, short a13,
                       short a14, short a15) {
    return {wasm_i16x8_make(a0, a1, a2, a3, a4, a5, a6, a7),
            wasm_i16x8_make(a8, a9, a10, a11, a12, a13, a14, a15)};
}
// The same sixteen bytes in each half.
inline VecI set_halves_epi8(const char (&b)[16]) {
    const v128_t half = wasm_v128_load(b);
    return {half, half};
}

inline VecF load_ps(const float* p) {
    return {wasm_v128_load(p), wasm_v128_load(p + 4)};
}
inline void store_ps(float* p, VecF a) {
    wasm_v128_store(p, a.lo);
    wasm_v128_store(p + 4, a.hi);
}
inline VecI load_si256(const VecI* p) {
    const v128_t* q = reinterpret_cast<const v128_t*>(p);
    return {wasm_v128_load(q), wasm_v128_load(q + 1)};
}
inline VecI loadu_si256(const VecI* p) {
    return load_si256(p);  // WebAssembly loads take any alignment
}
inline void store_si256(VecI* p, VecI a) {
    v128_t* q = reinterpret_cast<v128_t*>(p);
    wasm_v128_store(q, a.lo);
    wasm_v128_store(q + 1, a.hi);
}
inline void storeu_si256(VecI* p, VecI a) {
    store_si256(p, a);
}
// Eight bytes widened to eight 32-bit lanes.
inline VecI load8_cvtepu8_epi32(const uint8_t* p) {
    const v128_t bytes = wasm_v128_load64_zero(p);
    const v128_t words = wasm_u16x8_extend_low_u8x16(bytes);
    return {wasm_u32x4_extend_low_u16x8(words), wasm_u32x4_extend_high_u16x8(words)};
}

}  // namespace brindle::texture_internal::wasm
