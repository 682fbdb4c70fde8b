// The vectorised synthesis on AVX2: eight 32-bit lanes per register.
#include "texture/synthesis_paths.h"

#ifdef BRINDLE_HAVE_AVX2_PATH

#include <cfloat>
#include <cstdint>

#include "texture/vector_avx2.h"

namespace brindle::texture_internal::avx2 {
namespace {

#include "texture/conversion_vector.inc"
#include "texture/synthesis_vector.inc"

}  // namespace
}  // namespace brindle::texture_internal::avx2

namespace brindle::texture_internal {

// The dispatch table pairs this entry with ProcessorHasAvx2, which tests popcnt as well as avx2. A
// direct caller must make the same check first, or the processor may meet instructions it does not
// have.
BRINDLE_SIMD void SynthesizeTextureAvx2(const TextureSwitches& switches, const FeaturePoint* points,
                                        const Vec3* colours, SynthesisScratch& scratch,
                                        Pixel* out) {
    avx2::SynthesizeTexture(switches, points, colours, scratch, out);
}

// Converts components that are already in the scratch, without synthesising. The scratch is
// non-const here, unlike in the scalar and NEON conversions.
BRINDLE_SIMD void ConvertTextureAvx2(const TextureSwitches& switches, ValueRange range,
                                     SynthesisScratch& scratch, Pixel* out) {
    avx2::ConvertTexture(switches, range, scratch, out);
}

}  // namespace brindle::texture_internal

#endif  // BRINDLE_HAVE_AVX2_PATH
