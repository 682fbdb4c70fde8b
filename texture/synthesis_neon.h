// The NEON path, built on AArch64, where NEON is part of the base
// instruction set and the path is chosen when the library is built. Its key
// decoding reads lanes byte by byte, which assumes little-endian lanes.
#pragma once

#include "texture/synthesis_paths.h"

#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define BRINDLE_HAVE_NEON_PATH 1

#include <arm_neon.h>

namespace brindle::texture_internal {

// The reciprocal square root of each lane, within 1.5 * 2^-12 relative for
// normal inputs, as the conversion's estimate needs: the estimate
// instruction's 8 bits, which the architecture defines exactly, refined by
// one Newton step (3 - L r^2) / 2.
inline float32x4_t RefinedReciprocalSqrt(float32x4_t length2) {
    const float32x4_t r = vrsqrteq_f32(length2);
    return vmulq_f32(r, vrsqrtsq_f32(vmulq_f32(length2, r), r));
}

// The whole synthesis on the NEON path.
void SynthesizeTextureNeon(const TextureSwitches& switches, const FeaturePoint* points,
                           const Vec3* colours, SynthesisScratch& scratch, Pixel* out);

// The NEON conversion of accumulated planes into Pixels; the same Pixels as
// ConvertTextureScalar.
void ConvertTextureNeon(const TextureSwitches& switches, ValueRange range,
                        const SynthesisScratch& scratch, Pixel* out);

}  // namespace brindle::texture_internal

#endif  // little-endian AArch64
