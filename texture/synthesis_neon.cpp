// The vectorised synthesis on NEON, for AArch64: each vector in two registers.
#include "texture/synthesis_paths.h"

#ifdef BRINDLE_HAVE_NEON_PATH

#include <cfloat>
#include <cstdint>

#include "texture/vector_neon.h"

namespace brindle::texture_internal::neon {
namespace {

#include "texture/conversion_vector.inc"
#include "texture/synthesis_vector.inc"

}  // namespace
}  // namespace brindle::texture_internal::neon

namespace brindle::texture_internal {

void SynthesizeTextureNeon(const TextureSwitches& switches, const FeaturePoint* points,
                           const Vec3* colours, SynthesisScratch& scratch, Pixel* out) {
    neon::SynthesizeTexture(switches, points, colours, scratch, out);
}

void ConvertTextureNeon(const TextureSwitches& switches, ValueRange range,
                        SynthesisScratch& scratch, Pixel* out) {
    neon::ConvertTexture(switches, range, scratch, out);
}

}  // namespace brindle::texture_internal

#endif  // BRINDLE_HAVE_NEON_PATH
